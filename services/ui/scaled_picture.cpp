/*
 * Gives a form picture at a window's DPI. The picture is taken from the nearest drawn scale at or
 * above it, then area-averaged to the exact size. ChoosePicture picks the scale, ResourceAtScale
 * names its resource, and PictureForDpi loads it, falling back to the 100 % resource. Unless the
 * scale matches exactly, Resampled then shrinks or grows it to the size that SizeAtDpi gives, with
 * colours weighted by alpha.
 */
#include "services/ui/scaled_picture.h"
#include "services/ui/layout.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace ui {

static constexpr std::array<int, 4> kDrawnPercents = {100, 125, 150, 200};

// Picks the smallest drawn percent at or above the DPI's. For example, 120 DPI gives 12000; 100 *
// 96 = 9600 is too small, and 125 * 96 = 12000 gives {125, exact}. 168 DPI gives {200, not exact},
// and anything above 192 DPI is grown from 200.
PictureChoice ChoosePicture(UINT dpi) {
    // dpi / 96 against percent / 100, in whole numbers.
    const long wanted = static_cast<long>(dpi) * 100;
    for (int percent : kDrawnPercents)
        if (percent * static_cast<long>(kFormDpi) >= wanted)
            return {percent, percent * static_cast<long>(kFormDpi) == wanted};
    return {kDrawnPercents.back(), false};
}

std::wstring ResourceAtScale(const wchar_t* resource, int percent) {
    // For example, scale 150 of "name" is "name_150"; scale 100 uses the plain name.
    return percent == 100 ? std::wstring(resource) : std::wstring(resource) + L"_" + std::to_wstring(percent);
}

int SizeAtDpi(int drawn, int percent, UINT dpi) {
    // Drawn at 100 % or more, the size at 100 % is the one whole number that rounds to the drawn one.
    const int atForm = static_cast<int>(std::lround(drawn * 100.0 / percent));
    return std::max(1, Scaled(atForm, dpi));
}

namespace {

// The source pixels (first, and the share of each) that one new pixel covers.
struct Span {
    int first = 0;
    std::vector<double> shares;
};

// Each of the `to` new pixels covers step = from / to source pixels; each share is an overlap
// divided by step, so a span's shares sum to 1. For example, from 3 to 2 the step is 1.5. Pixel 0
// covers [0, 1.5) with shares 0.667 and 0.333, and pixel 1 covers [1.5, 3) from source 1 with
// 0.333 and 0.667.
std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int d = 0; d < to; ++d) {
        const double begin = d * step, end = (d + 1) * step;
        Span& span = spans[static_cast<size_t>(d)];
        span.first = static_cast<int>(begin);
        // The s < from test keeps rounding in the last span from reading past the source.
        for (int s = span.first; s < from && s < end; ++s)
            span.shares.push_back((std::min<double>(s + 1, end) - std::max<double>(s, begin)) / step);
    }
    return spans;
}

// Four channels a pixel, colours multiplied by alpha.
using Plane = std::vector<std::array<double, 4>>;

std::array<double, 4> Weighted(uint32_t bgra) {
    // Colours are multiplied by alpha so that the colours of transparent pixels do not bleed into
    // the edges of opaque ones.
    const double alpha = (bgra >> 24) / 255.0;
    return {(bgra & 0xFF) * alpha, ((bgra >> 8) & 0xFF) * alpha, ((bgra >> 16) & 0xFF) * alpha, alpha * 255};
}

uint32_t Straight(const std::array<double, 4>& p) {
    const auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    const uint32_t alpha = byte(p[3]);
    // A pixel that comes out fully transparent is all zero bytes.
    if (alpha == 0) return 0;
    // Dividing by the summed alpha turns the colours back into straight alpha.
    const double unweight = 255.0 / p[3];
    return alpha << 24 | byte(p[2] * unweight) << 16 | byte(p[1] * unweight) << 8 | byte(p[0] * unweight);
}

}  // namespace

Pixels Resampled(const Pixels& source, int width, int height) {
    Pixels out;
    // Any zero or negative size, of the source or the target, gives empty Pixels.
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return out;
    const std::vector<Span> columns = Spans(source.width, width), rows = Spans(source.height, height);
    // Across first, then down.
    Plane across(static_cast<size_t>(width) * source.height);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < width; ++x) {
            const Span& span = columns[static_cast<size_t>(x)];
            std::array<double, 4> sum{};
            for (size_t i = 0; i < span.shares.size(); ++i) {
                const auto p = Weighted(source.bgra[static_cast<size_t>(y) * source.width + span.first + i]);
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * span.shares[i];
            }
            across[static_cast<size_t>(y) * width + x] = sum;
        }
    out.width = width;
    out.height = height;
    out.bgra.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const Span& span = rows[static_cast<size_t>(y)];
        for (int x = 0; x < width; ++x) {
            std::array<double, 4> sum{};
            for (size_t i = 0; i < span.shares.size(); ++i) {
                const auto& p = across[(span.first + i) * width + x];
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * span.shares[i];
            }
            out.bgra[static_cast<size_t>(y) * width + x] = Straight(sum);
        }
    }
    return out;
}

std::optional<Pixels> PictureForDpi(const wchar_t* resource, UINT dpi) {
    PictureChoice choice = ChoosePicture(dpi);
    std::string_view png = PngResource(ResourceAtScale(resource, choice.percent).c_str());
    if (png.empty() && choice.percent != 100) {  // only the 100 % one built in
        // At 100 % the match is exact only when the DPI is 96.
        choice = {100, dpi == kFormDpi};
        png = PngResource(resource);
    }
    std::optional<Pixels> drawn = DecodePng(png);
    // An exact match is returned as decoded, with no resampling.
    if (!drawn || choice.exact) return drawn;
    return Resampled(*drawn, SizeAtDpi(drawn->width, choice.percent, dpi),
                     SizeAtDpi(drawn->height, choice.percent, dpi));
}

}  // namespace ui
