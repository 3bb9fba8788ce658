/*
 * Builds, converts and blends rotations as quaternions, with the scalar, vector and colour helpers
 * around them. A look direction becomes three axes in a matrix, which fromMatrix turns into a
 * quaternion; eulerAngles goes the other way through toMatrix. Results are normalised along the
 * way, and a zero axis or direction gives the identity instead of a division by zero.
 */
#include "platform/core/math.h"

#include <algorithm>

namespace cy {

float angleBetween(Vec3 a, Vec3 b) {
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    return std::acos(clamp(dot(a, b) / d, -1, 1)) * kRad2Deg;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n.sqrMagnitude() == 0) return identity();
    // A quaternion holds half the angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

Quat Quat::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f || !std::isfinite(m)) return identity();
    return {x / m, y / m, z / m, w / m};
}

namespace {

// Rotation matrix (row-major) of a unit quaternion.
void toMatrix(Quat q, float m[3][3]) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m[0][0] = 1 - 2 * (yy + zz); m[0][1] = 2 * (xy - wz);     m[0][2] = 2 * (xz + wy);
    m[1][0] = 2 * (xy + wz);     m[1][1] = 1 - 2 * (xx + zz); m[1][2] = 2 * (yz - wx);
    m[2][0] = 2 * (xz - wy);     m[2][1] = 2 * (yz + wx);     m[2][2] = 1 - 2 * (xx + yy);
}

Quat fromMatrix(const float m[3][3]) {
    float tr = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    // Each branch solves first for a component that is well away from zero, since s is four times
    // it and divides the rest. A half turn about y has the diagonal (-1, 1, -1) and trace -1, so
    // the third branch runs with s = 4 and y = 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
    }
    return q.normalized();
}

float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod rounding can land on 360 exactly
    return r;
}

}  // namespace

Vec3 Quat::eulerAngles() const {
    float m[3][3];
    toMatrix(normalized(), m);
    // R = Ry * Rx * Rz: m12 = -sin x, m02/m22 give y, m10/m11 give z.
    float sx = clamp(-m[1][2], -1, 1);
    float ex = std::asin(sx);
    float ey, ez;
    // Both atan2 pairs share the factor cos x, which cancels until x nears 90 degrees and the
    // pairs shrink to nothing.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m[0][2], m[2][2]);
        ez = std::atan2(m[1][0], m[1][1]);
    } else {  // gimbal lock: fold z into y
        ey = std::atan2(-m[2][0], m[0][0]);
        ez = 0;
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vec3 r = cross(up, f);
    if (r.sqrMagnitude() < 1e-10f) {  // up parallel to forward: pick any perpendicular
        r = cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::right(), f);
    }
    r = r.normalized();
    Vec3 u = cross(f, r);
    // The columns are the images of right, up and forward.
    float m[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
    return fromMatrix(m);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = dot(a, b);
    if (d > 0.999999f) return identity();
    // Opposite directions have no cross product to turn about, so any perpendicular axis serves;
    // the second try covers a lying along x.
    if (d < -0.999999f) {
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180, axis);
    }
    Vec3 c = cross(a, b);
    // The sine and 1 + cosine of the full angle, normalised, are the sine and cosine of half of
    // it, so no trigonometry is needed.
    return Quat{c.x, c.y, c.z, 1 + d}.normalized();
}

float angleBetween(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    // Angles under about 0.16 degrees read as 0.
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float d = dot(a, b);
    // Flipping b's sign keeps its rotation but takes the shorter way round.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // Nearly equal rotations would divide by a sine close to 0 below.
    if (d > 0.9995f) return lerp(a, b, t);
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quat lerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .normalized();
}

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0, 1); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

float moveToward(float a, float b, float d) {
    // Lands on b instead of overshooting: from 3 towards 10 by 5 gives 8, then 10.
    if (std::fabs(b - a) <= d) return b;
    return a + signOf(b - a) * d;
}

float repeat(float t, float length) {
    // floor makes negatives wrap upwards: repeat(-30, 360) is 330. The clamp catches rounding at
    // either end.
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, so the short way is -20; exactly 180 stays
    // positive.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float signOf(float v) { return v >= 0 ? 1.0f : -1.0f; }

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

Vec3 moveToward(Vec3 a, Vec3 b, float maxDistance) {
    Vec3 d = b - a;
    float m = d.magnitude();
    // The zero test matters for a negative maxDistance, which would otherwise reach the division.
    if (m <= maxDistance || m == 0) return b;
    return a + d * (maxDistance / m);
}

Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace cy
