#pragma once
// Text contrast as the accessibility guidelines measure it (relative
// luminance of sRGB colours), and the small colour shifts that bring a
// theme's colours up to a readable ratio without leaving the theme's hue.
#include "engine/render/Geometry.h"

namespace contrast {

// The ratio the guidelines ask of normal-size text (level AA).
inline constexpr float kReadable = 4.5f;

// 0 for black, 1 for white; alpha is ignored.
float luminance(engine::Color c);
// From 1 (the same luminance) to 21 (black on white), either order.
float ratio(engine::Color a, engine::Color b);

// The darkest part of a shaded panel: its colour multiplied by this.
inline constexpr engine::Color kShadedBottom{214, 214, 214, 255};

// `face` itself when `text` reads on it at `minimum`, over all of a shaded
// face; otherwise `face` moved step by step towards black (for a light text)
// or white (for a dark one) until it does. Opaque.
engine::Color faceFor(engine::Color face, engine::Color text, float minimum = kReadable,
                      bool shaded = true);
// `face` stepped towards `text` until it stands apart from the `background`
// it is drawn on by `apart` (a button that melts into its dialog does not
// read as one), as long as `text` still reads on it; `face` when no step
// does both.
engine::Color standOut(engine::Color face, engine::Color background, engine::Color text,
                       float apart = 1.5f, float minimum = kReadable);
// The same, moving the text colour away from a fixed background.
engine::Color textOn(engine::Color text, engine::Color background, float minimum = kReadable);

}  // namespace contrast
