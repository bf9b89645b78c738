/*
 * Lists the logical drives in a drop-down-list combo box, each item carrying its upper-case letter
 * as item data. Fill builds the list and selects the stored letter, or the current directory's
 * drive when none is stored. A chosen item stores its letter in current_ and raises kChange, and
 * CurrentDrive reads it back. Create hands the box whichever font_ UseDpi last made.
 */
#include "services/ui/controls/drive_selector.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"
#include "services/ui/layout.h"
#include "services/ui/state.h"
#include <cwchar>

namespace ui {

static char Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<char>(c - L'a' + 'A') : static_cast<char>(c); }

std::string DriveItemText(const std::string& root) {
    // The root's first character is its letter: for "d:\" the probe is "D:\" and the text starts
    // "D:".
    const char letter = Upper(static_cast<unsigned char>(root[0]));
    const wchar_t probe[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    const UINT type = GetDriveTypeW(probe);
    std::string text{letter, ':'};
    // Drive types with no case here, such as removable drives, get no suffix.
    switch (type) {
    case DRIVE_FIXED: text += " （硬盘）"; break;
    case DRIVE_REMOTE: text += " （网络驱动器）"; break;
    case DRIVE_CDROM: text += " （光驱）"; break;
    case DRIVE_RAMDISK: text += " （内存虚拟驱动器）"; break;
    }
    // Only fixed drives show their volume label, after one space; a failed query or an empty label
    // adds nothing.
    if (type == DRIVE_FIXED) {
        wchar_t label[MAX_PATH + 1] = {};
        if (GetVolumeInformationW(shell::Utf16(root).c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr,
                                  0) &&
            label[0] != L'\0') {
            text += ' ';
            text += shell::Utf8(label);
        }
    }
    return text;
}

// The combo box's height covers the field and its list together, so a box shorter than Scaled(80,
// dpi_) still gets a list that tall.
int DriveSelector::ListHeight(const RECT& box) const {
    const int list = Scaled(80, dpi_);
    return box.bottom - box.top > list ? box.bottom - box.top : list;
}

HWND DriveSelector::Create(HWND parent, const RECT& box) {
    const ControlTemplate& f = Form();
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL |
                        (f.tabStop ? WS_TABSTOP : 0);
    hwnd_ = CreateWindowExW(0, L"COMBOBOX", L"", style, box.left, box.top, box.right - box.left, ListHeight(box),
                            parent, nullptr, Instance(), nullptr);
    if (!hwnd_) return nullptr;
    AttachControl(hwnd_, this);
    (void)SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    Fill();
    return hwnd_;
}

void DriveSelector::UseDpi(UINT dpi) {
    Control::UseDpi(dpi);
    ControlFont previous = std::move(font_);
    font_ = ControlFont(FontSpec{}, dpi);
    // The field takes the height of its new font; the old font goes once the box no longer holds it.
    if (hwnd_) (void)SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
}

void DriveSelector::Place(const RECT& box) {
    (void)SetWindowPos(hwnd_, nullptr, box.left, box.top, box.right - box.left, ListHeight(box),
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void DriveSelector::Fill() {
    (void)SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
    wchar_t roots[260] = {};
    (void)GetLogicalDriveStringsW(260, roots);
    const char wanted = current_ ? current_ : shell::CurrentDirectoryDrive();
    LRESULT selected = CB_ERR;
    // GetLogicalDriveStringsW fills a run of null-terminated roots ended by an empty one, such as
    // "C:\", "D:\", then "", and the loop steps past each string and its terminator.
    for (const wchar_t* root = roots; *root; root += std::wcslen(root) + 1) {
        const LRESULT index = SendMessageW(hwnd_, CB_ADDSTRING, 0,
                                           reinterpret_cast<LPARAM>(shell::Utf16(DriveItemText(shell::Utf8(root))).c_str()));
        const char letter = Upper(root[0]);
        (void)SendMessageW(hwnd_, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<unsigned char>(letter));
        if (letter == wanted) selected = index;
    }
    // A wanted letter that is not listed leaves current_ at 0 and, through CB_ERR, no item
    // selected.
    current_ = selected != CB_ERR ? wanted : 0;
    (void)SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void DriveSelector::OnCommand(WORD code) {
    if (code != CBN_SELENDOK) return;
    const LRESULT index = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
    current_ = index == CB_ERR ? 0 : static_cast<char>(SendMessageW(hwnd_, CB_GETITEMDATA, index, 0));
    (void)Raise(kChange);
}

std::string DriveSelector::CurrentDrive() const { return std::string(1, current_ ? current_ : shell::CurrentDirectoryDrive()); }

}  // namespace ui
