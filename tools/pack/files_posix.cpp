/*
 * Walks a source folder with opendir and readdir, recording each entry as a SourceItem, and maps
 * the tool's file calls onto POSIX stdio with 64-bit offsets. Walk recurses depth first into each
 * real folder it meets, with a prefix that carries the path below the root; ReadSourceTree starts
 * it with an empty prefix. Links are followed to learn their type, size and times, but links to
 * folders are never entered.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "tools/pack/files.h"

namespace pack {

namespace {

struct CloseDir {
    void operator()(DIR* dir) const { (void)closedir(dir); }
};

// The whole walk fails when a folder cannot be opened or any entry cannot be lstat-ed; a link
// whose target stat cannot reach is kept and marked with a problem instead.
bool Walk(const std::string& root, const std::string& prefix, std::vector<SourceItem>& items) {
    std::unique_ptr<DIR, CloseDir> dir(opendir(SourcePath(root, prefix).c_str()));
    if (!dir) return false;
    while (const dirent* found = readdir(dir.get())) {
        const std::string name = found->d_name;
        if (name == "." || name == "..") continue;
        SourceItem item;
        item.name = prefix + name;
        const std::string path = SourcePath(root, item.name);
        struct stat link {}, target {};
        if (lstat(path.c_str(), &link) != 0) return false;
        const bool reached = stat(path.c_str(), &target) == 0;
        if (!reached) {
            item.problem = "is a link that leads nowhere";
        } else if (S_ISDIR(target.st_mode)) {
            item.folder = true;
            item.name += '/';
            // A linked folder could hold its own parent: it is named, not followed.
            if (S_ISLNK(link.st_mode)) item.problem = "is a link to a folder";
        } else if (!S_ISREG(target.st_mode)) {
            item.problem = "is neither a file nor a folder";
        }
        // Size counts only for regular files, reached directly or through a link; folders, devices
        // and broken links carry 0.
        item.size = reached && S_ISREG(target.st_mode) ? static_cast<uint64_t>(target.st_size) : 0;
        item.modified = target.st_mtim.tv_sec;
        // Wine's rule too: read-only when no one has the write bit.
        item.readOnly = !item.folder && (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        items.push_back(item);
        // A failure anywhere below ends the walk, so the caller never gets a partial tree.
        if (item.folder && !item.problem && !Walk(root, item.name, items)) return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<SourceItem>> ReadSourceTree(const std::string& folder) {
    std::vector<SourceItem> items;
    if (!Walk(folder, "", items)) return std::nullopt;
    return items;
}

std::string SourcePath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

int SeekFile(std::FILE* file, int64_t offset, int origin) { return fseeko(file, static_cast<off_t>(offset), origin); }

int64_t TellFile(std::FILE* file) { return static_cast<int64_t>(ftello(file)); }

bool RenameOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void RemoveFile(const std::string& path) { (void)std::remove(path.c_str()); }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void PrepareOutput() {}

}  // namespace pack
