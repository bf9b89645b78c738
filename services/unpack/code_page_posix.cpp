#include <iconv.h>

#include "services/unpack/code_page.h"

namespace unpack {

namespace {

// One iconv descriptor for one direction, opened once: opening costs more
// than converting a name.
class Converter {
public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Converter() {
        if (usable()) (void)iconv_close(descriptor_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole text converted; empty at the first byte or character that has
    // no form in the target (no transliteration).
    std::optional<std::string> operator()(const std::string& text) {
        if (text.empty()) return text;
        if (!usable()) return std::nullopt;
        (void)iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        std::string out(text.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* next = out.data();
        std::size_t outLeft = out.size();
        const std::size_t done = iconv(descriptor_, &in, &inLeft, &next, &outLeft);
        if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t descriptor_;
    bool usable() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }
};

Converter& ToCodePage936() {
    thread_local Converter converter("CP936", "UTF-8");
    return converter;
}

Converter& FromCodePage936() {
    thread_local Converter converter("UTF-8", "CP936");
    return converter;
}

}  // namespace

// Each direction is checked by the way back, so that a character that iconv
// maps one way only is refused as Windows refuses a best-fit stand-in.
std::optional<std::string> Utf8ToCodePage936(const std::string& utf8) {
    std::optional<std::string> text = ToCodePage936()(utf8);
    if (!text || FromCodePage936()(*text) != utf8) return std::nullopt;
    return text;
}

std::optional<std::string> CodePage936ToUtf8(const std::string& text) {
    std::optional<std::string> utf8 = FromCodePage936()(text);
    if (!utf8 || ToCodePage936()(*utf8) != text) return std::nullopt;
    return utf8;
}

}  // namespace unpack
