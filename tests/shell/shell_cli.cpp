// Runs the shell services for the script tests, after the installer's own
// start-up steps. Arguments are taken in UTF-16; output is UTF-8, one line per result.
//   own-folder             own=, archive= (own folder + "\qzr.dat"), cwd=
//   path-exists PATH...    one line "0" or "1" per path
//   shortcut LINK TARGET DESCRIPTION   exit code 0 when written
#include <windows.h>

#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "services/shell/shell.h"
#include "services/shell/wide.h"
#include "tests/shell/startup.h"

int wmain(int argc, wchar_t** wideArgs) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(shell::Utf8(wideArgs[i]));
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    StartLikeTheInstaller();
    if (argc >= 2 && std::strcmp(argv[1], "own-folder") == 0) {
        wchar_t cwd[MAX_PATH] = L"";
        (void)GetCurrentDirectoryW(MAX_PATH, cwd);
        std::printf("own=%s\narchive=%s\\qzr.dat\ncwd=%s\n", shell::OwnFolder().c_str(),
                    shell::OwnFolder().c_str(), shell::Utf8(cwd).c_str());
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "path-exists") == 0) {
        for (int i = 2; i < argc; ++i) std::printf("%d\n", shell::PathExists(argv[i]) ? 1 : 0);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "shortcut") == 0) {
        return shell::CreateShortcut(argv[2], argv[3], argv[4]) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: own-folder | path-exists PATH... | shortcut LINK TARGET DESCRIPTION\n");
    return 2;
}
