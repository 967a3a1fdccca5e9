#include "noise.h"

#include <cmath>

namespace art {

uint32_t Hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

uint32_t Hash2(int x, int y, uint32_t seed) {
  return Hash32(uint32_t(x) * 0x8da6b343U ^ Hash32(uint32_t(y) * 0xd8163841U ^ seed));
}

uint32_t Hash3(int x, int y, int z, uint32_t seed) { return Hash32(uint32_t(z) * 0xcb1ab31fU ^ Hash2(x, y, seed)); }

uint32_t Random::Next() {
  state += 0x9e3779b9U;
  return Hash32(state);
}

namespace {

float Fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

float Grad2(uint32_t h, float x, float y) {
  // Eight directions around the circle.
  static const float kDirs[8][2] = {{1, 0},
                                    {-1, 0},
                                    {0, 1},
                                    {0, -1},
                                    {0.7071f, 0.7071f},
                                    {-0.7071f, 0.7071f},
                                    {0.7071f, -0.7071f},
                                    {-0.7071f, -0.7071f}};
  const float* d = kDirs[h & 7];
  return d[0] * x + d[1] * y;
}

float Grad3(uint32_t h, float x, float y, float z) {
  static const float kDirs[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                     {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};
  const float* d = kDirs[h % 12];
  return d[0] * x + d[1] * y + d[2] * z;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float Noise2(float x, float y, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float dx = x - fx, dy = y - fy;
  float u = Fade(dx), v = Fade(dy);
  float n00 = Grad2(Hash2(ix, iy, seed), dx, dy);
  float n10 = Grad2(Hash2(ix + 1, iy, seed), dx - 1, dy);
  float n01 = Grad2(Hash2(ix, iy + 1, seed), dx, dy - 1);
  float n11 = Grad2(Hash2(ix + 1, iy + 1, seed), dx - 1, dy - 1);
  return Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v) * 1.4f;
}

float Noise3(float x, float y, float z, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  int ix = int(fx), iy = int(fy), iz = int(fz);
  float dx = x - fx, dy = y - fy, dz = z - fz;
  float u = Fade(dx), v = Fade(dy), w = Fade(dz);
  auto g = [&](int ox, int oy, int oz) {
    return Grad3(Hash3(ix + ox, iy + oy, iz + oz, seed), dx - ox, dy - oy, dz - oz);
  };
  float x00 = Lerp(g(0, 0, 0), g(1, 0, 0), u);
  float x10 = Lerp(g(0, 1, 0), g(1, 1, 0), u);
  float x01 = Lerp(g(0, 0, 1), g(1, 0, 1), u);
  float x11 = Lerp(g(0, 1, 1), g(1, 1, 1), u);
  return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

float Fbm2(float x, float y, int octaves, uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise2(x, y, seed + uint32_t(i) * 7919U);
    norm += amp;
    amp *= gain;
    // Rotate a little between octaves so that the grid does not show.
    float nx = 1.6f * x - 1.2f * y, ny = 1.2f * x + 1.6f * y;
    x = nx + 17.3f;
    y = ny - 9.1f;
  }
  return sum / norm;
}

float Fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise3(x, y, z, seed + uint32_t(i) * 7919U);
    norm += amp;
    amp *= gain;
    x = x * 2.03f + 5.1f;
    y = y * 2.01f - 3.7f;
    z = z * 1.99f + 1.3f;
  }
  return sum / norm;
}

float Ridged2(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, weight = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    float n = 1.f - std::fabs(Noise2(x, y, seed + uint32_t(i) * 131U));
    n *= n * weight;
    weight = std::fmin(1.f, n * 2.f);
    sum += n * amp;
    norm += amp;
    amp *= 0.5f;
    float nx = 1.6f * x - 1.2f * y, ny = 1.2f * x + 1.6f * y;
    x = nx + 3.3f;
    y = ny + 7.7f;
  }
  return sum / norm;
}

float SmoothStep(float edge0, float edge1, float x) {
  float t = (x - edge0) / (edge1 - edge0);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3.f - 2.f * t);
}

}  // namespace art
