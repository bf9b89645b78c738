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

// tolvane-pack build SOURCE_DIR OUT.dat: a ZIP payload.
int Build(const std::string& source, const std::string& out, const std::string& program);

// How the solid payload is compressed: zstd's level, the window (a power of
// two, at most the decoder's limit, 64 MB) and the worker threads (the bytes
// do not depend on them).
struct SolidOptions {
    int level = 19;
    int windowLog = 26;
    int threads = 1;
    bool zip = false;  // --zip: the one-file installer carries a ZIP instead
};
constexpr int kSmallestWindowLog = 20;
constexpr int kMostLevel = 22;

// The solid payload (services/unpack/solid_format.h) at out.
int BuildSolid(const std::string& source, const std::string& out, const std::string& program,
               const SolidOptions& options);

// tolvane-pack build SOURCE_DIR OUT --installer SETUP.exe [--beside OUT.exe]:
// without beside, OUT is SETUP.exe carrying the solid payload (or the ZIP with
// options.zip); with it, OUT is the ZIP payload qzr.dat and OUT.exe the
// installer bound to it.
int BuildInstaller(const std::string& source, const std::string& out, const std::string& program,
                   const std::string& setup, const std::string& beside, const SolidOptions& options);

// tolvane-pack check FILE: a payload, or an installer with the payload it
// carries or the qzr.dat beside it.
int Check(const std::string& file, const std::string& program);

struct FileRange;
// The payload (solid, or a ZIP) in bytes [offset, offset + length) of a file, named archiveName in what is printed.
int CheckArchive(const FileRange& range, const std::string& archiveName, const std::string& program);

// The solid payload in range, checked as CheckArchive checks one.
int CheckSolid(const FileRange& range, const std::string& archiveName, const std::string& program);

}  // namespace pack
