// The arithmetic of what the controls draw: gradient columns, flattening
// onto white and the key-colour mask, the form's pictures, and where boxes
// and pictures land at a display scale.
#include "services/ui/controls/button_picture.h"
#include "services/ui/gradient.h"
#include "services/ui/layout.h"
#include "services/ui/scaled_picture.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

namespace {

const std::vector<COLORREF> kBar = {RGB(100, 208, 255), RGB(128, 224, 0), RGB(0, 255, 255)};

TEST(Gradient, ColumnsOfTheFullBar) {
    const struct { int x; COLORREF colour; } cases[] = {
        {0, RGB(100, 208, 255)}, {153, RGB(113, 215, 128)}, {306, RGB(127, 223, 1)}, {307, RGB(128, 224, 0)},
        {460, RGB(65, 239, 127)}, {613, RGB(1, 254, 254)},  {614, RGB(0, 255, 255)},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::GradientColumn(kBar, 615, c.x), c.colour) << "column " << c.x;
}

TEST(Gradient, NarrowBars) {
    EXPECT_EQ(ui::GradientColumn(kBar, 1, 0), kBar[0]);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(ui::GradientColumn(kBar, 3, x), kBar[x]) << x;
}

ui::Pixels OnePixel(uint32_t bgra) { return ui::Pixels{1, 1, {bgra}}; }

TEST(ButtonPicture, FlatteningOntoWhite) {
    const struct { uint32_t in, out; } cases[] = {
        {0x00123456u, 0x00FFFFFFu},  // transparent: white
        {0xFF123456u, 0xFF123456u},  // opaque: unchanged
        {0x80000000u, 0x807F7F7Fu},  // half: trunc(0.498 * 255) = 127
        {0x80D81E06u, 0x80EB8E82u},  // the close cross's fringe: a light red
    };
    for (const auto& c : cases) {
        ui::Pixels p = OnePixel(c.in);
        ui::FlattenOntoWhite(p);
        EXPECT_EQ(p.bgra[0], c.out) << std::hex << c.in;
    }
}

std::string ReadAsset(const char* name) {
    std::ifstream in(std::string(TOLVANE_ASSETS) + "/" + name, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

TEST(ButtonPicture, TheMinimisePictureIsAllKeyColourAndTheCloseCrossIsNot) {
    std::optional<ui::Pixels> minimise = ui::DecodePng(ReadAsset("minimise.png"));
    ASSERT_TRUE(minimise);
    ui::FlattenOntoWhite(*minimise);
    for (bool keyed : ui::KeyMask(*minimise)) EXPECT_TRUE(keyed);

    std::optional<ui::Pixels> close = ui::DecodePng(ReadAsset("close.png"));
    ASSERT_TRUE(close);
    ui::FlattenOntoWhite(*close);
    const std::vector<bool> mask = ui::KeyMask(*close);
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[10 * 20 + 10]);  // the centre of the cross
    EXPECT_EQ(close->bgra[10 * 20 + 10] & 0xFFFFFF, 0xD81E06u);
}

TEST(Pictures, UndecodableDataGivesNoPicture) {
    EXPECT_FALSE(ui::DecodePng("not a png"));
    EXPECT_FALSE(ui::DecodePng(""));
    EXPECT_TRUE(ui::ButtonPicture("\x89PNG broken").Empty());
}

// Edges are scaled, not sizes: boxes that touch at 96 DPI still touch, and a
// width written at one DPI is the same on the screen as the layout's.
TEST(Layout, BoxesAtEachScale) {
    const struct { UINT dpi; RECT banner, panel, window; } cases[] = {
        {96, {1, 1, 616, 299}, {1, 299, 616, 427}, {0, 0, 617, 428}},
        {120, {1, 1, 770, 374}, {1, 374, 770, 534}, {0, 0, 771, 535}},
        {144, {2, 2, 924, 449}, {2, 449, 924, 641}, {0, 0, 926, 642}},
        {168, {2, 2, 1078, 523}, {2, 523, 1078, 747}, {0, 0, 1080, 749}},
        {192, {2, 2, 1232, 598}, {2, 598, 1232, 854}, {0, 0, 1234, 856}},
    };
    for (const auto& c : cases) {
        const RECT banner = ui::ScaledBox(1, 1, 615, 298, c.dpi), panel = ui::ScaledBox(1, 299, 615, 128, c.dpi);
        const RECT window = ui::ScaledBox(0, 0, 617, 428, c.dpi);
        EXPECT_TRUE(EqualRect(&banner, &c.banner)) << c.dpi;
        EXPECT_TRUE(EqualRect(&panel, &c.panel)) << c.dpi;
        EXPECT_TRUE(EqualRect(&window, &c.window)) << c.dpi;
        EXPECT_EQ(ui::Unscaled(banner.right - banner.left, c.dpi), 615) << c.dpi;
    }
}

// Each DPI takes the picture drawn for it, or the next larger one scaled down
// to its own size; nothing is stretched up below 200 %.
TEST(ScaledPictures, ChoiceAndSizeForEachDpi) {
    const struct { UINT dpi; int percent; bool exact; int bannerWidth, bannerHeight; } cases[] = {
        {96, 100, true, 617, 298},   {120, 125, true, 771, 373},  {144, 150, true, 926, 447},
        {192, 200, true, 1234, 596}, {72, 100, false, 463, 224},  {110, 125, false, 707, 341},
        {168, 200, false, 1080, 522}, {240, 200, false, 1543, 745},
    };
    // The banner's drawn sizes, as assets/make-assets.sh makes them.
    const auto drawn = [](int percent) { return percent == 100 ? 617 : percent == 125 ? 771 : percent == 150 ? 926 : 1234; };
    const auto drawnHeight = [](int percent) { return percent == 100 ? 298 : percent == 125 ? 373 : percent == 150 ? 447 : 596; };
    for (const auto& c : cases) {
        const ui::PictureChoice choice = ui::ChoosePicture(c.dpi);
        EXPECT_EQ(choice.percent, c.percent) << c.dpi;
        EXPECT_EQ(choice.exact, c.exact) << c.dpi;
        EXPECT_EQ(ui::SizeAtDpi(drawn(choice.percent), choice.percent, c.dpi), c.bannerWidth) << c.dpi;
        EXPECT_EQ(ui::SizeAtDpi(drawnHeight(choice.percent), choice.percent, c.dpi), c.bannerHeight) << c.dpi;
    }
    EXPECT_EQ(ui::ResourceAtScale(L"BANNER_PNG", 100), L"BANNER_PNG");
    EXPECT_EQ(ui::ResourceAtScale(L"BANNER_PNG", 150), L"BANNER_PNG_150");
}

// Scaling down averages the area each new pixel covers; a transparent pixel
// lends it no colour, only less opacity.
TEST(ScaledPictures, ResamplingAveragesCoveredArea) {
    const ui::Pixels stripes{4, 1, {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}};
    const ui::Pixels halved = ui::Resampled(stripes, 2, 1);
    ASSERT_EQ(halved.bgra.size(), 2u);
    EXPECT_EQ(halved.bgra[0], 0xFF808080u);
    EXPECT_EQ(halved.bgra[1], 0xFF808080u);

    const ui::Pixels edge{2, 2, {0x00FFFFFFu, 0xFF0000FFu, 0x00FFFFFFu, 0xFF0000FFu}};
    const ui::Pixels one = ui::Resampled(edge, 1, 1);
    EXPECT_EQ(one.bgra[0], 0x800000FFu);  // half covered, pure blue

    // Three to two: the middle source pixel is shared between both.
    const ui::Pixels grey{3, 1, {0xFF000000u, 0xFF606060u, 0xFFC0C0C0u}};
    const ui::Pixels two = ui::Resampled(grey, 2, 1);
    EXPECT_EQ(two.bgra[0], 0xFF202020u);
    EXPECT_EQ(two.bgra[1], 0xFFA0A0A0u);

    // The real close picture at 175 % from the 200 % one: its corners stay transparent, its centre red.
    std::optional<ui::Pixels> close = ui::DecodePng(ReadAsset("close-200.png"));
    ASSERT_TRUE(close);
    const int size = ui::SizeAtDpi(close->width, 200, 168);
    EXPECT_EQ(size, 35);
    const ui::Pixels down = ui::Resampled(*close, size, size);
    EXPECT_EQ(down.bgra[0] >> 24, 0u);
    EXPECT_EQ(down.bgra[static_cast<size_t>(size) * size - 1] >> 24, 0u);
    EXPECT_EQ(down.bgra[static_cast<size_t>(size / 2) * size + size / 2], 0xFFD81E06u);
}

}  // namespace
