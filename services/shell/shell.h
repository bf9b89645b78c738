#pragma once
// The shell, process and file services the install run stands on. Texts are
// UTF-8; every call uses the wide forms of the API (see wide.h). Failures show
// no message: they come back only as false or an empty text.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// True when FindFirstFileW finds anything for the path as given: a file or a
// folder; wildcards count; a trailing backslash or a drive root finds nothing.
bool PathExists(const std::string& path);

// The upper-case drive letter of the current directory, or '@' when it has
// none (a UNC path).
char CurrentDirectoryDrive();

// Creates the last level of the path only; false when it exists already or
// its parent is missing.
bool CreateFolder(const std::string& path);

// Deletes the file; one that refuses because it is read-only has that
// attribute cleared and is deleted again, so the common case costs one call by
// path. True when the file is gone, also when it was not there; false with
// GetLastError telling why.
bool DeleteFileClearingReadOnly(const std::string& path);
bool DeleteFileClearingReadOnly(const std::wstring& path);

// Renames the open file (opened with DELETE access) to target, a full path on
// the same volume; replace: an existing target is replaced.
bool RenameOpenFile(HANDLE file, const std::string& target, bool replace);

// Fixes the folder of the running program's file, without a trailing
// backslash ("D:" for a program in a drive's root). Called once at start-up,
// before any second thread exists.
void FixOwnFolder();
// The folder fixed by FixOwnFolder; empty when it could not be found.
std::string OwnFolder();
// The program's own file, in full; empty when its path does not fit MAX_PATH.
std::string OwnPath();

// Runs the routine on a new thread. With handleOut the thread handle is stored
// there (null on failure) and the caller closes it; otherwise it is closed here.
bool StartThread(LPTHREAD_START_ROUTINE routine, void* parameter = nullptr,
                 HANDLE* handleOut = nullptr);
// Runs the routine with the parameter on the calling thread and on up to
// threads - 1 helpers at once, and returns once every one has ended; false
// when waiting for a helper failed. A helper that cannot start is left out:
// the routine shares its work through the parameter, so the others take it.
bool RunOnThreads(LPTHREAD_START_ROUTINE routine, void* parameter, std::size_t threads);

// The system's text for an error code (a GetLastError value or an HRESULT), in
// the user's language, on one line; empty when the system has none.
std::string SystemErrorText(uint32_t code);

// Starts the program (a full path) in workingFolder, its command line the
// quoted path and then arguments (whose quotes are the caller's business).
// showMode 1..6 (clamped): hide, normal, minimised, maximised, no-activate,
// minimise. Waits for the program's end with wait, else for its first input
// wait, 1000 ms at most.
bool StartProgram(const std::string& program, const std::string& workingFolder, const std::string& arguments = {},
                  bool wait = false, int showMode = 2);

// Folder number 1..11 (documents, favourites, desktop, fonts, start menu,
// programs, startup, application data, Windows, system, temporary files); the
// path ends in a backslash, or is empty for another number or a failure.
std::string SpecialFolder(int number);

// Writes a shell link to target at linkPath (".lnk" is appended when the last
// part of linkPath has no "."). Needs COM initialised on the calling thread.
// False with GetLastError telling why: COM's HRESULT, or ERROR_FILENAME_EXCED_RANGE.
bool CreateShortcut(const std::string& linkPath, const std::string& target,
                    const std::optional<std::string>& description = {},
                    const std::optional<std::string>& arguments = {},
                    const std::optional<std::string>& workingFolder = {});

// The target path of a shell link; empty when the link cannot be read or has
// none. Needs COM initialised on the calling thread.
std::string ShortcutTarget(const std::string& linkPath);

// True when a running process's program is this very file: the images of the
// processes are compared with it by file identity, not by name, so that
// another program of the same name elsewhere does not count.
bool ProgramRuns(const std::string& programPath);

}  // namespace shell
