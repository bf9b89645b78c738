#pragma once
#include "services/ui/controls/control.h"
#include "services/ui/controls/font.h"
#include "services/ui/picture.h"
#include <atomic>
#include <cstdint>

namespace ui {

// A label: a picture, a gradient or a plain fill, and a one-line caption.
class Label : public Control {
public:
    using Control::Control;
    HWND Create(HWND parent, const RECT& box) override;
    void UseDpi(UINT dpi) override;
    bool DragsWindow() const override { return true; }
    // A label is static text unless its form says otherwise (a progress bar).
    long AccessibleRole() const override;
    std::wstring AccessibleValue() const override;
    // The value of Property::Value: a percent, below 0 for none.
    void SetValue(int32_t percent);

    // The caption lives in the label's window text, so that these work from
    // any thread on the label's handle alone.
    static void SetCaption(HWND label, const std::string& caption);
    static std::string Caption(HWND label);
    static std::wstring CaptionText(HWND label);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& client);
    void PaintGradient(HDC dc, const RECT& client);

    ControlFont font_;
    std::optional<Pixels> picture_;
    bool pictureTried_ = false;
    std::atomic<int32_t> value_{-1};
};

}  // namespace ui
