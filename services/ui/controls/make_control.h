#pragma once
// The live control of a control template, of the kind the template names. The
// one place that knows every kind: the kinds themselves know only the base.
#include "services/ui/controls/control.h"
#include <memory>

namespace ui {

std::unique_ptr<Control> MakeControl(ControlAddress address, const ControlTemplate& form);

}  // namespace ui
