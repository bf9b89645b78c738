/*
 * Runs the installer's start-up once per process through a function-local static: it turns off
 * critical-error boxes, initialises OLE, fixes the own folder and makes it current.
 */
#include "tests/shell/startup.h"

#include <ole2.h>
#include <windows.h>

#include "services/shell/shell.h"
#include "services/shell/wide.h"

void StartLikeTheInstaller() {
    static const bool started = [] {
        (void)SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        (void)OleInitialize(nullptr);
        shell::FixOwnFolder();
        (void)SetCurrentDirectoryW(shell::Utf16(shell::OwnFolder()).c_str());
        return true;
    }();
    (void)started;
}
