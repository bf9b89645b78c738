#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace shell {

std::string SystemErrorText(uint32_t code) {
    // In the user's language; no arguments are given for a message that names some.
    wchar_t text[512] = L"";
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, static_cast<DWORD>(std::size(text)), nullptr);
    std::wstring words(text, length);
    // The message ends in a line break, which a log line must not carry; one inside becomes a blank.
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' '))
        words.pop_back();
    for (wchar_t& c : words)
        if (c == L'\r' || c == L'\n') c = L' ';
    return Utf8(words);
}

}  // namespace shell
