// Deep space: a ringed gas giant and its moon before an emission nebula
// and a dense star field, lit by a sun just off the top right corner.
#include <algorithm>
#include <cmath>

#include "draw.h"
#include "noise.h"
#include "pictures.h"
#include "vec3.h"

namespace art {

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Screen space: x right, y down, z towards the viewer.
const V3 kLight = Normalize(V3{0.78f, -0.42f, 0.46f});

struct Planet {
  float cx = 232, cy = 318, radius = 142;
  V3 axis = Normalize(V3{0.34f, -0.88f, 0.33f});  // spin axis, rings lie across it
  float ringInner = 1.32f, ringOuter = 2.25f;
};
const Planet kPlanet;

// The nebula as a 1997 ray tracer made one: a turbulence texture (a few
// octaves of noise, no warping) through a colour map of five hard entries,
// blended linearly between them, brightest along a band from the upper left.
Rgb ColourMap(float t) {
  static const float kAt[5] = {0.f, 0.38f, 0.55f, 0.72f, 1.f};
  static const Rgb kColour[5] = {Rgb255(6, 5, 14), Rgb255(40, 10, 60), Rgb255(120, 24, 90), Rgb255(200, 80, 130),
                                 Rgb255(250, 190, 210)};
  t = std::clamp(t, 0.f, 1.f);
  int k = 0;
  while (k < 3 && t > kAt[k + 1]) ++k;
  return Mix(kColour[k], kColour[k + 1], (t - kAt[k]) / (kAt[k + 1] - kAt[k]));
}

Rgb Nebula(float x, float y) {
  float u = x / 200.f, v = y / 200.f;
  float turbulence = std::fabs(Fbm2(u, v, 4, 13)) + 0.5f * std::fabs(Fbm2(u * 2.f, v * 2.f, 3, 14));
  float band = std::exp(-std::pow((y - 150 - 0.25f * x) / 170.f, 2.f));
  float t = turbulence * 1.5f * band;
  return ColourMap(t);
}

void PaintStars(RgbImage& img) {
  Random random(0xDEE95);
  static const Rgb kTints[4] = {Rgb255(170, 196, 255), Rgb255(240, 244, 255), Rgb255(255, 236, 200),
                                Rgb255(255, 196, 150)};
  // A faint river of stars across the picture.
  for (int i = 0; i < 3400; ++i) {
    float x = random.Range(0, kWidth), y = random.Range(0, kHeight);
    float river = std::exp(-std::pow((y - 120 - 0.5f * x) / 110.f, 2.f));
    if (random.Unit() > 0.35f + 0.65f * river) continue;
    float b = std::pow(random.Unit(), 3.f) * 0.9f + 0.08f;
    Blend(img, int(x), int(y), kTints[random.Next() & 3], b);
  }
  // Brighter stars with a small halo; the first few are the brightest.
  // No spikes: the sun's glare is the only flare in the picture.
  for (int i = 0; i < 90; ++i) {
    float sx = random.Range(0, kWidth), sy = random.Range(0, kHeight);
    Rgb tint = kTints[random.Next() & 3];
    float size = 0.7f + 2.f * std::pow(random.Unit(), 3.f);
    bool brightest = i < 7;
    if (brightest) size += 1.f;
    int reach = brightest ? 8 : 5;
    for (int y = int(sy) - reach; y <= int(sy) + reach; ++y)
      for (int x = int(sx) - reach; x <= int(sx) + reach; ++x) {
        float dx = x + 0.5f - sx, dy = y + 0.5f - sy;
        float a = std::exp(-(dx * dx + dy * dy) / (size * size));
        Blend(img, x, y, tint, a);
      }
  }
}

// Ring density at a distance from the planet's centre (in radii): bands of
// dust with a clear gap.
float RingDensity(float rho) {
  if (rho < kPlanet.ringInner || rho > kPlanet.ringOuter) return 0;
  float t = (rho - kPlanet.ringInner) / (kPlanet.ringOuter - kPlanet.ringInner);
  float bands = 0.55f + 0.45f * Noise2(rho * 22.f, 0.5f, 21) + 0.2f * Noise2(rho * 70.f, 3.5f, 22);
  float gap = SmoothStep(0.02f, 0.0f, std::fabs(t - 0.62f) - 0.025f);
  float edge = SmoothStep(0.f, 0.05f, t) * SmoothStep(1.f, 0.9f, t);
  return std::clamp(bands, 0.f, 1.f) * edge * (1.f - gap);
}

// Where the ray from the viewer through (x, y) meets the ring plane.
bool RingPoint(float x, float y, V3& point, float& rho) {
  const V3& a = kPlanet.axis;
  float dx = x - kPlanet.cx, dy = y - kPlanet.cy;
  float dz = -(dx * a.x + dy * a.y) / a.z;
  point = {dx, dy, dz};
  rho = Length(point) / kPlanet.radius;
  return rho >= kPlanet.ringInner && rho <= kPlanet.ringOuter;
}

// Does the ray from a point (relative to the planet) towards the sun hit
// the planet?
bool PlanetShadows(V3 p) {
  float b = Dot(p, kLight), c = Dot(p, p) - kPlanet.radius * kPlanet.radius;
  return b < 0 && b * b - c > 0;
}

Rgb BandColour(float latitude, float longitude, float x, float y) {
  float turbulence = Fbm2(x / 40.f, y / 40.f, 4, 31) * 0.08f;
  float l = latitude * 5.5f + turbulence + 0.35f * Noise2(latitude * 14.f, 0.3f, 32);
  float stripe = 0.5f + 0.5f * std::sin(l * 3.1f) * (0.7f + 0.3f * Noise2(latitude * 9.f, 1.7f, 33));
  Rgb cream = Rgb255(236, 214, 176), rust = Rgb255(176, 96, 62), rose = Rgb255(214, 150, 128);
  Rgb c = Mix(rust, cream, stripe);
  c = Mix(c, rose, 0.5f + 0.5f * Noise2(latitude * 4.f, 5.1f, 34));
  // A great storm in a northern belt, swirling into the bands.
  float sx = (longitude + 0.45f) / 0.25f, sy = (latitude - 0.2f) / 0.06f;
  float storm = std::exp(-(sx * sx + sy * sy));
  float swirl = 0.5f + 0.5f * std::sin(std::sqrt(sx * sx + sy * sy) * 6.f + std::atan2(sy, sx) * 2.f);
  c = Mix(c, Mix(Rgb255(196, 90, 60), Rgb255(240, 170, 130), swirl), SmoothStep(0.2f, 0.7f, storm));
  return c;
}

void PaintPlanet(RgbImage& img) {
  const Planet& pl = kPlanet;
  // An orthonormal frame on the spin axis for latitudes.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float dx = (px - pl.cx) / pl.radius, dy = (py - pl.cy) / pl.radius;
      float r2 = dx * dx + dy * dy;
      Rgb& out = img.at(x, y);
      V3 ringPoint;
      float rho;
      bool onRing = RingPoint(px, py, ringPoint, rho);
      float ringAlpha = onRing ? RingDensity(rho) * 0.9f : 0.f;
      Rgb ringColour;
      if (ringAlpha > 0) {
        float lit = PlanetShadows(ringPoint) ? 0.08f : 1.f;
        ringColour = Mix(Rgb255(150, 130, 110), Rgb255(236, 222, 196), RingDensity(rho)) * (0.15f + 0.85f * lit);
      }
      float edge = std::sqrt(r2);
      if (r2 < 1.f) {
        float dz = std::sqrt(1.f - r2);
        V3 n{dx, dy, dz};
        // Rings behind the disc are hidden by it.
        bool ringInFront = onRing && ringPoint.z > dz * pl.radius;
        float latitude = std::asin(std::clamp(Dot(n, pl.axis), -1.f, 1.f));
        // Longitude around the axis, measured from the side facing us.
        V3 east = Normalize(Cross(pl.axis, V3{0, 0, 1}));
        V3 north = Cross(east, pl.axis);
        float longitude = std::atan2(Dot(n, east), Dot(n, north));
        Rgb surface = BandColour(latitude, longitude, px, py);
        float diffuse = Dot(n, kLight);
        float light = SmoothStep(-0.08f, 0.35f, diffuse) * (0.35f + 0.65f * std::max(diffuse, 0.f));
        // The rings' shadow across the bands.
        V3 s = n * pl.radius;
        float t = -Dot(s, pl.axis) / Dot(kLight, pl.axis);
        if (t > 0) light *= 1.f - 0.8f * RingDensity(Length(s + kLight * t) / pl.radius);
        // Darker towards the limb, where the light passes more gas.
        float limb = 0.55f + 0.45f * std::pow(dz, 0.4f);
        Rgb c = surface * (light * limb) + Rgb255(6, 8, 20);
        // Thin blue haze on the lit limb.
        c = c + Rgb255(110, 150, 255) * (std::pow(1.f - dz, 3.f) * std::max(diffuse + 0.2f, 0.f) * 0.6f);
        float cover = Coverage((edge - 1.f) * pl.radius);
        out = Mix(out, c, cover);
        if (ringInFront) out = Mix(out, ringColour, ringAlpha);
      } else {
        // Atmospheric glow beyond the lit limb.
        float glowDistance = (edge - 1.f) * pl.radius;
        V3 n = Normalize(V3{dx, dy, 0.f});
        float facing = std::max(Dot(n, kLight) + 0.3f, 0.f);
        out = out + Rgb255(90, 130, 255) * (std::exp(-glowDistance / 5.f) * facing * 0.5f);
        float cover = Coverage((edge - 1.f) * pl.radius);
        out = Mix(out, Rgb255(6, 8, 20), cover);
        if (ringAlpha > 0) out = Mix(out, ringColour, ringAlpha);
      }
    }
}

