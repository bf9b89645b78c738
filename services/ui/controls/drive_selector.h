#pragma once
#include "services/ui/controls/control.h"
#include "services/ui/controls/font.h"

namespace ui {

// A drop-down list of the logical drives; its current drive is one letter.
class DriveSelector : public Control {
public:
    using Control::Control;
    HWND Create(HWND parent, const RECT& box) override;
    void UseDpi(UINT dpi) override;
    void Place(const RECT& box) override;
    void OnCommand(WORD code) override;
    // One upper-case letter; when none is stored, the current directory's
    // drive letter, or "@" when it has none (shell::CurrentDirectoryDrive).
    std::string CurrentDrive() const;

private:
    void Fill();
    // The height covers the selection field and the dropped-down list together.
    int ListHeight(const RECT& box) const;
    char current_ = 0;  // 0: no drive stored
    ControlFont font_;
};

// The item text of a drive in the list, e.g. "D: （硬盘） Data".
std::string DriveItemText(const std::string& root);

}  // namespace ui
