// Plain value types of the scene: points, rectangles, colours, and the
// translate-and-scale transform of a node. World units are design units
// (720x1280), origin at the bottom left, y up.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator*(Vector2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr bool operator==(const Vector2&) const = default;

    // t is not clamped: from 0 to 10, t = 1.5 gives 15.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};

// Position is the corner with the smallest coordinates, so with y up it is the bottom left. The
// tests below assume that width and height are not negative.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // The left and bottom edges belong to the rectangle, the right and top ones do not, so a point
    // on the border of two adjoining rectangles hits just one. With x = 0 and width = 10, 0 is
    // inside and 10 is outside.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    // Rectangles that only share an edge do not overlap: 0..10 and 10..20 fail the strict
    // comparison.
    constexpr bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // Rectangles that do not meet give a size of zero, not a negative one: 0..10 and 20..30 give x
    // = 20, width = max(0, 10 - 20) = 0. Test the size, not the position, for an empty result.
    constexpr Rect Intersect(const Rect& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    constexpr bool operator==(const Rect&) const = default;
};

// A rectangle of whole pixels (screen or image space).
struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const RectInt&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr bool operator==(const Color&) const = default;
    // Channel by channel, alpha included; white leaves the other colour unchanged.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }

    // "#rgb", "#rrggbb" or "#rrggbbaa" (the "#" is optional); nothing otherwise.
    static std::optional<Color> Parse(std::string_view text);
    // "#rrggbbaa".
    std::string ToHex() const;
    uint8_t R8() const { return Channel(r); }
    uint8_t G8() const { return Channel(g); }
    uint8_t B8() const { return Channel(b); }
    uint8_t A8() const { return Channel(a); }

private:
    // Clamping comes first because a value above 255 would not fit the byte. Rounds to nearest:
    // 0.5 * 255 = 127.5 becomes 128, and 1.2 becomes 255.
    static uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
};

// Maps a node's local space to world space: world = offset + scale * local.
struct Transform2D {
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};

    constexpr Vector2 Apply(Vector2 p) const { return offset + scale * p; }
    // An axis scaled to zero has no inverse and yields 0 instead of dividing by zero. With offset
    // 10 and scale 2, world 16 gives (16 - 10) / 2 = 3.
    constexpr Vector2 Inverse(Vector2 p) const {
        return {scale.x != 0 ? (p.x - offset.x) / scale.x : 0, scale.y != 0 ? (p.y - offset.y) / scale.y : 0};
    }
    // A negative scale swaps the corners, so the smaller one becomes the position and the size
    // stays positive: x 0..10 with offset 5 and scale -1 maps to 5 and -5, giving x = -5, width =
    // 10.
    constexpr Rect Apply(const Rect& r) const {
        const Vector2 a = Apply(r.min()), b = Apply(r.max());
        return {std::min(a.x, b.x), std::min(a.y, b.y), a.x < b.x ? b.x - a.x : a.x - b.x,
                a.y < b.y ? b.y - a.y : a.y - b.y};
    }
};

} // namespace Platform
