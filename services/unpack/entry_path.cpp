/*
 * Forms an entry's destination path from its decoded name.
 */
#include "services/unpack/entry_path.h"

#include <optional>

#include "services/unpack/code_page.h"

namespace unpack {

EntryPath FormEntryPath(const std::string& destination, const EntryInfo& entry) {
    std::optional<std::string> name;
    // A too-long or undecodable name stays empty, so JoinEntryPath gets no name and returns only
    // the destination folder.
    if (!entry.nameTooLong) name = DecodeEntryName(entry.name, entry.utf8Name);
    return JoinEntryPath(destination, name);
}

}  // namespace unpack
