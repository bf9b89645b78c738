#pragma once
// Starting the installed program as the user at the desktop. An installer that
// Windows elevated (by its name, or with another account's password) would
// start the program elevated, and perhaps as that other account: files it
// makes would be that account's, and drag and drop from Explorer would fail.
// The desktop's shell runs as the signed-in user, unelevated: it is asked to
// start the program instead. UI or any thread with COM (apartment) initialised.
#include <windows.h>

#include <optional>
#include <string>

namespace shell {

// How the program is started.
enum class StartRoute {
    Direct,       // by this process, as it runs
    ThroughShell  // by the desktop's shell, as the user at the desktop
};

// What decides the route: this process's token and whose desktop it is.
struct TokenFacts {
    TOKEN_ELEVATION_TYPE elevationType = TokenElevationTypeDefault;
    bool elevated = false;  // TokenElevation's TokenIsElevated
    // Whether the token's user is the user of the desktop's shell; unknown
    // when there is no shell to ask.
    std::optional<bool> sameUserAsShell;
};

// Through the shell when the process is elevated and the shell is not, or is
// another user's: an elevated half of a split token (TokenElevationTypeFull),
// or an elevated token of another user than the desktop's. Directly otherwise:
// unelevated, or elevated as the desktop's own user without a split token
// (UAC off, the built-in Administrator), where the shell runs just the same.
StartRoute ChooseStartRoute(const TokenFacts& facts);

// This process's facts; elevation type Default and not elevated when the
// token cannot be read (Windows before Vista has neither).
TokenFacts OwnTokenFacts();

// The result of StartAsUser: the route taken and whether the program started;
// with fellBack the shell was chosen but could not be asked (no desktop window,
// no answer within a few seconds) and the program was started directly.
struct StartedProgram {
    StartRoute route = StartRoute::Direct;
    bool fellBack = false;
    bool started = false;
};

// Starts program (a full path) with a normal window in its own folder, by the
// route ChooseStartRoute takes for this process. The program is never
// started twice: the direct start follows the shell's only when the shell
// was never asked to start it.
StartedProgram StartAsUser(const std::string& program);

// The shell's start alone, for tests: true when the desktop's shell was asked
// to start program and took the request.
bool StartThroughShell(const std::string& program);

}  // namespace shell
