#include "services/ui/controls/font.h"
#include "services/ui/layout.h"

#include <cwchar>

namespace ui {

namespace {

// A face that every Windows has, with the Chinese glyphs: on a code page 936
// system it is the one the font mapper picks for this character set anyway.
constexpr wchar_t kChineseFace[] = L"SimSun";
// The height of a code page 936 system's stock font at 96 DPI (9 points),
// which the window is laid out for.
constexpr int kChineseStockHeight = -12;

void MakeChinese(LOGFONTW& font) {
    font.lfCharSet = GB2312_CHARSET;
    (void)std::wcsncpy(font.lfFaceName, kChineseFace, LF_FACESIZE - 1);
}

}  // namespace

ControlFont::ControlFont(const FontSpec& wanted, UINT dpi) {
    LOGFONTW font{};
    if (wanted.stock) {
        // The stock font is made for the system's DPI; that of a code page 936
        // system already is Chinese. Such a font stays as it is.
        const UINT system = SystemDpi();
        if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) != sizeof font) return;
        if (dpi == system && font.lfCharSet == GB2312_CHARSET) return;
        if (dpi != system) {
            font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(system));
            font.lfWidth = 0;
        }
        if (font.lfCharSet != GB2312_CHARSET) {
            // Another system's stock font differs in size too (8 points on a code page 1252
            // system): the window is drawn with the one a code page 936 system has.
            font.lfHeight = Scaled(kChineseStockHeight, dpi);
            font.lfWidth = 0;
            MakeChinese(font);
        }
        owned_.reset(CreateFontIndirectW(&font));
        return;
    }
    font.lfHeight = Scaled(wanted.height, dpi);
    font.lfWeight = wanted.weight;
    // These five fields are always replaced.
    MakeChinese(font);
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH;
    owned_.reset(CreateFontIndirectW(&font));
}

}  // namespace ui
