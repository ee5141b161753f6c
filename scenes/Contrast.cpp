#include "scenes/Contrast.h"

#include <cmath>

using engine::Color;

namespace contrast {
namespace {

float linear(std::uint8_t v) {
    const float s = v / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}

// `c` mixed with `towards` by t (0..1), opaque.
Color mix(Color c, Color towards, float t) {
    auto m = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
    };
    return {m(c.r, towards.r), m(c.g, towards.g), m(c.b, towards.b), 255};
}

// Moves `moving` towards black or white, away from `fixed`, until the pair
// reads at `minimum` (and so does `moving` times `shade`); the extreme when
// even that is not enough.
Color away(Color moving, Color fixed, float minimum, Color shade = {255, 255, 255, 255}) {
    moving.a = 255;
    auto reads = [&](Color c) {
        return ratio(c, fixed) >= minimum && ratio(c * shade, fixed) >= minimum;
    };
    if (reads(moving)) return moving;
    const Color target =
        luminance(moving) < luminance(fixed) ? Color{0, 0, 0, 255} : Color{255, 255, 255, 255};
    constexpr int kSteps = 200;
    for (int i = 1; i <= kSteps; ++i) {
        const Color c = mix(moving, target, static_cast<float>(i) / kSteps);
        if (reads(c)) return c;
    }
    return target;
}

}  // namespace

float luminance(Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float ratio(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return la > lb ? (la + 0.05f) / (lb + 0.05f) : (lb + 0.05f) / (la + 0.05f);
}

Color faceFor(Color face, Color text, float minimum, bool shaded) {
    // A face as light as the text goes dark: light captions are the common case.
    if (luminance(face) == luminance(text)) face = mix(face, Color{0, 0, 0, 255}, 0.01f);
    return away(face, text, minimum, shaded ? kShadedBottom : Color{255, 255, 255, 255});
}

Color standOut(Color face, Color background, Color text, float apart, float minimum) {
    face.a = 255;
    constexpr int kSteps = 100;
    for (int i = 0; i <= kSteps; ++i) {
        const Color c = mix(face, text, static_cast<float>(i) / kSteps);
        if (ratio(c, text) < minimum || ratio(c * kShadedBottom, text) < minimum) break;
        if (ratio(c, background) >= apart) return c;
    }
    return face;
}

Color textOn(Color text, Color background, float minimum) {
    return away(text, background, minimum);
}

}  // namespace contrast
