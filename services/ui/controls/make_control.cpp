/*
 * Maps a control template's kind to the Control subclass that becomes its live control, passing on
 * its address and template.
 */
#include "services/ui/controls/make_control.h"
#include "services/ui/controls/archive_unpacker.h"
#include "services/ui/controls/drive_selector.h"
#include "services/ui/controls/label.h"
#include "services/ui/controls/super_button.h"

namespace ui {

std::unique_ptr<Control> MakeControl(ControlAddress address, const ControlTemplate& form) {
    switch (form.kind) {
    case Kind::Label: return std::make_unique<Label>(address, form);
    case Kind::DriveSelector: return std::make_unique<DriveSelector>(address, form);
    case Kind::SuperButton: return std::make_unique<SuperButton>(address, form);
    case Kind::ArchiveUnpacker: return std::make_unique<ArchiveUnpacker>(address, form);
    // Control 0 is the window itself, so Kind::Window ends at FatalStop.
    case Kind::Window: break;
    }
    FatalStop("窗口模板中有无法创建的组件: " + form.name);
}

}  // namespace ui
