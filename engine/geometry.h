// Points, sizes, rectangles, colours and the 2D affine transform every node uses.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Equality compares the floats exactly, with no tolerance, so results of different arithmetic may
// differ by rounding, and a vector holding NaN is unequal even to itself.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float distance(const Vec2& o) const { return std::hypot(x - o.x, y - o.y); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// The far edges are derived from origin and size, so moving the origin moves the whole rectangle.
// Sizes are expected to be zero or more: with a negative width getMaxX is below getMinX and
// containsPoint matches nothing.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2; }
    // Edges count as inside; a NaN point is never inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Tests for a gap on either axis and negates it, so rectangles that merely touch do intersect:
    // x from 0 to 10 and x from 10 to 15 leave no gap because 10 < 10 is false.
    bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE;
    static const Color3B BLACK;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Defined after the struct because a constexpr member needs its complete type, and inline so that
// every file including this header shares one definition.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `inner`
    AffineTransform concat(const AffineTransform& inner) const {
        // Order matters. With this moving x by 10 and inner doubling, (1, 1) becomes (2, 2) and
        // then (12, 2); the other way round it would become (22, 2).
        AffineTransform r;
        r.a = a * inner.a + c * inner.b;
        r.b = b * inner.a + d * inner.b;
        r.c = a * inner.c + c * inner.d;
        r.d = b * inner.c + d * inner.d;
        r.tx = a * inner.tx + c * inner.ty + tx;
        r.ty = b * inner.tx + d * inner.ty + ty;
        return r;
    }
    // A singular matrix has no inverse: the result maps every point to NaN, so no hit test passes.
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // Only an exact zero counts as singular, so a very small scale is still inverted. The
        // finite check also catches NaN entries and a determinant that overflowed.
        if (det == 0 || !std::isfinite(det)) {
            float n = std::nanf("");
            return {n, n, n, n, n, n};
        }
        AffineTransform r;
        r.a = d / det;
        r.b = -b / det;
        r.c = -c / det;
        r.d = a / det;
        // The offset is the inverted linear part applied to the negated translation. For a = d = 2
        // and tx = 10, det is 4, a becomes 0.5 and tx becomes -20 / 4 = -5, so x = 12 maps back to
        // 1.
        r.tx = (c * ty - d * tx) / det;
        r.ty = (b * tx - a * ty) / det;
        return r;
    }
};

// Gives the upright box around the transformed corners. All four are needed, since a rotation can
// make any of them the extreme one: a quarter turn (a = 0, b = 1, c = -1, d = 0) takes the
// rectangle (0, 0, 4, 2) to (-2, 0, 2, 4). For other angles the box is larger than the turned
// shape.
inline Rect applyToRect(const Rect& rect, const AffineTransform& t) {
    Vec2 p[4] = {
        t.apply({rect.getMinX(), rect.getMinY()}), t.apply({rect.getMaxX(), rect.getMinY()}),
        t.apply({rect.getMinX(), rect.getMaxY()}), t.apply({rect.getMaxX(), rect.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        // fmin and fmax skip a NaN when the other value is a number. With the all-NaN inverse of a
        // singular matrix every corner is NaN, so the box stays NaN and contains no point.
        minX = std::fmin(minX, q.x);
        maxX = std::fmax(maxX, q.x);
        minY = std::fmin(minY, q.y);
        maxY = std::fmax(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
