#include <iconv.h>

#include <cerrno>

#include "services/unpack/code_page.h"

namespace unpack {

namespace {

// One whole conversion with iconv; empty at the first byte or character that
// has no form in the target (no transliteration).
std::optional<std::string> Convert(const std::string& text, const char* to, const char* from) {
    if (text.empty()) return text;
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* next = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(converter, &in, &inLeft, &next, &outLeft);
    (void)iconv_close(converter);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

const char* IconvName(unsigned codePage) { return codePage == kCodePage936 ? "CP936" : nullptr; }

}  // namespace

// Each direction is checked by the way back, so that a character that iconv
// maps one way only is refused as Windows refuses a best-fit stand-in.
std::optional<std::string> Utf8ToCodePage(const std::string& utf8, unsigned codePage) {
    const char* name = IconvName(codePage);
    if (!name) return std::nullopt;
    std::optional<std::string> text = Convert(utf8, name, "UTF-8");
    if (!text || Convert(*text, "UTF-8", name) != utf8) return std::nullopt;
    return text;
}

std::optional<std::string> CodePageToUtf8(const std::string& text, unsigned codePage) {
    const char* name = IconvName(codePage);
    if (!name) return std::nullopt;
    std::optional<std::string> utf8 = Convert(text, "UTF-8", name);
    if (!utf8 || Convert(*utf8, name, "UTF-8") != text) return std::nullopt;
    return utf8;
}

}  // namespace unpack
