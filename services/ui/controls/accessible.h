#pragma once
// What a screen reader learns of a control: the system's own accessible object
// for the control's window, with the role, name and value that the control
// knows better (a label that is a progress bar, a drive box named by the
// caption beside it). UI thread only.
#include <windows.h>

namespace ui {

// Answers WM_GETOBJECT for the control window hwnd: true, with the answer in
// *result, for its client object; false for anything else, which the window's
// own procedure answers. Without oleacc (never on a real system) it is false.
bool AnswerGetObject(HWND hwnd, WPARAM flags, LPARAM objectId, LRESULT* result);

// Tells screen readers that the control's value (EVENT_OBJECT_VALUECHANGE) or
// name (EVENT_OBJECT_NAMECHANGE) changed, as the system's own controls do.
void TellValueChanged(HWND hwnd);
void TellNameChanged(HWND hwnd);

}  // namespace ui
