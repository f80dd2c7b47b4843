/*
 * Implements the rotation maths: Euler angles to quaternions and back, the quaternion product and
 * rotating a vector. FromEuler combines three single-axis turns and ToEuler solves for the same
 * three, so both must keep the same axis order. The formulas rely on unit quaternions.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// The axis must have unit length. Quaternions store half the angle: 90 degrees about Z gives z = w
// = about 0.707.
Quaternion AxisAngle(float ax, float ay, float az, float degrees) {
    const float half = degrees * kDegToRad * 0.5f;
    const float s = std::sin(half);
    return {ax * s, ay * s, az * s, std::cos(half)};
}

float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    if (d >= 359.9995f)
        d = 0.0f;  // rounding noise just below a full turn reads as 0
    return d;
}

Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

Quaternion Quaternion::FromEuler(Vector3 degrees) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return AxisAngle(0, 1, 0, degrees.y) * AxisAngle(1, 0, 0, degrees.x) * AxisAngle(0, 0, 1, degrees.z);
}

Vector3 Quaternion::ToEuler() const {
    const float m12 = 2.0f * (y * z - w * x);
    // Rounding can push the value slightly past 1, where asin would return NaN.
    const float sinX = std::clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey;
    float ez;
    // asin yields X only within -90..90, so other inputs come back as an equivalent triple: (120,
    // 0, 0) reads as (60, 180, 180). Near the limits Y and Z turn about the same line and cannot
    // be told apart.
    if (std::abs(sinX) < 0.99999f) {
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {  // looking straight up or down: put the whole turn on Y
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0.0f;
    }
    return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

// The order matters: a * b applies b first, then a.
Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::Rotate(Vector3 v) const {
    const Vector3 u{x, y, z};
    // Equals q * v * inverse(q) with fewer multiplications. For 90 degrees about Z and v = (1, 0,
    // 0), t is (0, 1.414, 0) and the sum is (0, 1, 0).
    const Vector3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

}  // namespace engine
