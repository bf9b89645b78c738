#pragma once
// tolvane-pack: builds a payload from a folder, or checks one, by the installer's rules.
#include <string>

#include "installer/product.h"
#include <vector>

namespace pack {

// Exit codes.
constexpr int kOk = 0;
constexpr int kProblems = 1;    // names refused, or problems found in a payload
constexpr int kUnreadable = 2;  // not a readable ZIP, or a source or output that cannot be used
constexpr int kUsage = 64;

// The name of the program the installer starts from the top of its folder.
constexpr const char* kProgramName = product::kProgramFile;

// args without the program's own name, in UTF-8.
int RunPack(const std::vector<std::string>& args);

// tolvane-pack build SOURCE_DIR OUT.dat
int Build(const std::string& source, const std::string& out, const std::string& program);

// tolvane-pack build SOURCE_DIR OUT --installer SETUP.exe [--beside OUT.exe]:
// without beside, OUT is SETUP.exe carrying the payload; with it, OUT is the
// payload and OUT.exe the installer bound to it.
int BuildInstaller(const std::string& source, const std::string& out, const std::string& program,
                   const std::string& setup, const std::string& beside);

// tolvane-pack check FILE: a payload, or an installer with the payload it
// carries or the qzr.dat beside it.
int Check(const std::string& file, const std::string& program);

struct FileRange;
// The archive in bytes [offset, offset + length) of a file, named archiveName in what is printed.
int CheckArchive(const FileRange& range, const std::string& archiveName, const std::string& program);

}  // namespace pack
