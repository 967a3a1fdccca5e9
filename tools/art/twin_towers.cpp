// Twin towers on a hill above a lake at sunset: a ray-marched height-field
// landscape with aerial haze, two stone towers joined by a bridge, clouds
// lit from below and the whole scene mirrored in rippled water.
#include <algorithm>
#include <cmath>
#include <vector>

#include "noise.h"
#include "pictures.h"
#include "vec3.h"

namespace art {

namespace {

constexpr int kWidth = 640, kHeight = 480;

const V3 kSun = Normalize(V3{-0.84f, 0.2f, 0.5f});
const Rgb kHaze = Rgb255(196, 150, 170);

// Terrain heights, precomputed on a grid and looked up bilinearly so that
// the ray march stays cheap.
struct HeightField {
  static constexpr float kMinX = -320, kMaxX = 320, kMinZ = -10, kMaxZ = 470, kCell = 0.625f;
  int columns = int((kMaxX - kMinX) / kCell) + 1;
  int rows = int((kMaxZ - kMinZ) / kCell) + 1;
  std::vector<float> heights;

  static float Shape(float x, float z) {
    // Lake in front, a shore of low hills, the towers' hill, mountains.
    float shore = SmoothStep(30.f, 50.f, z) * 2.6f - 1.6f;
    float hills = Fbm2(x / 26.f, z / 26.f, 5, 51) * 3.2f * SmoothStep(30.f, 60.f, z);
    float knoll = 7.f * std::exp(-((x - 11) * (x - 11) + (z - 54) * (z - 54)) / 200.f);
    float ridge = Ridged2(x / 120.f + 3.f, z / 120.f, 7, 52);
    float range = 0.6f + 0.4f * Noise2(x / 90.f, 1.5f, 54);
    float mountains = (ridge * 110.f - 34.f) * range * SmoothStep(110.f, 230.f, z);
    return shore + hills + knoll + std::max(mountains, 0.f) + Fbm2(x / 6.f, z / 6.f, 3, 53) * 0.35f;
  }

  HeightField() : heights(size_t(columns) * rows) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) heights[size_t(r) * columns + c] = Shape(kMinX + c * kCell, kMinZ + r * kCell);
  }

  float At(float x, float z) const {
    float fx = std::clamp((x - kMinX) / kCell, 0.f, float(columns - 2));
    float fz = std::clamp((z - kMinZ) / kCell, 0.f, float(rows - 2));
    int c = int(fx), r = int(fz);
    float u = fx - c, v = fz - r;
    const float* row0 = &heights[size_t(r) * columns + c];
    const float* row1 = row0 + columns;
    return (row0[0] * (1 - u) + row0[1] * u) * (1 - v) + (row1[0] * (1 - u) + row1[1] * u) * v;
  }

  V3 Normal(float x, float z) const {
    const float e = kCell;
    return Normalize(V3{At(x - e, z) - At(x + e, z), 2 * e, At(x, z - e) - At(x, z + e)});
  }
};

// The towers: round stone shafts with conical roofs, a bridge between them.
struct Tower {
  float x, z, radius, base, top, roof;
};
constexpr Tower kTowers[2] = {{7.2f, 54.f, 1.3f, 3.f, 25.f, 5.2f}, {14.8f, 54.f, 1.3f, 3.f, 25.f, 5.2f}};
constexpr float kBridgeLow = 18.8f, kBridgeHigh = 20.2f, kBridgeHalfDepth = 0.65f;

struct Hit {
  float t = 1e30f;
  V3 normal;
  int material = 0;    // 0 none, 1 tower wall, 2 roof, 3 bridge
  float u = 0, v = 0;  // wall coordinates: angle and height
};

