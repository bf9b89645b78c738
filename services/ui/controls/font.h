#pragma once
#include "services/ui/form.h"
#include "services/shell/handle.h"

namespace ui {

// A control's font at a DPI: owned when made from the form's LOGFONT or from
// the stock DEFAULT_GUI_FONT at another DPI than the system's, borrowed when
// it is the stock font itself.
class ControlFont {
public:
    ControlFont() = default;
    ControlFont(const FontSpec& wanted, UINT dpi);
    HFONT Get() const { return owned_ ? owned_.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    UniqueGdi<HFONT> owned_;
};

}  // namespace ui
