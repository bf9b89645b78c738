/*
 * Converts between UTF-8 and code page 936 through UTF-16, refusing any text that does not convert
 * exactly.
 */
#include <windows.h>

#include "services/unpack/code_page.h"

namespace unpack {

namespace {

std::optional<std::wstring> ToWide(const std::string& text, UINT codePage) {
    const int size = static_cast<int>(text.size());
    // The first call only measures; MB_ERR_INVALID_CHARS makes an invalid byte sequence fail with
    // 0 instead of becoming a replacement character.
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    // An empty text also gives 0 here, which is why both public functions return an empty text
    // before they convert.
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    (void)MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::optional<std::string> FromWide(const std::wstring& wide, UINT codePage) {
    const int size = static_cast<int>(wide.size());
    // Best-fit stand-ins and the default character are refused; UTF-8 takes neither flag.
    const bool utf8 = codePage == CP_UTF8;
    BOOL usedDefault = FALSE;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
    // usedDefault set means a character had no form in the code page and would have become the
    // default character.
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    (void)WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, nullptr,
                              utf8 ? nullptr : &usedDefault);
    return text;
}

}  // namespace

std::optional<std::string> Utf8ToCodePage936(const std::string& utf8) {
    if (utf8.empty()) return utf8;
    const std::optional<std::wstring> wide = ToWide(utf8, CP_UTF8);
    return wide ? FromWide(*wide, kCodePage936) : std::nullopt;
}

std::optional<std::string> CodePage936ToUtf8(const std::string& text) {
    if (text.empty()) return text;
    const std::optional<std::wstring> wide = ToWide(text, kCodePage936);
    return wide ? FromWide(*wide, CP_UTF8) : std::nullopt;
}

}  // namespace unpack
