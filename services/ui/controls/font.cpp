#include "services/ui/controls/font.h"
#include "services/ui/layout.h"

namespace ui {

ControlFont::ControlFont(const FontSpec& wanted, UINT dpi) {
    if (wanted.stock) {
        // The stock font is made for the system's DPI.
        const UINT system = SystemDpi();
        LOGFONTA font{};
        if (dpi == system || !GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font)) return;
        font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(system));
        font.lfWidth = 0;
        owned_.reset(CreateFontIndirectA(&font));
        return;
    }
    LOGFONTA font{};
    font.lfHeight = Scaled(wanted.height, dpi);
    font.lfWeight = wanted.weight;
    // The face is left to the font mapper; these five fields are always replaced.
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH;
    owned_.reset(CreateFontIndirectA(&font));
}

}  // namespace ui
