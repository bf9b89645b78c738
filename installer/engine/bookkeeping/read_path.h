#pragma once
// Every path that the installer reads back from the install folder (the
// journal's lines, the record's rows, the backups' names) is held to the
// rules of the payload's names: whoever could write into the folder could
// have written it.
#include <optional>
#include <string>

namespace installer {

// text (UTF-8) as a path below folder, with "/" read as "\"; std::nullopt when
// it is not UTF-8, is empty, ends in a separator, climbs out, names a drive, a
// root, a stream or a device, or is too long below folder. A file that holds
// such a path is damaged: nothing it names may be touched.
std::optional<std::string> PathReadFromFolder(const std::string& folder, const std::string& text);

}  // namespace installer
