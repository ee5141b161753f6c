/*
 * Plain value arithmetic on points, rectangles and colours, with no shared state. Coordinates are
 * floats, while colours are kept as bytes and rounded to the nearest step whenever they are
 * computed from fractions or products. The defaulted comparisons are exact, which Graphics relies
 * on when it compares the recorded draws of two frames.
 */
#pragma once
// Small value types shared by drawing, widgets and input. Free of SDL.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    // t is not clamped: from 10 to 20, 1.5 gives 25.
    return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Axis-aligned rectangle, y down.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // Right and bottom edges are outside, so a point on the border of two adjoining rectangles
    // belongs to just one, and an empty rectangle contains nothing.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Straight (not premultiplied) 8-bit RGBA.
struct Color {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    // From 0..1 components, clamped.
    static Color fromFloat(float r, float g, float b, float a = 1.0f) {
        auto c = [](float v) {
            // Clamping first keeps the rounded value within a byte; 0.5 becomes 128.
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        return {c(r), c(g), c(b), c(a)};
    }
    static constexpr Color rgba(std::uint32_t v) {
        // Red is the top byte: 0xFF800040 gives 255, 128, 0 and alpha 64.
        return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    }
    // Component-wise product, as a tint applies to a picture.
    friend Color operator*(Color a, Color b) {
        // Adding 127 rounds to nearest: 128 * 127 gives 64, not 63. A factor of 255 changes
        // nothing.
        auto m = [](int x, int y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
        return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
    }
    Color withAlpha(float alpha) const {
        Color c = *this;
        // Scales the present alpha instead of replacing it: 128 at 0.5 becomes 64.
        c.a = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * a));
        return c;
    }
    friend bool operator==(Color, Color) = default;
};

}  // namespace engine
