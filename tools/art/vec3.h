// Three-component vectors for the ray tracers.
#pragma once

#include <cmath>

namespace art {

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalize(V3 a) { return a * (1.f / Length(a)); }
inline V3 Reflect(V3 d, V3 n) { return d - n * (2.f * Dot(d, n)); }

// A pinhole camera: rays through the image plane for a pixel position.
struct Camera {
  V3 position, forward, right, up;
  float tanHalfHeight;  // tangent of half the vertical field of view
  float aspect;

  static Camera LookAt(V3 position, V3 target, float verticalFovDegrees, float aspect) {
    Camera c;
    c.position = position;
    c.forward = Normalize(target - position);
    c.right = Normalize(Cross(V3{0, 1, 0}, c.forward));
    c.up = Cross(c.forward, c.right);
    c.tanHalfHeight = std::tan(verticalFovDegrees * 3.14159265f / 360.f);
    c.aspect = aspect;
    return c;
  }
  // u, v from -1 to 1, v pointing down the screen.
  V3 Ray(float u, float v) const {
    return Normalize(forward + right * (u * tanHalfHeight * aspect) - up * (v * tanHalfHeight));
  }
};

}  // namespace art
