#pragma once
// What an install or uninstall run does to an existing install folder before
// it reads anything in it, while it holds the folder's lock: secure the
// folder, refuse links in its bookkeeping, drop bookkeeping an elevated run
// may not trust (bookkeeping_owner.h), settle a journal left by a run that did
// not end, make sure the record can be trusted, and delete the backups that
// earlier runs left.
#include <string>
#include <vector>

#include "installer/engine/run_failure.h"

namespace installer {

// No failure when the folder is ready (or missing: the run makes it);
// otherwise what stopped it, with the path concerned, and nothing in the
// folder was changed beyond what settling the journal put back and the
// untrusted bookkeeping deleted, whose paths go to untrusted for the log.
RunFailure PrepareInstallFolder(const std::string& folder, std::vector<std::string>* untrusted);

}  // namespace installer
