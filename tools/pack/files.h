#pragma once
// The file system as the tool needs it. Paths and names are UTF-8 on every
// system; the Windows flavours turn them into the system's UTF-16.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pack {

struct SourceItem {
    std::string name;               // relative to the source folder, "/"-separated, UTF-8; folders end in "/"
    bool folder = false;
    uint64_t size = 0;
    int64_t modified = 0;           // last write, Unix seconds
    bool readOnly = false;          // no one may write it (Linux: no write bit; Windows: the attribute)
    const char* problem = nullptr;  // why it cannot be packed: a link to a folder, a device...
};

// Every file and folder below folder, in no particular order; empty when the folder cannot be read.
std::optional<std::vector<SourceItem>> ReadSourceTree(const std::string& folder);

// The source tree's path of an item.
std::string SourcePath(const std::string& folder, const std::string& name);

std::FILE* OpenFile(const std::string& path, const char* mode);
int SeekFile(std::FILE* file, int64_t offset, int origin);
int64_t TellFile(std::FILE* file);
// Renames from to to, replacing a file at to.
bool RenameOver(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
bool IsTerminal(std::FILE* stream);

// Standard output and error as raw UTF-8 bytes, with "\n" line ends.
void PrepareOutput();

}  // namespace pack
