#pragma once
// The file version of a program's version resource.
#include <windows.h>
#include <optional>
#include <string>

namespace installer {

// "a.b.c.d" from the fixed part of the module's version resource (null: this
// program); std::nullopt when it has none or it is malformed.
std::optional<std::string> ModuleVersion(HMODULE module);

// The same for a program file, read as data (none of its code runs).
std::optional<std::string> ProgramFileVersion(const std::string& path);

}  // namespace installer
