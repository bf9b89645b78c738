#include "services/shell/start_as_user.h"

#include <windows.h>
#include <exdisp.h>
#include <shldisp.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "services/shell/com_ptr.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace shell {

namespace {

// How long the shell may take to be found before the program is started
// directly: a desktop that exists answers within a fraction of a second.
constexpr DWORD kShellWaitMs = 5000;

// The user SID of a token, as bytes.
std::optional<std::string> UserOf(HANDLE token) {
    DWORD size = 0;
    (void)GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return std::nullopt;
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid)) return std::nullopt;
    return std::string(static_cast<const char*>(sid), GetLengthSid(sid));
}

std::optional<bool> ElevatedOf(HANDLE token) {
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return std::nullopt;
    return elevation.TokenIsElevated != 0;
}

UniqueKernelHandle TokenOf(HANDLE process) {
    HANDLE token = nullptr;
    return UniqueKernelHandle(process && OpenProcessToken(process, TOKEN_QUERY, &token) ? token : nullptr);
}

// This process's facts beside those of the shell whose window is shellWindow.
TokenFacts FactsBeside(HWND shellWindow) {
    TokenFacts facts;
    const UniqueKernelHandle own = TokenOf(GetCurrentProcess());
    facts.elevated = own && ElevatedOf(own.get()).value_or(false);
    DWORD shellProcess = 0;
    if (!shellWindow || !GetWindowThreadProcessId(shellWindow, &shellProcess)) return facts;
    const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shellProcess));
    const UniqueKernelHandle shells = TokenOf(process.get());
    if (!shells) return facts;
    facts.shellElevated = ElevatedOf(shells.get());
    const std::optional<std::string> ownUser = own ? UserOf(own.get()) : std::nullopt, shellUser = UserOf(shells.get());
    if (ownUser && shellUser) facts.sameUserAsShell = *ownUser == *shellUser;
    return facts;
}

// The desktop's shell object, through the desktop's view (the way to run
// something as the user who runs the desktop), and the desktop's window.
bool FindShellDispatch(ComPtr<IShellDispatch2>* shell, HWND* desktopWindow) {
    ComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.Out())))
        return false;
    VARIANT none;
    VariantInit(&none);
    long window = 0;
    ComPtr<IDispatch> found;
    if (windows->FindWindowSW(&none, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              reinterpret_cast<IDispatch**>(found.Out())) != S_OK ||
        !found)
        return false;
    // A window handle's value fits 32 bits, also in a 64-bit process.
    *desktopWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(window));
    ComPtr<IServiceProvider> provider;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    return SUCCEEDED(found->QueryInterface(IID_IServiceProvider, provider.Out())) &&
           SUCCEEDED(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.Out())) &&
           SUCCEEDED(browser->QueryActiveShellView(reinterpret_cast<IShellView**>(view.Out()))) &&
           SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Out())) &&
           SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.Out())) &&
           SUCCEEDED(folderView->get_Application(reinterpret_cast<IDispatch**>(application.Out()))) &&
           SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell->Out()));
}

VARIANT TextVariant(const std::wstring& text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return value;
}

// The folder a program starts in, by either route: its own, as its shortcut starts it.
std::string OwnFolderOf(const std::string& program) {
    return program.substr(0, std::min(program.find_last_of('\\'), program.size()));
}

// The shell's start: program in folder, with a normal window.
bool ShellExecuteIn(IShellDispatch2* shell, const std::wstring& program, const std::wstring& folder) {
    VARIANT arguments = TextVariant({}), directory = TextVariant(folder), operation = TextVariant(L"open"), show;
    VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    BSTR file = SysAllocStringLen(program.data(), static_cast<UINT>(program.size()));
    const bool taken = file && SUCCEEDED(shell->ShellExecute(file, arguments, directory, operation, show));
    SysFreeString(file);
    (void)VariantClear(&arguments);
    (void)VariantClear(&directory);
    (void)VariantClear(&operation);
    return taken;
}

enum class ShellAnswer {
    Taken,     // the shell said it started the program
    Refused,   // the shell was asked and said no: it may have started nothing, or something
    NotNeeded, // found, and as elevated as this process: the direct start is the same
    NotAsked   // not found, or not in time
};

