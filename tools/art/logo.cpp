// The logo screen: ZELTO in polished steel over a ray-traced dusk, a
// chequered floor and mirror spheres, with the issue number in gold.
#include <algorithm>
#include <cmath>

#include "draw.h"
#include "noise.h"
#include "pictures.h"
#include "typefaces.h"
#include "vec3.h"

namespace art {

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Sphere {
  V3 centre;
  float radius;
  Rgb tint;  // colour of the mirror
};

const Sphere kSpheres[] = {
    {{-3.1f, 1.2f, 3.0f}, 1.2f, {0.92f, 0.94f, 1.0f}},
    {{3.4f, 0.9f, 2.0f}, 0.9f, {0.92f, 0.94f, 1.0f}},
    {{1.0f, 0.45f, -1.0f}, 0.45f, {1.0f, 0.78f, 0.38f}},
};

const V3 kSunDirection = Normalize(V3{0.15f, 0.09f, 1.f});

Rgb Sky(V3 d) {
  float e = std::max(d.y, 0.f);
  Rgb horizon = Rgb255(255, 128, 96), low = Rgb255(150, 46, 120), high = Rgb255(36, 14, 76), zenith = Rgb255(6, 4, 26);
  Rgb c = e < 0.08f  ? Mix(horizon, low, e / 0.08f)
          : e < 0.3f ? Mix(low, high, (e - 0.08f) / 0.22f)
                     : Mix(high, zenith, std::min((e - 0.3f) / 0.4f, 1.f));
  float sun = Dot(d, kSunDirection);
  if (sun > 0.9994f) return Rgb255(255, 240, 200);
  c = c + Rgb255(255, 150, 80) * (std::pow(std::max(sun, 0.f), 60.f) * 0.7f) +
      Rgb255(255, 90, 60) * (std::pow(std::max(sun, 0.f), 8.f) * 0.25f);
  return c;
}

// Nearest hit along a ray: distance, and which sphere (or -1 for the floor).
bool Intersect(V3 o, V3 d, float& t, int& which) {
  t = 1e30f;
  which = -2;
  for (int i = 0; i < 3; ++i) {
    V3 oc = o - kSpheres[i].centre;
    float b = Dot(oc, d), c = Dot(oc, oc) - kSpheres[i].radius * kSpheres[i].radius;
    float disc = b * b - c;
    if (disc < 0) continue;
    float s = -b - std::sqrt(disc);
    if (s > 1e-3f && s < t) t = s, which = i;
  }
  if (d.y < -1e-4f) {
    float s = -o.y / d.y;
    if (s > 1e-3f && s < t) t = s, which = -1;
  }
  return which != -2;
}

bool InShadow(V3 p) {
  float t;
  int which;
  return Intersect(p, kSunDirection, t, which) && which >= 0;
}

Rgb Trace(V3 o, V3 d, int depth) {
  float t;
  int which;
  if (!Intersect(o, d, t, which)) return Sky(d);
  V3 p = o + d * t;
  if (which >= 0) {
    const Sphere& s = kSpheres[which];
    V3 n = Normalize(p - s.centre);
    V3 r = Reflect(d, n);
    Rgb reflected = depth < 3 ? Trace(p + n * 1e-3f, r, depth + 1) : Sky(r);
    float glint = std::pow(std::max(Dot(r, kSunDirection), 0.f), 300.f);
    return reflected * s.tint * 0.9f + Rgb{1, 0.95f, 0.85f} * (glint * 1.5f);
  }
  // Floor: a chequer of dark violet and near-black tiles, varnished.
  bool odd = (int(std::floor(p.x * 0.8f)) + int(std::floor(p.z * 0.8f))) & 1;
  Rgb tile = odd ? Rgb255(64, 36, 92) : Rgb255(10, 8, 22);
  float light = InShadow(p + V3{0, 1e-3f, 0}) ? 0.45f : 1.f;
  Rgb base = tile * (0.55f + 0.45f * light);
  float fresnel = 0.12f + 0.7f * std::pow(1.f - std::fabs(d.y), 5.f);
  Rgb reflected = depth < 3 ? Trace(p + V3{0, 1e-3f, 0}, Reflect(d, {0, 1, 0}), depth + 1) : Sky(d);
  Rgb c = Mix(base, reflected * (0.6f + 0.4f * light), fresnel);
  // Haze towards the horizon.
  float fog = 1.f - std::exp(-t / 45.f);
  return Mix(c, Rgb255(240, 110, 100), fog);
}

void PaintScene(RgbImage& img) {
  Camera camera = Camera::LookAt({0, 1.5f, -7.f}, {0, 2.2f, 0}, 50.f, 4.f / 3.f);
  const float offsets[2] = {0.25f, 0.75f};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Rgb sum;
      for (float oy : offsets)
        for (float ox : offsets) {
          float u = (x + ox) / kWidth * 2 - 1, v = (y + oy) / kHeight * 2 - 1;
          sum = sum + Trace(camera.position, camera.Ray(u, v), 0);
        }
      img.at(x, y) = Clamp01(sum * 0.25f);
    }
  // Faint stars high in the sky.
  Random random(0x57A25);
  for (int i = 0; i < 160; ++i) {
    int x = int(random.Range(0, kWidth)), y = int(random.Range(0, 150));
    float b = random.Unit();
    Blend(img, x, y, Rgb255(230, 230, 255), b * b * (1.f - y / 170.f));
  }
}