void PaintMoon(RgbImage& img) {
  const float cx = 528, cy = 122, radius = 30;
  for (int y = int(cy - radius - 2); y <= int(cy + radius + 2); ++y)
    for (int x = int(cx - radius - 2); x <= int(cx + radius + 2); ++x) {
      float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
      float r2 = dx * dx + dy * dy;
      float cover = Coverage((std::sqrt(r2) - 1.f) * radius);
      if (cover <= 0) continue;
      float dz = std::sqrt(std::max(0.f, 1.f - r2));
      // Craters and maria as a bump on the normal.
      float h = Fbm2(dx * 4.f + 10, dy * 4.f, 5, 41);
      float hx = Fbm2(dx * 4.f + 10.05f, dy * 4.f, 5, 41) - h, hy = Fbm2(dx * 4.f + 10, dy * 4.f + 0.05f, 5, 41) - h;
      V3 n = Normalize(V3{dx - hx * 3.f, dy - hy * 3.f, dz});
      float light = std::max(Dot(n, kLight), 0.f);
      Rgb albedo = Mix(Rgb255(96, 94, 104), Rgb255(196, 192, 200), 0.5f + h);
      Blend(img, x, y, albedo * (0.04f + 0.96f * light), cover);
    }
}

void PaintSunFlare(RgbImage& img) {
  // The sun sits just beyond the top right corner; its glare and a chain
  // of lens ghosts run towards the middle of the picture.
  const float sx = 660, sy = -20;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float dx = x - sx, dy = y - sy;
      float d = std::sqrt(dx * dx + dy * dy);
      float glare = std::exp(-d / 70.f) * 0.9f + std::exp(-d / 220.f) * 0.12f;
      Rgb& p = img.at(x, y);
      p = p + Rgb255(255, 236, 200) * glare;
    }
  const float ghosts[][3] = {{0.42f, 12, 0.07f}, {0.62f, 22, 0.045f}};
  for (const auto& g : ghosts) {
    float gx = sx + (320 - sx) * g[0], gy = sy + (240 - sy) * g[0];
    for (int y = int(gy - g[1] - 2); y <= int(gy + g[1] + 2); ++y)
      for (int x = int(gx - g[1] - 2); x <= int(gx + g[1] + 2); ++x) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        float d = std::sqrt((x - gx) * (x - gx) + (y - gy) * (y - gy)) / g[1];
        if (d > 1.f) continue;
        float ring = 0.4f + 0.6f * SmoothStep(0.6f, 1.f, d);
        Rgb& p = img.at(x, y);
        p = p + Rgb255(150, 190, 255) * (g[2] * ring * SmoothStep(1.f, 0.9f, d));
      }
  }
}

}  // namespace

RgbImage RenderDeepSpace() {
  RgbImage img(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) img.at(x, y) = Nebula(float(x), float(y));
  PaintStars(img);
  PaintPlanet(img);
  PaintMoon(img);
  PaintSunFlare(img);
  for (Rgb& p : img.pixels) p = Clamp01(p);
  return img;
}

}  // namespace art
