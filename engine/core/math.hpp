#pragma once
// Vector maths shared by the engine and the game. Y is up, +Z forward, +X right. Euler angles are
// degrees applied Z, then X, then Y, so a positive Y angle turns +Z towards +X.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Up() { return {0, 1, 0}; }
inline Vec3 Right() { return {1, 0, 0}; }

Quat EulerToQuat(Vec3 eulerDegrees);
// Angles in [0, 360), the same triple a designer would read back in an inspector.
Vec3 QuatToEuler(Quat q);
// Rotation mapping local +Z onto `forward` with `up` kept as close to local +Y as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Up());
float Angle(Quat a, Quat b);  // degrees between two orientations
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
Vec3 MoveTowards(Vec3 from, Vec3 to, float maxDistance);
float DeltaAngle(float fromDegrees, float toDegrees);  // shortest signed difference
float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
// A direction flattened onto the ground (y = 0) and normalised; a nearly vertical one gives zero
// rather than a noisy direction.
Vec3 GroundDirection(Vec3 axis);
// Normalised linear interpolation along the shorter arc: cheaper than a slerp, and close to it for
// the small steps of a turn made a frame at a time.
Quat Nlerp(Quat from, Quat to, float t);

}  // namespace engine
