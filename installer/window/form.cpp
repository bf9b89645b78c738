/*
 * Builds the program's one form as templates: the window first, then its ten controls in the order
 * of the Control enum in form.h. At() therefore addresses a control by its place in form.controls.
 * Placed gives name, kind and rectangle; Label and Button add colours, a tooltip and a click
 * binding on top of it. The handlers of handlers.h are bound to their events here.
 */
#include "installer/window/form.h"
#include "installer/window/handlers.h"
#include "installer/texts.h"

namespace installer {

using ui::ControlTemplate;
using ui::Kind;

// Declared ahead because Window, defined first, already uses it.
static ControlTemplate Placed(const char* name, Kind kind, int left, int top, int width, int height);

static ControlTemplate Window() {
    // The stored place, 50, 50, is not used: the window is centred.
    ControlTemplate w = Placed("安装窗口", Kind::Window, 50, 50, 617, 428);
    w.window.background = RGB(0, 136, 255);
    w.window.icon = L"DEFAULT_ICON";
    w.window.dragAnywhere = true;
    w.window.escapeCloses = true;
    w.window.position = 1;
    w.bindings = {{ui::kCreated, OnWindowCreated},
                  {ui::kQueryClose, OnQueryClose},
                  {ui::kTaskbarButton, OnTaskbarButton}};
    return w;
}

static ControlTemplate Placed(const char* name, Kind kind, int left, int top, int width, int height) {
    ControlTemplate c;
    c.name = name;
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    return c;
}

static ControlTemplate Label(const char* name, int left, int top, int width, int height, COLORREF text,
                             COLORREF fill) {
    ControlTemplate c = Placed(name, Kind::Label, left, top, width, height);
    c.label.text = text;
    c.label.fill = fill;
    return c;
}

static ControlTemplate Button(const char* name, int left, int top, int width, int height, const char* tooltip,
                              COLORREF faceNormal, COLORREF faceHot, ui::Handler onClick) {
    ControlTemplate c = Placed(name, Kind::SuperButton, left, top, width, height);
    c.tabStop = true;
    c.button.tooltip = tooltip;
    // The focused face is the normal one, so keyboard focus leaves the colour as it is and only
    // hovering changes it.
    c.button.faceNormal = c.button.faceFocused = faceNormal;
    c.button.faceHot = faceHot;
    c.bindings = {{ui::kClick, onClick}};
    return c;
}

static std::vector<ControlTemplate> Controls() {
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);

    // A bar 3 pixels high across the window, hidden until a run; progress_view.cpp writes its
    // width and value.
    ControlTemplate progress = Label("标签_进度条", 1, 363, 615, 3, black, white);
    progress.visible = false;
    progress.label.gradient = {RGB(100, 208, 255), RGB(128, 224, 0), RGB(0, 255, 255)};

    ControlTemplate unpacker = Placed("ZIP压缩1", Kind::ArchiveUnpacker, 152, 368, 64, 48);
    unpacker.visible = false;
    // Its reports reach OnProgress on the unpacking thread, not the UI thread.
    unpacker.bindings = {{ui::kProgress, OnProgress}};

    ControlTemplate drives = Placed("驱动器框1", Kind::DriveSelector, 88, 331, 128, 20);
    drives.tabStop = true;
    drives.bindings = {{ui::kChange, OnDriveChange}};

    ControlTemplate caption = Label("标签4", 24, 320, 56, 40, RGB(96, 96, 96), white);
    caption.label.caption = texts::kFolderCaption;
    caption.label.font = {false, -12, 700};

    ControlTemplate folder = Label("标签_加载文件", 232, 320, 368, 40, RGB(128, 128, 128), white);

    ControlTemplate install =
        Button("超级按钮3", 254, 382, 112, 32, texts::kCloseTip, RGB(128, 224, 0), RGB(0, 224, 128), OnInstall);
    install.button.text = texts::kInstallButton;
    install.button.font = {false, -15, 700};
    install.button.textNormal = install.button.textHot = install.button.textFocused = white;

    // Spans from 299 to 427, the lower part of the 428-high window, just below the banner's 298
    // rows; as it comes later in the list, it lies beneath the controls drawn on it.
    ControlTemplate panel = Label("标签2", 1, 299, 615, 128, black, white);

    ControlTemplate close =
        Button("超级按钮2", 584, 8, 24, 24, texts::kCloseTip, RGB(0, 181, 255), RGB(255, 0, 0), OnCloseButton);
    close.button.picture.resource = L"CLOSE_PNG";
    ControlTemplate minimise =
        Button("超级按钮1", 556, 8, 24, 24, texts::kMinimiseTip, RGB(0, 181, 255), RGB(100, 208, 255), OnMinimiseButton);
    minimise.button.picture.resource = L"MINIMISE_PNG";

    ControlTemplate banner = Label("标签1", 1, 1, 615, 298, black, white);
    banner.label.fillIsButtonFace = true;  // where the picture does not reach
    banner.label.picture.resource = L"BANNER_PNG";

    // This order must match the Control enum: progress is 1 and the banner is 10. Moving an entry
    // makes At() address a different control.
    return {progress, unpacker, drives, caption, folder, install, panel, close, minimise, banner};
}

std::vector<ui::FormTemplate> ProgramForms() {
    ui::FormTemplate form;
    form.controls.push_back(Window());
    // The window goes in first, so it takes index 0, which is both kInstallerWindow and the enum's
    // 安装窗口.
    for (ControlTemplate& c : Controls()) form.controls.push_back(std::move(c));
    return {form};
}

}  // namespace installer
