#include "services/unpack/entry_path.h"

#include <optional>

#include "services/unpack/code_page.h"

namespace unpack {

EntryPath FormEntryPath(const std::string& destination, const EntryInfo& entry, LeadByteTest lead, unsigned codePage) {
    std::optional<std::string> name;
    if (!entry.nameTooLong) name = entry.utf8Name ? Utf8ToCodePage(entry.name, codePage) : entry.name;
    return JoinEntryPath(destination, name, lead);
}

}  // namespace unpack
