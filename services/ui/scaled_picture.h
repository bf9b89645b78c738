#pragma once
// The form's pictures at a DPI. Each picture is built in as drawn at 100, 125,
// 150 and 200 % (the resources NAME, NAME_125, NAME_150 and NAME_200). A DPI
// takes the one drawn for it, or scales the next larger one down: a picture
// is stretched up only beyond 200 %, where nothing larger exists.
#include "services/ui/picture.h"
#include <string>

namespace ui {

struct PictureChoice {
    int percent = 100;   // the scale of the drawn picture to take
    bool exact = false;  // drawn for this DPI: used as it is
};
PictureChoice ChoosePicture(UINT dpi);
// The resource name of the picture drawn at percent.
std::wstring ResourceAtScale(const wchar_t* resource, int percent);
// The size at this DPI of what is drawn percent large with drawn pixels.
int SizeAtDpi(int drawn, int percent, UINT dpi);
// The pixels scaled to width x height, each new pixel the average of the area
// it covers (alpha-weighted, so that transparent pixels lend no colour).
Pixels Resampled(const Pixels& source, int width, int height);

// The form's picture for this DPI; nothing when it is missing or cannot be decoded.
std::optional<Pixels> PictureForDpi(const wchar_t* resource, UINT dpi);

}  // namespace ui
