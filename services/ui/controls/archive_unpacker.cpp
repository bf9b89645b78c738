/*
 * Makes the unpacker's hidden window and hands the unpacking service that window plus a progress
 * callback.
 */
#include "services/ui/controls/archive_unpacker.h"
#include "services/ui/state.h"

namespace ui {

HWND ArchiveUnpacker::Create(HWND parent, const RECT& box) {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, box.left, box.top, box.right - box.left, box.bottom - box.top,
                            parent, nullptr, Instance(), nullptr);
    if (hwnd_) AttachControl(hwnd_, this);
    return hwnd_;
}

unpack::Unpacker UnpackerOf(ControlAddress address) {
    unpack::Unpacker unpacker;
    unpacker.window = LiveWindow(RecordOf(address));
    // The callback captures the address by value, raises kProgress with the percent as its one
    // argument, and returns the handler's value.
    unpacker.raiseProgress = [address](int32_t percent) {
        EventArgs args;
        args.value[0] = percent;
        args.count = 1;
        return RaiseEvent(address, kProgress, args).value;
    };
    return unpacker;
}

}  // namespace ui
