/*
 * Converts between UTF-8 and UTF-16 in two calls each: the first measures the result, the second
 * fills a buffer of exactly that size.
 */
#include "services/shell/wide.h"

#include <windows.h>

namespace shell {

std::wstring Utf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The input's length is passed explicitly, so no terminator is needed; a failed measure of 0
    // yields an empty text.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) (void)MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) (void)WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // Both texts are widened first, because lstrcmpiW compares UTF-16.
    return lstrcmpiW(Utf16(a).c_str(), Utf16(b).c_str()) == 0;
}

}  // namespace shell
