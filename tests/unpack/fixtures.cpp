/*
 * Helpers for the unpacking tests: raw file reads and writes, throwaway folders under the
 * temporary folder, recursive listing and removal, and a Recorder that runs unpack::UnpackArchive
 * and records each progress report. Sandbox names come from the process id and a process-wide
 * counter, and both its constructor and destructor call RemoveTree. RemoveTree relies on
 * ListTree's sorted order, where a folder comes before its contents, to delete the deepest names
 * first. Recorder owns a message-only window and installs a progress handler that stores each
 * percent with unpack::CurrentEntry() and returns what answer gives for that report's number.
 */
#include "tests/unpack/fixtures.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "services/shell/handle.h"
#include "services/shell/wide.h"
#include "services/unpack/current_entry.h"

namespace fixtures {

Bytes ReadBytes(const std::string& path) {
    UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) throw std::runtime_error("cannot read " + path);
    Bytes bytes(GetFileSize(file.get(), nullptr));
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    // CREATE_ALWAYS replaces any file at path, and share mode 0 keeps other openers out until the
    // handle closes on return.
    UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD wrote = 0;
    if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr))
        throw std::runtime_error("cannot write " + path);
}

Sandbox::Sandbox() {
    // Shared by every Sandbox in the process, and combined with the process id, so each sandbox
    // gets its own folder, for example unpack-4120-0 and then unpack-4120-1.
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH];
    (void)GetTempPathA(sizeof temp, temp);
    // GetTempPathA returns a path ending in a backslash, so the name is appended directly.
    root_ = std::string(temp) + "unpack-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    // Clears a folder left by an earlier process with the same id, so CreateDirectoryW can
    // succeed.
    RemoveTree(root_);
    if (!CreateDirectoryW(shell::Utf16(root_).c_str(), nullptr)) throw std::runtime_error("cannot make " + root_);
}

Sandbox::~Sandbox() { RemoveTree(root_); }

void RemoveTree(const std::string& path) {
    if (!Exists(path)) return;
    const std::vector<std::string> names = ListTree(path);
    // Deepest first: a folder's name sorts before everything inside it.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const std::string full = path + "\\" + *name;
        (void)SetFileAttributesW(shell::Utf16(full).c_str(), FILE_ATTRIBUTE_NORMAL);
        (void)(name->back() == '\\' ? RemoveDirectoryW(shell::Utf16(full).c_str()) : DeleteFileW(shell::Utf16(full).c_str()));
    }
    (void)SetFileAttributesW(shell::Utf16(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    (void)RemoveDirectoryW(shell::Utf16(path).c_str());
    (void)DeleteFileW(shell::Utf16(path).c_str());
}

std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    // A missing or unreadable folder gives an empty list, just as an empty folder does.
    UniqueFindHandle search(FindFirstFileW(shell::Utf16(folder + "\\*").c_str(), &found));
    if (!search) return names;
    do {
        const std::string name = shell::Utf8(found.cFileName);
        // These two would list the folder itself and its parent again.
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            names.push_back(name + "\\");
            for (const std::string& below : ListTree(folder + "\\" + name)) names.push_back(name + "\\" + below);
        } else {
            names.push_back(name);
        }
    } while (FindNextFileW(search.get(), &found));
    // After sorting, a folder's entry precedes every name inside it because it is their prefix.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> ReadText(const std::string& path) {
    if (!Exists(path)) return std::nullopt;
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) { return GetFileAttributesW(shell::Utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

Recorder::Recorder()
    : window_(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr)) {
    if (!window_) throw std::runtime_error("no window");
    unpacker_.window = window_;
    unpacker_.raiseProgress = [this](int32_t percent) -> std::optional<int32_t> {
        // The number is the index before the push, so answer sees 0 for the first report; with no
        // answer set the handler returns no value.
        const std::size_t number = reports.size();
        reports.push_back({percent, unpack::CurrentEntry()});
        return answer ? answer(number) : std::nullopt;
    };
}

Recorder::~Recorder() {
    if (IsWindow(window_)) (void)DestroyWindow(window_);
}

std::vector<int32_t> Recorder::percents() const {
    std::vector<int32_t> values;
    for (const Report& r : reports) values.push_back(r.percent);
    return values;
}

int Recorder::Run(const std::string& archive, const std::string& destination, unpack::FailureInfo* failure) {
    // Clearing here lets one Recorder serve many runs, as the mutation test does.
    reports.clear();
    return unpack::UnpackArchive(unpacker_, archive, destination, failure);
}

}  // namespace fixtures
