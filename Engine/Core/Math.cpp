/*
 * Composes, applies and inverts transforms that act on column vectors, so in a product the right
 * operand takes effect first. TRS builds matrices whose bottom row is 0, 0, 0, 1, and multiplying
 * such matrices keeps that row. MultiplyPoint and Inverse depend on it, as neither reads the
 * bottom row.
 */
#include "Engine/Core/Math.h"

namespace zuv {

Mat4 Mat4::TRS(Vec3 t, Vec3 e, Vec3 s) {
    const float cx = std::cos(e.x * kDeg2Rad), sx = std::sin(e.x * kDeg2Rad);
    const float cy = std::cos(e.y * kDeg2Rad), sy = std::sin(e.y * kDeg2Rad);
    const float cz = std::cos(e.z * kDeg2Rad), sz = std::sin(e.z * kDeg2Rad);
    // R = Ry * Rx * Rz
    float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    Mat4 out;
    const float sc[3] = {s.x, s.y, s.z};
    // Scaling the columns equals R * S, so scale acts along the object's own axes before rotation.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out.at(row, col) = r[row][col] * sc[col];
    out.at(0, 3) = t.x;
    out.at(1, 3) = t.y;
    out.at(2, 3) = t.z;
    return out;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 out;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += at(row, k) * o.at(k, col);
            out.at(row, col) = v;
        }
    return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::Inverse() const {
    // Affine inverse: invert the 3x3 part, then the translation.
    const float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    const float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    const float g = at(2, 0), h = at(2, 1), i = at(2, 2);
    // First-row cofactors, with B carrying its minus sign; they give the determinant and also the
    // first column of the inverse.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Mat4 out;
    // For a TRS matrix the determinant is the product of the three scales, so a tiny uniform scale
    // such as 0.00001 (about 1e-15) also ends up here.
    if (std::fabs(det) < 1e-12f) {
        // A collapsed axis (scale 0): no inverse; map everything to the origin of the frame.
        for (float& v : out.m) v = 0;
        out.at(3, 3) = 1;
        return out;
    }
    const float inv = 1.0f / det;
    out.at(0, 0) = A * inv;
    out.at(0, 1) = -(b * i - c * h) * inv;
    out.at(0, 2) = (b * f - c * e) * inv;
    out.at(1, 0) = B * inv;
    out.at(1, 1) = (a * i - c * g) * inv;
    out.at(1, 2) = -(a * f - c * d) * inv;
    out.at(2, 0) = C * inv;
    out.at(2, 1) = -(a * h - b * g) * inv;
    out.at(2, 2) = (a * e - b * d) * inv;
    // The inverse translation is the old one passed through the inverted 3x3 part and negated.
    // With scale 2 and translation 5 on x, it is -(5 * 0.5) = -2.5, so 7 maps back to 7 * 0.5 -
    // 2.5 = 1. The translation column of out is still zero here, and MultiplyVector ignores it
    // anyway.
    const Vec3 t{at(0, 3), at(1, 3), at(2, 3)};
    const Vec3 it = out.MultiplyVector(t);
    out.at(0, 3) = -it.x;
    out.at(1, 3) = -it.y;
    out.at(2, 3) = -it.z;
    return out;
}

}  // namespace zuv
