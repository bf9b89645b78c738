#pragma once
#include "installer/command_line.h"
#include "services/ui/form.h"

#include <vector>

namespace installer {

// The uninstaller's program, from the entry point: the uninstall of the install
// in its own folder, asked for and told in message boxes, or with /S without
// any; or, with /CLEANUP=, the copy that finishes it. Returns the exit code
// (exit_codes.h): done when removed, failed when not (refused, failed, or
// answered No), usage for a usage error. forms: the program's, which the services are started
// with; the uninstaller shows none of them.
int RunUninstaller(const std::vector<ui::FormTemplate>& forms);

}  // namespace installer
