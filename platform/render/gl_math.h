// Matrices for the renderer. The engine is left-handed (forward +z); GL is
// right-handed (forward -z). Only this layer converts, by mirroring z:
// position (x, y, -z), rotation (-x, -y, z, w), triangle winding flipped.
#pragma once

#include <cmath>

#include "platform/core/math.h"

namespace cy::gl {

// Mirroring twice restores the input, so the same two functions also convert from GL space back to
// engine space.
inline Vec3 toGL(Vec3 v) { return {v.x, v.y, -v.z}; }
inline Quat toGL(Quat q) { return {-q.x, -q.y, q.z, q.w}; }

// Column-major 4x4, as GL reads it.
struct Mat4 {
    // Starts as identity; the builders below rely on this and write just the entries that differ.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Row first, then column, the reverse of the storage order: at(1, 2) is m[9].
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    // Expects a unit quaternion; any other length skews the result. A quarter turn about z, (0, 0,
    // 0.7071, 0.7071), gives at(1, 0) = 1 and at(0, 1) = -1, so x turns to y.
    static Mat4 rotation(Quat q) {
        Mat4 r;
        float x = q.x, y = q.y, z = q.z, w = q.w;
        r.at(0, 0) = 1 - 2 * (y * y + z * z);
        r.at(0, 1) = 2 * (x * y - z * w);
        r.at(0, 2) = 2 * (x * z + y * w);
        r.at(1, 0) = 2 * (x * y + z * w);
        r.at(1, 1) = 1 - 2 * (x * x + z * z);
        r.at(1, 2) = 2 * (y * z - x * w);
        r.at(2, 0) = 2 * (x * z - y * w);
        r.at(2, 1) = 2 * (y * z + x * w);
        r.at(2, 2) = 1 - 2 * (x * x + y * y);
        return r;
    }
    // Translation * rotation * scale.
    static Mat4 trs(Vec3 t, Quat q, Vec3 s) {
        Mat4 r = rotation(q);
        // Scaling whole columns makes the scale act before the rotation, along the model's own
        // axes.
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) r.at(row, c) *= s[c];
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    // fovYDeg is the full vertical angle, and nearZ and farZ are positive, unequal distances along
    // -z. With near 1 and far 3 the z entries are -2 and -3: z = -1 gives (2 - 3) / 1 = -1 and z =
    // -3 gives (6 - 3) / 3 = 1.
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
        Mat4 r;
        float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
        r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
        // Puts -z into w, so the later divide shrinks things with distance; the identity's 1 in
        // the corner has to go.
        r.at(3, 2) = -1;
        r.at(3, 3) = 0;
        return r;
    }
    // n and f are distances along -z as well: z = -n lands on -1 and z = -f on 1. Opposite bounds
    // must differ, or the divisions fail.
    static Mat4 ortho(float l, float r_, float b, float t, float n, float f) {
        Mat4 r;
        r.at(0, 0) = 2 / (r_ - l);
        r.at(1, 1) = 2 / (t - b);
        r.at(2, 2) = -2 / (f - n);
        r.at(0, 3) = -(r_ + l) / (r_ - l);
        r.at(1, 3) = -(t + b) / (t - b);
        r.at(2, 3) = -(f + n) / (f - n);
        return r;
    }
    // View matrix of an eye at `eye` looking along `dir` (GL space).
    static Mat4 lookAlong(Vec3 eye, Vec3 dir, Vec3 up) {
        Vec3 f = dir.normalized();
        Vec3 s = cross(f, up).normalized();
        // Looking straight along `up` leaves no sideways direction, so the x axis stands in for
        // it.
        if (s.sqrMagnitude() < 1e-6f) s = cross(f, Vec3{1, 0, 0}).normalized();
        Vec3 u = cross(s, f);
        Mat4 r;
        r.at(0, 0) = s.x; r.at(0, 1) = s.y; r.at(0, 2) = s.z;
        r.at(1, 0) = u.x; r.at(1, 1) = u.y; r.at(1, 2) = u.z;
        r.at(2, 0) = -f.x; r.at(2, 1) = -f.y; r.at(2, 2) = -f.z;
        // Projects the eye onto the three axes, negated, so that the eye itself maps to the
        // origin.
        r.at(0, 3) = -dot(s, eye);
        r.at(1, 3) = -dot(u, eye);
        r.at(2, 3) = dot(f, eye);
        return r;
    }

    Vec3 transformPoint(Vec3 p) const {
        float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
        float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
        float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
        float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        // The divide matters for projections; w = 0 has no finite point, so the undivided values
        // are returned.
        return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
    }
    // Leaves out the translation and does not renormalise, so a scaled matrix changes the length.
    Vec3 transformDir(Vec3 d) const {
        return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
                at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
    }
    Vec3 origin() const { return {at(0, 3), at(1, 3), at(2, 3)}; }
};

// The product applies b first, then a, to a column vector.
inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

// Inverse of a general 4x4 (identity when singular).
Mat4 inverse(const Mat4& a);
// Upper 3x3 inverse-transpose, for normals (column-major 3x3).
void normalMatrix(const Mat4& model, float out[9]);

}  // namespace cy::gl
