#pragma once
// Text helpers that the journal, the record and the data folder share.
#include <optional>
#include <string>
#include <string_view>

namespace installer {

// The form in which two paths that name one file in the folder are equal: upper case, as the file system
// compares names.
std::string PathKey(const std::string& path);

// The first line of a record or journal text, without its line end.
std::string_view FirstLine(std::string_view text);

// A record or journal text of a version before UTF-8 (format.h) in
// UTF-8: its first line, ASCII, as it is; the lines after it converted from
// code page 936. std::nullopt when they are not code page 936.
std::optional<std::string> Cp936LinesInUtf8(const std::string& text);

}  // namespace installer
