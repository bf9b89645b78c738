#pragma once
// Paths are kept in the ANSI code page; calls that take text are made in
// their wide form, with the path converted at the call.
#include <windows.h>
#include <string>

namespace installer {

// text in UTF-16; empty when it has no form there (or is empty).
inline std::wstring WideText(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                            length) != length)
        return {};
    return wide;
}

}  // namespace installer