// A vertical capped cylinder around (cx, cz) from y0 to y1.
void HitCylinder(V3 o, V3 d, float cx, float cz, float radius, float y0, float y1, int material, Hit& hit) {
  float ox = o.x - cx, oz = o.z - cz;
  float a = d.x * d.x + d.z * d.z, b = ox * d.x + oz * d.z, c = ox * ox + oz * oz - radius * radius;
  float disc = b * b - a * c;
  if (disc >= 0 && a > 0) {
    float t = (-b - std::sqrt(disc)) / a;
    float y = o.y + d.y * t;
    if (t > 0 && t < hit.t && y >= y0 && y <= y1) {
      float px = ox + d.x * t, pz = oz + d.z * t;
      hit = {t, Normalize(V3{px, 0, pz}), material, std::atan2(px, -pz), y};
      return;
    }
  }
  // The flat top, seen from above.
  if (d.y < 0) {
    float t = (y1 - o.y) / d.y;
    float px = ox + d.x * t, pz = oz + d.z * t;
    if (t > 0 && t < hit.t && px * px + pz * pz <= radius * radius) hit = {t, {0, 1, 0}, material, 0, y1};
  }
}

void HitTowers(V3 o, V3 d, Hit& hit) {
  for (const Tower& tw : kTowers) {
    HitCylinder(o, d, tw.x, tw.z, tw.radius, tw.base, tw.top, 1, hit);
    // A wider gallery under the roof and a plinth at the foot.
    HitCylinder(o, d, tw.x, tw.z, tw.radius * 1.22f, tw.top - 1.5f, tw.top, 4, hit);
    HitCylinder(o, d, tw.x, tw.z, tw.radius * 1.25f, tw.base, tw.base + 4.5f, 4, hit);
    float ox = o.x - tw.x, oz = o.z - tw.z;
    // Roof: a cone from the shaft's top to its tip, a little wider.
    const float overhang = 1.4f;
    float k = tw.radius * overhang / tw.roof;  // radius per unit of height below the tip
    float tip = tw.top + tw.roof;
    float oy = o.y - tip;
    float ca = d.x * d.x + d.z * d.z - k * k * d.y * d.y;
    float cb = ox * d.x + oz * d.z - k * k * oy * d.y;
    float cc = ox * ox + oz * oz - k * k * oy * oy;
    float cd = cb * cb - ca * cc;
    if (cd >= 0 && std::fabs(ca) > 1e-6f) {
      float roots[2] = {(-cb - std::sqrt(cd)) / ca, (-cb + std::sqrt(cd)) / ca};
      for (float t : roots) {
        float y = o.y + d.y * t;
        if (t > 0 && t < hit.t && y <= tip && y >= tw.top - 0.1f) {
          float px = ox + d.x * t, pz = oz + d.z * t;
          float r = std::sqrt(px * px + pz * pz);
          V3 n = Normalize(V3{px / std::max(r, 1e-4f), k, pz / std::max(r, 1e-4f)});
          hit = {t, n, 2, std::atan2(px, -pz), y};
          break;
        }
      }
    }
  }
  // Bridge: a box between the shafts.
  float lo[3] = {kTowers[0].x, kBridgeLow, kTowers[0].z - kBridgeHalfDepth};
  float hi[3] = {kTowers[1].x, kBridgeHigh, kTowers[0].z + kBridgeHalfDepth};
  float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
  float tin = -1e30f, tout = 1e30f;
  int axis = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ds[i]) < 1e-8f) {
      if (os[i] < lo[i] || os[i] > hi[i]) return;
      continue;
    }
    float t0 = (lo[i] - os[i]) / ds[i], t1 = (hi[i] - os[i]) / ds[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tin) tin = t0, axis = i;
    tout = std::min(tout, t1);
  }
  if (tin < tout && tin > 0 && tin < hit.t) {
    V3 n{0, 0, 0};
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = ds[axis] > 0 ? -1.f : 1.f;
    hit = {tin, n, 3, o.x + d.x * tin, o.y + d.y * tin};
  }
}

