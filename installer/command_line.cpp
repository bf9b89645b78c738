#include "installer/command_line.h"
#include "installer/exit_codes.h"
#include "installer/texts.h"
#include "services/shell/separator.h"
#include "services/shell/wide.h"
#include <windows.h>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace installer {

namespace {

// Splits at blanks outside double quotes. Blanks and quotes are ASCII, so
// they are never a byte of a multibyte UTF-8 character.
std::vector<std::string> Arguments(const std::string& line) {
    std::vector<std::string> arguments;
    std::string::size_type i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return arguments;
        std::string argument;
        bool quoted = false;
        for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                argument += line[i];
        }
        arguments.push_back(argument);
    }
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The value of "/NAME=value" when the argument is that switch.
bool TakeValue(const std::string& argument, const char* prefix, std::string* value) {
    const std::string::size_type length = std::strlen(prefix);
    if (argument.size() < length || Upper(argument.substr(0, length)) != prefix) return false;
    *value = argument.substr(length);
    return true;
}

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// No character that a folder's name cannot hold, a second colon included.
bool NamesAreValid(const std::string& path) {
    for (std::string::size_type i = 2; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || (c < 0x80 && std::strchr("<>:\"|?*", c))) return false;
    }
    return true;
}

std::string FullPath(const std::string& path) {
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(shell::Utf16(path).c_str(), MAX_PATH, full, nullptr);
    return length == 0 || length >= MAX_PATH ? std::string() : shell::Utf8({full, length});
}

// The install folder in full form, with an upper-case drive letter as the
// window shows it, without a trailing separator; empty when
// the path is not absolute with a drive letter, or names a drive's root.
std::string InstallFolderOf(const std::string& path) {
    if (!HasDriveLetter(path) || !NamesAreValid(path)) return {};
    std::string folder = FullPath(path);
    if (!folder.empty()) folder[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])));
    while (folder.size() > 3 && shell::LastSeparator(folder) == folder.size() - 1) folder.pop_back();
    return folder.size() > 3 ? folder : std::string();
}

}  // namespace

CommandLine ParseCommandLine(const std::string& commandLine, bool uninstaller) {
    CommandLine result;
    result.uninstaller = uninstaller;
    // The first fault is told; the rest are read all the same, since a /S
    // anywhere keeps the usage box away.
    auto fault = [&result](const std::string& what) {
        if (result.usageError.empty()) result.usageError = what;
    };
    const std::vector<std::string> arguments = Arguments(commandLine);
    bool folderGiven = false, logGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::string name = Upper(argument);
        std::string value;
        if (name == "/S") {
            result.silent = true;
        } else if (name == "/RUN" && !uninstaller) {
            result.run = true;
        } else if (name == "/?") {
            result.help = true;
        } else if (uninstaller && TakeValue(argument, "/CLEANUP=", &value)) {
            result.cleanup = value;
        } else if (!uninstaller && TakeValue(argument, "/D=", &value)) {
            if (std::exchange(folderGiven, true)) fault(texts::kFolderTwice + argument);
            result.folder = InstallFolderOf(value);
            if (result.folder.empty()) fault(texts::kFolderNotFull + argument);
        } else if (TakeValue(argument, "/LOG=", &value)) {
            if (std::exchange(logGiven, true)) fault(texts::kLogTwice + argument);
            result.logPath = value.empty() ? std::string() : FullPath(value);
            if (result.logPath.empty()) fault(texts::kLogNameInvalid + argument);
        } else {
            fault(texts::kUnknownArgument + argument);
        }
    }
    return result;
}

std::string UsageText(bool uninstaller) { return uninstaller ? texts::UninstallerUsage() : texts::InstallerUsage(); }

int ShowUsage(const CommandLine& commandLine) {
    const bool error = !commandLine.usageError.empty();
    if (!commandLine.silent) {
        const std::string usage = UsageText(commandLine.uninstaller);
        const std::string text = error ? commandLine.usageError + "\n\n" + usage : usage;
        (void)MessageBoxW(nullptr, shell::Utf16(text).c_str(), shell::Utf16(product::kBoxTitle).c_str(),
                          error ? MB_ICONERROR : MB_ICONINFORMATION);
    }
    return error || commandLine.silent ? exit_code::kUsage : exit_code::kDone;
}

}  // namespace installer
