#pragma once
// A live control on a loaded window. Each kind creates its own child window
// and reacts to what the parent reflects to it.
#include "services/ui/form.h"
#include "services/ui/services.h"

namespace ui {

class Control {
public:
    Control(ControlAddress address, const ControlTemplate& form) : address_(address), form_(form) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Creates the control's window, hidden, as a child of parent, with the
    // box of its window's layout (see layout.h).
    virtual HWND Create(HWND parent, const RECT& box) = 0;
    // The window's DPI, before Create and whenever it changes: fonts and
    // pictures are made for it.
    virtual void UseDpi(UINT dpi) { dpi_ = dpi; }
    // Moves the live control to its box at the window's present DPI.
    virtual void Place(const RECT& box);
    // Notifications and owner drawing, reflected by the parent.
    virtual void OnCommand(WORD) {}
    virtual void OnDrawItem(const DRAWITEMSTRUCT&) {}
    // Labels pass a press on to the window as a drag and never see it.
    virtual bool DragsWindow() const { return false; }

    HWND Handle() const { return hwnd_; }
    const ControlTemplate& Form() const { return form_; }

protected:
    RaiseResult Raise(int event, const EventArgs& args = {}) { return RaiseEvent(address_, event, args); }
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;

private:
    ControlAddress address_;
    const ControlTemplate& form_;
};

// The control object of a control window made by the services, or null.
Control* ControlOf(HWND hwnd);
void AttachControl(HWND hwnd, Control* control);
void DetachControl(HWND hwnd);

}  // namespace ui
