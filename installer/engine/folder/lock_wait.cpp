#include "installer/engine/folder/lock.h"

#ifdef TOLVANE_TEST_BUILD
#include <cstdlib>
#endif

namespace installer {

DWORD FolderLockWait() {
    constexpr DWORD kMinute = 60 * 1000;
#ifdef TOLVANE_TEST_BUILD
    // A test of the bound sets a short one rather than waiting a minute.
    wchar_t text[16];
    const DWORD length = GetEnvironmentVariableW(L"TOLVANE_LOCK_WAIT_MS", text, 16);
    if (length > 0 && length < 16) return static_cast<DWORD>(std::wcstoul(text, nullptr, 10));
#endif
    return kMinute;
}

}  // namespace installer
