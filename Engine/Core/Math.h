/*
 * Supplies the arithmetic that placement and colouring are built on, all in single-precision
 * floats. Defaults are meaningful: vectors start at zero, a colour at opaque white and a matrix at
 * identity. A Vec2 turns into a Vec3 implicitly with z 0, while going back takes an explicit xy().
 * The matrix takes these vectors as points or directions, and its larger operations are defined
 * out of line.
 */
#pragma once
// Small value types for positions, rotations and colours, and the 4x4 matrices
// that compose transforms.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zuv {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor must not be zero; nothing here checks it.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Compares components exactly, with no tolerance, so values reached by different calculations
    // may differ in the last bit; Mathf::Approximately allows for that on single floats.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Deliberately not explicit: 2D values can be passed wherever a Vec3 is expected, as in
    // Distance.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
};

inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    // Transparent black, unlike a default-constructed Color, which is opaque white.
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    /// 0xRRGGBB or 0xRRGGBBAA (when hasAlpha).
    static constexpr Color Hex(uint32_t v, bool hasAlpha = false) {
        // Red sits in the top byte only when alpha is present: 0xFF800040 gives r 1, g 0.502, b 0,
        // a 0.251. The flag has to be passed, since the number alone cannot show which layout it
        // uses.
        if (hasAlpha)
            return {((v >> 24) & 255) / 255.f, ((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f};
        // Bits above the lowest 24 are ignored and alpha is 1: 0xFF8000 gives r 1, g 0.502, b 0.
        return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1};
    }
};

namespace Mathf {
// Requires lo <= hi, as std::clamp is undefined otherwise.
inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// t is not limited to 0..1, so values outside it extrapolate: Lerp(10, 20, 1.5f) gives 25. The
// vector and colour overloads behave the same way.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
// The tolerance is absolute. Near 1000, neighbouring floats are about 6e-5 apart, so the default
// eps accepts only equal values there; pass a larger one for big numbers.
inline bool Approximately(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }
}  // namespace Mathf

/// Column-major 4x4 matrix; enough for translate-rotate-scale chains and their inverse.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The column picks the group of four, so translation, in column 3, lies in m[12], m[13] and
    // m[14].
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 Identity() { return {}; }
    /// Translation, then rotation (Euler degrees applied Z, then X, then Y), then scale.
    static Mat4 TRS(Vec3 t, Vec3 eulerDeg, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    // Treats p as having w = 1, so translation applies, and does no perspective divide.
    Vec3 MultiplyPoint(Vec3 p) const;
    // Leaves translation out, for directions and offsets; scale still changes the length.
    Vec3 MultiplyVector(Vec3 v) const;
    // Valid for affine matrices only. When the 3x3 part cannot be inverted, the result sends every
    // point to zero instead of failing.
    Mat4 Inverse() const;
};

}  // namespace zuv
