#pragma once
// UTF-8 and the system's UTF-16, for the Windows flavours.
#include <string>

namespace pack {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace pack
