#include "services/unpack/entry_path.h"

#include <optional>

#include "services/unpack/ansi_chars.h"
#include "services/unpack/code_page.h"

namespace unpack {

EntryPath FormEntryPath(const std::string& destination, const EntryInfo& entry) {
    std::optional<std::string> name;
    if (!entry.nameTooLong) name = entry.utf8Name ? Utf8ToCodePage(entry.name, CP_ACP) : entry.name;
    return JoinEntryPath(destination, name, SystemLeadByte);
}

}  // namespace unpack
