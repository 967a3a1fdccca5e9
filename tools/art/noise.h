// Deterministic randomness for the procedural pictures: integer hashing,
// a small generator and smooth gradient noise with fractal sums. Nothing
// here depends on the standard library's distributions, whose output is
// not fixed across implementations.
#pragma once

#include <cstdint>

namespace art {

uint32_t Hash32(uint32_t x);
uint32_t Hash2(int x, int y, uint32_t seed);
uint32_t Hash3(int x, int y, int z, uint32_t seed);
// Uniform 0..1 from a hash.
inline float HashUnit(uint32_t h) { return float(h >> 8) * (1.f / 16777216.f); }

// A small generator (SplitMix32-style) with fixed output for a seed.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed) {}
  uint32_t Next();
  float Unit() { return HashUnit(Next()); }  // 0..1
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
};

// Gradient noise, about -1..1.
float Noise2(float x, float y, uint32_t seed);
float Noise3(float x, float y, float z, uint32_t seed);
// Fractal sum of octaves, each at twice the frequency and `gain` the weight.
float Fbm2(float x, float y, int octaves, uint32_t seed, float gain = 0.5f);
float Fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain = 0.5f);
// Ridged fractal sum (sharp crests), about 0..1.
float Ridged2(float x, float y, int octaves, uint32_t seed);

float SmoothStep(float edge0, float edge1, float x);

}  // namespace art
