// Colour and image types shared by the renderers, the quantiser and the
// GIF writer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// A display colour, each channel 0..1 (gamma-encoded, as on screen).
struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(float s, Rgb a) { return a * s; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline Rgb Clamp01(Rgb c) { return {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f)}; }
inline float Luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
// Colour from 8-bit components, for readable colour tables.
inline Rgb Rgb255(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f}; }

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  RgbImage() = default;
  RgbImage(int w, int h, Rgb fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Rgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Rgb& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb8&) const = default;
};

// The VGA DAC keeps 6 bits per channel; palettes are stored so that the
// loader's shift right by 2 gives exactly the intended level.
inline uint8_t Expand6(int level6) { return uint8_t((level6 << 2) | (level6 >> 4)); }
inline Rgb8 Rgb8From6(int r6, int g6, int b6) { return {Expand6(r6), Expand6(g6), Expand6(b6)}; }
inline int To6(float v) { return std::clamp(int(v * 63.f + 0.5f), 0, 63); }
inline Rgb8 Snap6(Rgb c) { return Rgb8From6(To6(c.r), To6(c.g), To6(c.b)); }
inline Rgb ToRgb(Rgb8 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f}; }

using Palette = std::array<Rgb8, 256>;

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row from the top-left
  Palette palette{};

  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Colours of an indexed image as the screen shows them.
RgbImage ToRgbImage(const IndexedImage& image);

// Writes an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image);

}  // namespace art
