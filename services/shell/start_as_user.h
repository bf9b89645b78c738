#pragma once
// Starting the installed program as the user at the desktop. An installer that
// Windows elevated (by its name, or with another account's password) would
// start the program elevated, and perhaps as that other account: files it
// makes would be that account's, and drag and drop from Explorer would fail.
// The desktop's shell runs as the signed-in user, unelevated: it is asked to
// start the program instead. Any thread: the shell is asked from a thread of
// its own, with COM of its own.
#include <optional>
#include <string>

namespace shell {

// How the program is started.
enum class StartRoute {
    Direct,       // by this process, as it runs
    ThroughShell  // by the desktop's shell, as the user at the desktop
};

// What decides the route: this process's token and that of the desktop's
// shell, unknown while no shell was found or its token could not be read.
struct TokenFacts {
    bool elevated = false;                // TokenElevation's TokenIsElevated
    std::optional<bool> shellElevated;    // the shell's TokenIsElevated
    std::optional<bool> sameUserAsShell;  // the two tokens' users are one
};

// Directly when this process is not elevated, or when the shell is elevated
// as the same user (UAC off, the built-in Administrator, a shell started
// elevated): the shell would start it just the same. Through the shell when
// this process is elevated and the shell is not (an administrator's elevated
// half, TokenElevationTypeFull), or is another user's (a standard user typed
// an administrator's password), or when that cannot be told.
StartRoute ChooseStartRoute(const TokenFacts& facts);

// This process's TokenIsElevated; false when the token cannot be read.
bool OwnTokenElevated();

// The result of StartAsUser: the route taken and whether the program started;
// with fellBack the shell was wanted but could not be asked (no desktop
// window, no answer within a few seconds) and the program was started directly.
struct StartedProgram {
    StartRoute route = StartRoute::Direct;
    bool fellBack = false;
    bool started = false;
};

// Starts program (a full path) with a normal window, by the route
// ChooseStartRoute takes for this process and the desktop's shell; through
// the shell it starts in its own folder. The program is never started twice:
// the direct start follows the shell's only when the shell was never asked.
StartedProgram StartAsUser(const std::string& program);

// The shell's start alone, whatever the tokens, for tests: true when the
// desktop's shell was asked to start program and took the request.
bool StartThroughShell(const std::string& program);

}  // namespace shell