// One request to the shell, shared by the thread that asks and the caller
// that waits for it. Once the shell is asked it may start the program: the
// caller may then no longer start it itself.
struct ShellRequest {
    std::mutex lock;
    bool abandoned = false;  // the caller waited no longer and starts the program itself
    bool asking = false;     // the shell is being asked: the caller waits for its answer
    ShellAnswer answer = ShellAnswer::NotAsked;
    bool always = false;     // ask even when the tokens do not need it
    std::wstring program, folder;
    UniqueKernelHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Finds the shell, decides, and asks it, unless the caller gave up first.
void AskShell(ShellRequest& request) {
    ComPtr<IShellDispatch2> shell;
    HWND desktop = nullptr;
    const bool found = FindShellDispatch(&shell, &desktop);
    const bool wanted = request.always || ChooseStartRoute(FactsBeside(desktop)) == StartRoute::ThroughShell;
    {
        const std::lock_guard<std::mutex> guard(request.lock);
        if (request.abandoned) return;
        if (!found || !wanted) {
            request.answer = found ? ShellAnswer::NotNeeded : ShellAnswer::NotAsked;
            return;
        }
        request.asking = true;
    }
    const bool taken = ShellExecuteIn(shell.operator->(), request.program, request.folder);
    const std::lock_guard<std::mutex> guard(request.lock);
    request.answer = taken ? ShellAnswer::Taken : ShellAnswer::Refused;
}

DWORD WINAPI ShellThread(void* parameter) {
    const std::unique_ptr<std::shared_ptr<ShellRequest>> request(static_cast<std::shared_ptr<ShellRequest>*>(parameter));
    if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        AskShell(**request);
        CoUninitialize();
    }
    (void)SetEvent((*request)->done.get());
    return 0;
}

// The shell's part, on a thread of its own so that a shell that never
// answers costs kShellWaitMs.
ShellAnswer RequestFromShell(const std::string& program, bool always) {
    auto request = std::make_shared<ShellRequest>();
    request->program = Utf16(program);
    request->folder = Utf16(OwnFolderOf(program));
    request->always = always;
    if (!request->done) return ShellAnswer::NotAsked;
    auto handed = std::make_unique<std::shared_ptr<ShellRequest>>(request);
    if (!StartThread(ShellThread, handed.get())) return ShellAnswer::NotAsked;
    (void)handed.release();  // the thread's now
    if (WaitForSingleObject(request->done.get(), kShellWaitMs) != WAIT_OBJECT_0) {
        const std::lock_guard<std::mutex> guard(request->lock);
        if (!request->asking) {
            request->abandoned = true;
            return ShellAnswer::NotAsked;
        }
    }
    // The shell is being asked: its answer is waited for, however long, for the program must not start twice.
    (void)WaitForSingleObject(request->done.get(), INFINITE);
    const std::lock_guard<std::mutex> guard(request->lock);
    return request->answer;
}

}  // namespace

StartRoute ChooseStartRoute(const TokenFacts& facts) {
    if (!facts.elevated) return StartRoute::Direct;
    const bool shellAsElevated = facts.shellElevated.value_or(false) && facts.sameUserAsShell.value_or(false);
    return shellAsElevated ? StartRoute::Direct : StartRoute::ThroughShell;
}

bool OwnTokenElevated() { return FactsBeside(nullptr).elevated; }

bool StartThroughShell(const std::string& program) { return RequestFromShell(program, true) == ShellAnswer::Taken; }

StartedProgram StartAsUser(const std::string& program) {
    // Not elevated, the program starts as this process runs: no need to look for the shell.
    const ShellAnswer answer = OwnTokenElevated() ? RequestFromShell(program, false) : ShellAnswer::NotNeeded;
    switch (answer) {
    case ShellAnswer::Taken: return {StartRoute::ThroughShell, false, true};
    case ShellAnswer::Refused: return {StartRoute::ThroughShell, false, false};
    case ShellAnswer::NotNeeded: break;
    case ShellAnswer::NotAsked: return {StartRoute::Direct, true, StartProgram(program, OwnFolderOf(program))};
    }
    return {StartRoute::Direct, false, StartProgram(program, OwnFolderOf(program))};
}

}  // namespace shell
