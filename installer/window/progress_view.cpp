#include "installer/window/progress_view.h"

#include <windows.h>

#include <mutex>
#include <utility>

#include "installer/window/form.h"
#include "installer/window/taskbar_progress.h"
#include "services/shell/handle.h"
#include "services/ui/services.h"

namespace installer {

namespace {

// About the rate at which a screen changes: a person sees no more.
constexpr UINT kFrameMs = 16;

struct View {
    std::mutex lock;
    std::string caption;
    int32_t width = 0;
    std::optional<int32_t> percent;
    bool fresh = false;      // handed over, not yet shown
    bool finishing = false;  // the unpacking thread waits for the last report to be painted
    bool frames = false;     // the frame timer runs
    // Auto-reset: each wait of the unpacking thread takes one paint.
    UniqueKernelHandle painted{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UINT_PTR timer = 0;
};

View& TheView() {
    static View view;
    return view;
}

// UI thread: writes the newest report to the window if it is not shown yet;
// when the unpacking thread waits for it, paints it at once and lets it go.
void Show() {
    View& view = TheView();
    const HWND window = ui::LoadedHandle(kInstallerWindow);
    std::string caption;
    int32_t width = 0;
    std::optional<int32_t> percent;
    bool show = false, finishing = false;
    {
        std::lock_guard<std::mutex> hold(view.lock);
        show = view.fresh && window;
        if (show) {
            view.fresh = false;
            caption = view.caption;
            width = view.width;
            percent = view.percent;
        }
        finishing = std::exchange(view.finishing, false);
    }
    if (show) {
        ui::WriteText(At(标签_加载文件), ui::Property::Caption, caption);
        ui::WriteInt(At(标签_进度条), ui::Property::Width, width);
        // A screen reader reads the percent where the eye sees the bar's width; none while the payload is checked.
        ui::WriteInt(At(标签_进度条), ui::Property::Value, percent.value_or(-1));
        ShowOnTaskbar(percent ? TaskbarProgress::Unpacking : TaskbarProgress::Checking, percent.value_or(0));
    }
    if (!finishing) return;
    if (window) (void)RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    (void)SetEvent(view.painted.get());
}

void CALLBACK OnFrame(HWND, UINT, UINT_PTR, DWORD) { Show(); }

}  // namespace

void BeginProgressView() {
    View& view = TheView();
    (void)ResetEvent(view.painted.get());
    view.timer = SetTimer(nullptr, 0, kFrameMs, OnFrame);
    std::lock_guard<std::mutex> hold(view.lock);
    view.fresh = false;
    view.finishing = false;
    view.frames = view.timer != 0;
}

void EndProgressView() {
    View& view = TheView();
    if (view.timer) (void)KillTimer(nullptr, view.timer);
    view.timer = 0;
    {
        std::lock_guard<std::mutex> hold(view.lock);
        view.frames = false;
    }
    Show();
    (void)SetEvent(view.painted.get());
}

void HandProgress(const std::string& caption, int32_t width, std::optional<int32_t> percent) {
    View& view = TheView();
    std::lock_guard<std::mutex> hold(view.lock);
    view.caption = caption;
    view.width = width;
    view.percent = percent;
    view.fresh = true;
}

void ShowProgressNow(const std::string& caption, int32_t width, std::optional<int32_t> percent) {
    HandProgress(caption, width, percent);
    ShowProgressNow();
}

void ShowProgressNow() {
    View& view = TheView();
    {
        std::lock_guard<std::mutex> hold(view.lock);
        view.finishing = true;
        if (!view.frames) return;  // no timer: EndProgressView shows the last report
    }
    (void)WaitForSingleObject(view.painted.get(), INFINITE);
}

}  // namespace installer
