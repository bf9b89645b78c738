#pragma once
#include "services/ui/form.h"
#include "services/shell/handle.h"

namespace ui {

// A control's font at a DPI, in the Chinese character set (GB2312_CHARSET)
// whatever the system's code page: owned when made from the form's FontSpec, or
// from the stock DEFAULT_GUI_FONT at another DPI than the system's or when it
// lacks that character set; else that stock font itself, borrowed.
class ControlFont {
public:
    ControlFont() = default;
    ControlFont(const FontSpec& wanted, UINT dpi);
    HFONT Get() const { return owned_ ? owned_.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    UniqueGdi<HFONT> owned_;
};

}  // namespace ui