Rgb SkyColour(V3 d) {
  float e = std::max(d.y, 0.f);
  Rgb c = e < 0.06f   ? Mix(Rgb255(255, 176, 120), Rgb255(240, 120, 110), e / 0.06f)
          : e < 0.25f ? Mix(Rgb255(240, 120, 110), Rgb255(96, 70, 130), (e - 0.06f) / 0.19f)
                      : Mix(Rgb255(96, 70, 130), Rgb255(24, 30, 78), std::min((e - 0.25f) / 0.45f, 1.f));
  float sun = std::max(Dot(d, kSun), 0.f);
  c = c + Rgb255(255, 190, 110) * (std::pow(sun, 12.f) * 0.45f + std::pow(sun, 200.f) * 0.6f);
  if (sun > 0.9993f) c = Rgb255(255, 244, 214);
  // Clouds on a high layer, lit from below by the low sun.
  if (d.y > 0.01f) {
    float t = 140.f / d.y;
    float cx = d.x * t / 260.f, cz = d.z * t / 260.f;
    float density = SmoothStep(0.05f, 0.45f, Fbm2(cx + 1.3f, cz * 1.7f, 6, 61) + 0.15f);
    float under = SmoothStep(0.f, 0.5f, Fbm2(cx + 1.32f, cz * 1.7f + 0.02f, 6, 61) + 0.1f);
    Rgb cloud = Mix(Rgb255(255, 170, 130), Rgb255(120, 70, 110), under);
    cloud = cloud + Rgb255(255, 200, 150) * (std::pow(sun, 6.f) * 0.5f);
    float fade = SmoothStep(0.01f, 0.12f, d.y);
    c = Mix(c, cloud, density * fade * 0.85f);
  }
  return c;
}

Rgb Haze(Rgb c, float t, V3 d) {
  float fog = 1.f - std::exp(-t / 420.f);
  Rgb haze = Mix(kHaze, Rgb255(255, 190, 140), std::pow(std::max(Dot(d, kSun), 0.f), 8.f));
  return Mix(c, haze, fog);
}

Rgb Shade(const HeightField& land, V3 o, V3 d, int depth);

Rgb ShadeTower(const Hit& hit) {
  float sun = std::max(Dot(hit.normal, kSun), 0.f);
  float sky = 0.5f + 0.5f * hit.normal.y;
  const float around = (hit.u + 3.14159f) / 3.14159f;  // 0..2 around the shaft
  Rgb c;
  if (hit.material == 2) {
    // Copper roofs gone green, with shingle rows.
    c = Rgb255(70, 120, 104) * (std::fmod(hit.v * 3.f, 1.f) > 0.2f ? 1.f : 0.8f);
  } else if (hit.material == 4) {
    // Gallery and plinth: darker, weathered stone with arrow slits.
    float slit = std::fmod(around * 8.f, 1.f);
    c = Rgb255(150, 130, 112) * (slit > 0.45f && slit < 0.55f ? 0.35f : 1.f);
  } else {
    // Pale stone in courses, small windows up the shaft.
    c = Rgb255(196, 176, 150) * (std::fmod(hit.v * 2.2f, 1.f) < 0.08f ? 0.82f : 1.f);
    if (hit.material == 1) {
      float column = std::fmod(around * 6.f, 2.f);
      float level = std::fmod(hit.v, 2.6f);
      bool window = column > 0.75f && column < 1.25f && level > 1.2f && level < 2.2f && hit.v > 8.f && hit.v < 22.f;
      if (window) {
        int room = int(around * 3.f) * 31 + int(hit.v / 2.6f);
        bool lit = Hash2(room, 0, 7) % 3 == 0;
        return lit ? Rgb255(255, 210, 120) : Rgb255(20, 16, 24);
      }
    }
  }
  return c * (0.16f + 1.1f * sun) + Rgb255(60, 60, 110) * (sky * 0.35f);
}