// Darkens the ground under lettering so it reads over the busy scene.
void Backdrop(RgbImage& img, const ShapeSet& shape, float radius, float strength) {
  Vec2 lo = shape.BoundsMin(), hi = shape.BoundsMax();
  for (int y = std::max(0, int(lo.y - radius)); y < std::min(kHeight, int(hi.y + radius)); ++y)
    for (int x = std::max(0, int(lo.x - radius)); x < std::min(kWidth, int(hi.x + radius)); ++x) {
      float d = std::max(shape.Distance({x + 0.5f, y + 0.5f}, radius + 1), 0.f);
      float a = (1.f - SmoothStep(0, radius, d)) * strength;
      Blend(img, x, y, Rgb255(4, 2, 12), a);
    }
}

void PaintLettering(RgbImage& img) {
  const Typeface& block = BlockFace();
  TextStyle title{1.12f, 10.f, 0.14f};
  const float top = 58, bottom = top + 112;
  float width = TextWidth(block, "ZELTO", title);
  ShapeSet zelto = LayoutText(block, "ZELTO", {320 - width / 2 - 8, top}, title);
  Backdrop(img, zelto, 26, 0.55f);
  DropShadow(img, zelto, {9, 10}, 7, 0.8f);
  ChromeStyle steel = SteelChrome(top, bottom, 9);
  steel.rimWidth = 2.2f;
  DrawChrome(img, zelto, steel);

  TextStyle number{0.62f, 6.f, 0.14f};
  const float numberTop = 186;
  ShapeSet issue = LayoutText(block, "#3", {452, numberTop}, number);
  Backdrop(img, issue, 18, 0.5f);
  DropShadow(img, issue, {6, 7}, 5, 0.8f);
  ChromeStyle gold = GoldChrome(numberTop, numberTop + 62, 6);
  gold.rimWidth = 2.f;
  DrawChrome(img, issue, gold);

  // The group's moth beside the captions.
  ShapeSet moth = MothEmblem({94, 210}, 0.5f);
  Backdrop(img, moth, 14, 0.45f);
  DropShadow(img, moth, {4, 4}, 3, 0.8f);
  ChromeStyle mothSteel = SteelChrome(186, 238, 3);
  mothSteel.rimWidth = 1.5f;
  DrawChrome(img, moth, mothSteel);

  const Typeface& face = DisplayFace();
  // Lines placed by their left end, centre or right end (align -1, 0, 1).
  auto line = [&](const char* text, float x, float y, float scale, Rgb colour, int align) {
    TextStyle style{scale, 0.8f, 0.f, 1.f};
    float w = TextWidth(face, text, style);
    ShapeSet s = LayoutText(face, text, {x - w * (align + 1) / 2.f, y}, style);
    Backdrop(img, s, 10, 0.45f);
    DropShadow(img, s, {2, 2}, 1.5f, 0.9f);
    FillShape(img, s, colour);
  };
  line("the disk magazine", 436, 188, 0.72f, Rgb255(226, 232, 250), 1);
  line("of moth engine", 436, 214, 0.72f, Rgb255(255, 198, 64), 1);
  line("autumn 1997  *  issue three", 320, 440, 0.58f, Rgb255(214, 206, 240), 0);
}

}  // namespace

RgbImage RenderLogo() {
  RgbImage img(kWidth, kHeight);
  PaintScene(img);
  PaintLettering(img);
  return img;
}

}  // namespace art
