#include "services/shell/start_as_user.h"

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

using UniqueToken = UniqueKernelHandle;

// The user SID of a token, as bytes.
std::optional<std::string> TokenUser(HANDLE token) {
    DWORD size = 0;
    (void)GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !GetTokenInformation(token, ::TokenUser, buffer.data(), size, &size)) return std::nullopt;
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid)) return std::nullopt;
    return std::string(static_cast<const char*>(sid), GetLengthSid(sid));
}

// Whether the user of this token runs the desktop's shell; unknown without a shell.
std::optional<bool> SameUserAsShell(HANDLE token) {
    DWORD shellProcess = 0;
    const HWND shellWindow = GetShellWindow();
    if (!shellWindow || !GetWindowThreadProcessId(shellWindow, &shellProcess)) return std::nullopt;
    const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shellProcess));
    HANDLE opened = nullptr;
    if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &opened)) return std::nullopt;
    const UniqueToken shellToken(opened);
    const std::optional<std::string> own = TokenUser(token), shells = TokenUser(shellToken.get());
    if (!own || !shells) return std::nullopt;
    return *own == *shells;
}

// One request to the shell, shared by the thread that asks and the caller
// that waits for it. Once Asking, the shell may start the program: the
// caller may then no longer start it itself.
struct ShellRequest {
    enum class State { Finding, Asking, Abandoned, Done };
    std::mutex lock;
    State state = State::Finding;
    bool asked = false;  // the shell was found and asked
    bool taken = false;  // and said it started the program
    std::wstring program, folder;
    UniqueKernelHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// The desktop's shell object, through the desktop's view: the way to run
// something as the user who runs the desktop.
bool FindShellDispatch(ComPtr<IShellDispatch2>* shell) {
    ComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.Out())))
        return false;
    VARIANT none;
    VariantInit(&none);
    long desktop = 0;
    ComPtr<IDispatch> found;
    if (windows->FindWindowSW(&none, &none, SWC_DESKTOP, &desktop, SWFO_NEEDDISPATCH,
                              reinterpret_cast<IDispatch**>(found.Out())) != S_OK ||
        !found)
        return false;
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

BSTR Text(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

VARIANT TextVariant(const std::wstring& text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = Text(text);
    return value;
}

// Asks the shell to start the request's program, unless the caller gave up first.
void AskShell(ShellRequest& request) {
    ComPtr<IShellDispatch2> shell;
    const bool found = FindShellDispatch(&shell);
    {
        const std::lock_guard<std::mutex> guard(request.lock);
        if (request.state == ShellRequest::State::Abandoned) return;
        request.state = found ? ShellRequest::State::Asking : ShellRequest::State::Done;
        request.asked = found;
    }
    bool taken = false;
    if (found) {
        VARIANT arguments = TextVariant(L""), folder = TextVariant(request.folder), operation = TextVariant(L"open"),
                show;
        VariantInit(&show);
        show.vt = VT_I4;
        show.lVal = SW_SHOWNORMAL;
        BSTR file = Text(request.program);
        taken = file && SUCCEEDED(shell->ShellExecute(file, arguments, folder, operation, show));
        SysFreeString(file);
        (void)VariantClear(&arguments);
        (void)VariantClear(&folder);
        (void)VariantClear(&operation);
    }
    const std::lock_guard<std::mutex> guard(request.lock);
    request.state = ShellRequest::State::Done;
    request.taken = taken;
}

DWORD WINAPI ShellThread(void* parameter) {
    const std::unique_ptr<std::shared_ptr<ShellRequest>> request(static_cast<std::shared_ptr<ShellRequest>*>(parameter));
    const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (initialised) AskShell(**request);
    else {
        const std::lock_guard<std::mutex> guard((*request)->lock);
        if ((*request)->state == ShellRequest::State::Finding) (*request)->state = ShellRequest::State::Done;
    }
    (void)SetEvent((*request)->done.get());
    if (initialised) CoUninitialize();
    return 0;
}

enum class ShellAnswer { Taken, Refused, NotAsked };

// The shell's start, on a thread of its own so that a shell that never
// answers costs kShellWaitMs; NotAsked when it was not asked in that time.
ShellAnswer RequestFromShell(const std::string& program) {
    auto request = std::make_shared<ShellRequest>();
    request->program = Utf16(program);
    request->folder = request->program.substr(0, std::min(request->program.find_last_of(L'\\'), request->program.size()));
    if (!request->done) return ShellAnswer::NotAsked;
    auto handed = std::make_unique<std::shared_ptr<ShellRequest>>(request);
    if (!StartThread(ShellThread, handed.get())) return ShellAnswer::NotAsked;
    (void)handed.release();  // the thread's now
    const DWORD waited = WaitForSingleObject(request->done.get(), kShellWaitMs);
    {
        const std::lock_guard<std::mutex> guard(request->lock);
        if (waited != WAIT_OBJECT_0 && request->state == ShellRequest::State::Finding) {
            request->state = ShellRequest::State::Abandoned;
            return ShellAnswer::NotAsked;
        }
    }
    // Found in time: its answer is waited for, however long, for the program must not start twice.
    (void)WaitForSingleObject(request->done.get(), INFINITE);
    const std::lock_guard<std::mutex> guard(request->lock);
    if (!request->asked) return ShellAnswer::NotAsked;
    return request->taken ? ShellAnswer::Taken : ShellAnswer::Refused;
}

}  // namespace

StartRoute ChooseStartRoute(const TokenFacts& facts) {
    if (!facts.elevated) return StartRoute::Direct;
    if (facts.elevationType == TokenElevationTypeFull) return StartRoute::ThroughShell;
    return facts.sameUserAsShell.value_or(true) ? StartRoute::Direct : StartRoute::ThroughShell;
}

TokenFacts OwnTokenFacts() {
    TokenFacts facts;
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return facts;
    const UniqueToken token(opened);
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (GetTokenInformation(token.get(), TokenElevationType, &type, sizeof type, &size)) facts.elevationType = type;
    if (GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size))
        facts.elevated = elevation.TokenIsElevated != 0;
    if (facts.elevated) facts.sameUserAsShell = SameUserAsShell(token.get());
    return facts;
}

bool StartThroughShell(const std::string& program) { return RequestFromShell(program) == ShellAnswer::Taken; }

StartedProgram StartAsUser(const std::string& program) {
    if (ChooseStartRoute(OwnTokenFacts()) == StartRoute::ThroughShell) {
        switch (RequestFromShell(program)) {
        case ShellAnswer::Taken: return {StartRoute::ThroughShell, false, true};
        case ShellAnswer::Refused: return {StartRoute::ThroughShell, false, false};
        case ShellAnswer::NotAsked: return {StartRoute::Direct, true, StartProgram(program, false, 2)};
        }
    }
    return {StartRoute::Direct, false, StartProgram(program, false, 2)};
}

}  // namespace shell