Rgb ShadeLand(const HeightField& land, V3 p, V3 d, float t) {
  V3 n = land.Normal(p.x, p.z);
  float slope = 1.f - n.y;
  float h = p.y;
  Rgb grass = Mix(Rgb255(78, 96, 42), Rgb255(120, 118, 56), Fbm2(p.x / 8.f, p.z / 8.f, 3, 71) * 0.5f + 0.5f);
  Rgb rock = Mix(Rgb255(112, 96, 88), Rgb255(150, 132, 120), Fbm2(p.x / 3.f, p.z / 3.f, 3, 72) * 0.5f + 0.5f);
  Rgb c = Mix(grass, rock, SmoothStep(0.18f, 0.45f, slope + h * 0.006f));
  // Woods on the gentler slopes below the tree line.
  float woods = SmoothStep(0.1f, 0.3f, Fbm2(p.x / 14.f, p.z / 14.f, 4, 73)) * SmoothStep(0.3f, 0.15f, slope) *
                SmoothStep(22.f, 12.f, h) * SmoothStep(0.8f, 2.f, h);
  float crowns = 0.75f + 0.25f * Noise2(p.x * 1.3f, p.z * 1.3f, 74);
  c = Mix(c, Rgb255(30, 52, 30) * crowns, woods);
  c = Mix(c, Rgb255(240, 236, 236), SmoothStep(38.f, 48.f, h + n.y * 10.f));  // snow caps
  c = Mix(Rgb255(170, 150, 110), c, SmoothStep(0.05f, 0.6f, h));              // sandy shore
  // Soft shadow towards the sun from the height field itself.
  float shadow = 1.f;
  for (float s = 1.5f; s < 120.f; s *= 1.35f) {
    V3 q = p + kSun * s;
    float clearance = q.y - land.At(q.x, q.z);
    shadow = std::min(shadow, std::clamp(clearance / (s * 0.08f), 0.f, 1.f));
    if (shadow <= 0) break;
  }
  float sun = std::max(Dot(n, kSun), 0.f) * shadow;
  Rgb lit = c * (Rgb255(255, 168, 118) * (sun * 1.35f) + Rgb255(70, 74, 120) * (0.3f + 0.2f * n.y));
  return Haze(lit, t, d);
}

Rgb ShadeWater(const HeightField& land, V3 p, V3 d, float t, int depth) {
  // Ripples: a bumped normal, calmer in the distance.
  float calm = 1.f / (1.f + t * 0.04f);
  float nx = Fbm2(p.x * 0.9f, p.z * 2.4f, 4, 81) * 0.12f * calm;
  float nz = Fbm2(p.x * 0.9f + 7.f, p.z * 2.4f, 4, 82) * 0.12f * calm;
  V3 n = Normalize(V3{nx, 1.f, nz});
  V3 r = Reflect(d, n);
  if (r.y < 0.002f) r.y = 0.002f;
  float fresnel = 0.04f + 0.9f * std::pow(1.f - std::max(-Dot(d, n), 0.f), 5.f);
  Rgb reflected = depth < 1 ? Shade(land, p + V3{0, 0.01f, 0}, Normalize(r), depth + 1) : SkyColour(r);
  Rgb deep = Rgb255(18, 30, 44);
  Rgb c = Mix(deep, reflected, 0.35f + 0.65f * fresnel);
  return Haze(c, t, d);
}

Rgb Shade(const HeightField& land, V3 o, V3 d, int depth) {
  Hit tower;
  HitTowers(o, d, tower);
  const float far = 460.f;
  float limit = std::min(tower.t, far);
  float t = 0.2f, previous = 0;
  bool hitLand = false, hitWater = false;
  while (t < limit) {
    V3 p = o + d * t;
    float h = land.At(p.x, p.z);
    float ground = std::max(h, 0.f);
    if (p.y < ground) {
      // Refine between the last step and this one.
      float lo = previous, hi = t;
      for (int i = 0; i < 6; ++i) {
        float mid = 0.5f * (lo + hi);
        V3 q = o + d * mid;
        if (q.y < std::max(land.At(q.x, q.z), 0.f))
          hi = mid;
        else
          lo = mid;
      }
      t = hi;
      hitLand = h > 0;
      hitWater = !hitLand;
      break;
    }
    previous = t;
    t += std::max(0.05f, std::min((p.y - ground) * 0.45f, 0.02f * t + 0.6f));
  }
  if (hitWater) return ShadeWater(land, o + d * t, d, t, depth);
  if (hitLand) return ShadeLand(land, o + d * t, d, t);
  if (tower.material) return Haze(ShadeTower(tower), tower.t, d);
  return SkyColour(d);
}

}  // namespace

RgbImage RenderTwinTowers() {
  HeightField land;
  RgbImage img(kWidth, kHeight);
  Camera camera = Camera::LookAt({0.f, 3.0f, -6.f}, {4.f, 11.5f, 60.f}, 50.f, 4.f / 3.f);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float u = (x + 0.5f) / kWidth * 2 - 1, v = (y + 0.5f) / kHeight * 2 - 1;
      img.at(x, y) = Clamp01(Shade(land, camera.position, camera.Ray(u, v), 0));
    }
  return img;
}

}  // namespace art
