#pragma once
// Names as Windows takes them: what it cannot hold, and which names it takes for the same one.
#include <string>
#include <vector>

namespace pack {

enum class NameFault { None, NotAllowed, Trimmed };

struct NameProblem {
    NameFault fault = NameFault::None;
    std::string text;  // what is wrong, for a person
};

// What Windows makes of one part of a path (a file's or a folder's own name), in UTF-8.
NameProblem WindowsNameProblem(const std::string& part);

// The parts of a "/"-separated name, a trailing "/" left out.
std::vector<std::string> NameParts(const std::string& name);

// A key under which two UTF-8 names are equal when Windows takes them for the
// same name: letters that have a case (Latin, Greek, Cyrillic, full-width,
// Roman numerals) in one case.
std::string CaseKey(const std::string& utf8);

// True when text has a byte above 0x7F and is valid UTF-8 as a whole.
bool IsNonAsciiUtf8(const std::string& text);

}  // namespace pack
