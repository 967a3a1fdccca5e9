#include "menu_picture.h"

#include <algorithm>
#include <cmath>

#include "draw.h"
#include "menu_palette.h"
#include "noise.h"
#include "quantise.h"
#include "typefaces.h"

namespace art::menu {

namespace {

constexpr int kWidth = 640, kHeight = 480;
// Bands of the picture, top to bottom: masthead, chrome rail, the calm
// field for labels and text, a second rail, the control deck.
constexpr int kRailTop = 96, kFieldTop = 102, kFieldBottom = 333, kDeckTop = 339;

// ---------------------------------------------------------------- masthead

void PaintMastheadSky(RgbImage& img) {
  for (int y = 0; y < kRailTop; ++y) {
    float t = y / float(kRailTop - 1);
    Rgb sky = Mix(Rgb255(6, 6, 26), Rgb255(54, 22, 76), std::pow(t, 1.7f));
    for (int x = 0; x < kWidth; ++x) {
      // A warm haze low on the right, behind the captions.
      float dx = (x - 520) / 260.f, dy = (y - 100) / 60.f;
      float haze = std::exp(-(dx * dx + dy * dy));
      img.at(x, y) = sky + Rgb255(60, 18, 30) * haze;
    }
  }
  Random random(0x5EED0001);
  for (int i = 0; i < 70; ++i) {
    int x = int(random.Range(0, kWidth)), y = int(random.Range(2, 80));
    float b = random.Range(0.25f, 0.8f);
    b *= b;
    Blend(img, x, y, Rgb255(220, 226, 255), b);
  }
}

void PaintTitle(RgbImage& img) {
  const Typeface& block = BlockFace();
  TextStyle title{0.52f, 5.f, 0.16f};
  const float top = 20, bottom = top + 52;
  ShapeSet zelto = LayoutText(block, "ZELTO", {30, top}, title);
  ShapeSet issue = LayoutText(block, "#3", {30 + TextWidth(block, "ZELTO", title) + 18, top}, title);
  DropShadow(img, zelto, {5, 5}, 4, 0.7f);
  DropShadow(img, issue, {5, 5}, 4, 0.7f);
  DrawChrome(img, zelto, SteelChrome(top, bottom, 5));
  DrawChrome(img, issue, GoldChrome(top, bottom, 5));

  const Typeface& face = DisplayFace();
  auto caption = [&](const char* text, float y, float scale, Rgb colour) {
    TextStyle style{scale, 0.6f, 0.f, 1.0f};
    float w = TextWidth(face, text, style);
    ShapeSet s = LayoutText(face, text, {612 - w, y}, style);
    DropShadow(img, s, {1.5f, 1.5f}, 1.2f, 0.8f);
    FillShape(img, s, colour);
  };
  caption("the diskmag", 12, 0.55f, Rgb255(214, 222, 242));
  caption("of moth engine", 33, 0.55f, Rgb255(255, 198, 64));
  caption("autumn 1997", 58, 0.45f, Rgb255(170, 160, 210));
}

// ------------------------------------------------------------------ rails

void PaintRail(RgbImage& img, int top) {
  static const Rgb kRows[6] = {Rgb255(14, 14, 24),  Rgb255(196, 206, 230), Rgb255(140, 150, 178),
                               Rgb255(88, 96, 124), Rgb255(48, 52, 72),    Rgb255(10, 10, 18)};
  for (int r = 0; r < 6; ++r)
    for (int x = 0; x < kWidth; ++x) {
      // A gentle glint travels along the rail.
      float glint = std::exp(-std::pow((x - 200) / 120.f, 2.f)) * (r == 1 || r == 2 ? 0.12f : 0.04f);
      img.at(x, top + r) = Clamp01(kRows[r] + Rgb{glint, glint, glint});
    }
}

// ------------------------------------------------------------------ field

void PaintField(RgbImage& img) {
  for (int y = kFieldTop; y <= kFieldBottom; ++y) {
    float v = (y - kFieldTop) / float(kFieldBottom - kFieldTop);
    Rgb base = Mix(Rgb255(12, 13, 38), Rgb255(9, 10, 28), v);
    // Recessed under the rails: darker close to both.
    float edge = std::min(y - kFieldTop, kFieldBottom - y) / 10.f;
    float recess = 0.55f + 0.45f * SmoothStep(0.f, 1.f, edge);
    for (int x = 0; x < kWidth; ++x) {
      // A soft pool of light behind the labels.
      float dx = (x - 322) / 300.f, dy = (y - 212) / 150.f;
      float pool = std::exp(-(dx * dx + dy * dy) * 1.6f);
      Rgb c = base + Rgb255(10, 12, 30) * pool;
      img.at(x, y) = c * recess;
    }
  }
  // The group's moth, barely there, behind the labels.
  ShapeSet moth = MothEmblem({322, 214}, 1.55f);
  FillShape(img, moth, Rgb255(60, 70, 150), 0.12f);
}

// ------------------------------------------------------------------- deck

void PaintDeck(RgbImage& img) {
  for (int y = kDeckTop; y < kHeight; ++y) {
    float v = (y - kDeckTop) / float(kHeight - 1 - kDeckTop);
    Rgb base = Mix(Rgb255(40, 44, 62), Rgb255(18, 19, 28), std::pow(v, 0.8f));
    for (int x = 0; x < kWidth; ++x) {
      float sheen = std::exp(-std::pow((x - 320) / 360.f, 2.f)) * 0.035f * (1 - v);
      img.at(x, y) = base + Rgb{sheen, sheen, sheen * 1.2f};
    }
  }
}

void PaintGroove(RgbImage& img) {
  // Recessed channel for the page bar, with the strip inside it.
  const int x1 = 95, y1 = 345, x2 = 545, y2 = 367;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      int inset = std::min({x - x1, y - y1, x2 - x, y2 - y});
      Rgb c;
      if (inset == 0) {
        bool lower = (y == y2 || x == x2);
        c = lower ? Rgb255(92, 100, 128) : Rgb255(6, 6, 12);
      } else if (inset == 1) {
        bool lower = (y == y2 - 1 || x == x2 - 1);
        c = lower ? Rgb255(58, 64, 86) : Rgb255(12, 12, 20);
      } else {
        float v = (y - y1) / float(y2 - y1);
        c = Mix(Rgb255(8, 8, 16), Rgb255(16, 17, 30), v);
      }
      img.at(x, y) = c;
    }
}

void PaintScrew(RgbImage& img, float cx, float cy) {
  const float r = 5.f;
  for (int y = int(cy - r - 3); y <= int(cy + r + 3); ++y)
    for (int x = int(cx - r - 3); x <= int(cx + r + 3); ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy) - r;
      Blend(img, x + 1, y + 1, {0, 0, 0}, Coverage(d) * 0.5f);
    }
  for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y)
    for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy) - r;
      float cover = Coverage(d);
      if (cover <= 0) continue;
      float shade = 0.5f - 0.5f * (dx + dy) / (r * 1.5f);
      Rgb c = Mix(Rgb255(40, 44, 60), Rgb255(170, 178, 200), std::clamp(shade, 0.f, 1.f));
      // The slot, at a slant.
      float slot = std::fabs(dx * 0.6f - dy * 0.8f);
      if (slot < 0.9f && d < -1.f) c = Rgb255(14, 14, 22);
      Blend(img, x, y, c, cover);
    }
}

void PaintFooter(RgbImage& img) {
  const Typeface& face = DisplayFace();
  TextStyle style{0.46f, 1.2f, 0.f, 1.0f};
  const char* text = "zelto  *  issue 3  *  moth engine 1997";
  float w = TextWidth(face, text, style);
  ShapeSet s = LayoutText(face, text, {320 - w / 2, 446}, style);
  DropShadow(img, s, {1, 1}, 1, 0.6f);
  FillShape(img, s, Rgb255(92, 100, 134));
  PaintScrew(img, 18, 356);
  PaintScrew(img, 621, 356);
  PaintScrew(img, 18, 459);
  PaintScrew(img, 621, 459);
}

// ---------------------------------------------------------------- buttons

bool InsideRing(const ButtonSpot& spot, int x, int y, int ring) {
  return x >= spot.x1 + ring && x <= spot.x2 - ring && y >= spot.y1 + ring && y <= spot.y2 - ring;
}

// A warm light around a shape, kept off the outer two pixels of the
// button's rectangle so that lit and unlit forms meet the picture alike.
void Glow(RgbImage& img, const ShapeSet& shape, const ButtonSpot& spot, Rgb colour, float radius, float strength) {
  for (int y = spot.y1; y <= spot.y2; ++y)
    for (int x = spot.x1; x <= spot.x2; ++x) {
      if (!InsideRing(spot, x, y, 3)) continue;
      float d = std::max(shape.Distance({x + 0.5f, y + 0.5f}, radius * 4), 0.f);
      float g = std::exp(-d / radius) * strength;
      // Fade out towards the protected ring.
      int inset = std::min({x - spot.x1, y - spot.y1, spot.x2 - x, spot.y2 - y});
      g *= std::clamp((inset - 2) / 3.f, 0.f, 1.f);
      Rgb& p = img.at(x, y);
      p = Clamp01(p + colour * g);
    }
}

ShapeSet ArrowShape(const ButtonSpot& spot, bool pointsLeft) {
  const float left = spot.x1 + 3.5f, right = spot.x2 + 1 - 3.5f;
  const float cy = (spot.y1 + spot.y2 + 1) / 2.f;
  const float headHalf = (spot.Height() / 2.f) - 4.5f, shaftHalf = headHalf * 0.45f;
  const float headLength = (right - left) * 0.46f;
  const float r = 1.5f;  // corner rounding
  // Drawn pointing left; mirrored for the forward arrow.
  auto X = [&](float fromLeft) { return pointsLeft ? left + fromLeft : right - fromLeft; };
  const float len = right - left;
  std::vector<Vec2> pts = {{X(r), cy},
                           {X(headLength), cy - headHalf + r},
                           {X(headLength), cy - shaftHalf + r},
                           {X(len - r), cy - shaftHalf + r},
                           {X(len - r), cy + shaftHalf - r},
                           {X(headLength), cy + shaftHalf - r},
                           {X(headLength), cy + headHalf - r}};
  PathSet path;
  path.lines.push_back({pts, true});
  Shape shape;
  shape.AddFill(path, {});
  shape.inflate = r;
  ShapeSet set;
  set.shapes.push_back(shape);
  return set;
}

void PaintArrow(RgbImage& img, const ButtonSpot& spot, bool pointsLeft, bool lit) {
  ShapeSet arrow = ArrowShape(spot, pointsLeft);
  DropShadow(img, arrow, {2, 2}, 1.5f, 0.7f);
  const float top = spot.y1 + 4.f, bottom = spot.y2 - 3.f;
  if (lit) {
    Glow(img, arrow, spot, Rgb255(255, 150, 30), 3.5f, 0.55f);
    DrawChrome(img, arrow, GoldChrome(top, bottom, 4));
  } else {
    ChromeStyle steel = SteelChrome(top, bottom, 4);
    steel.skyHigh = Rgb255(36, 46, 90);
    steel.skyLow = Rgb255(150, 160, 190);
    steel.groundHigh = Rgb255(24, 22, 34);
    steel.groundLow = Rgb255(112, 104, 112);
    steel.glint = Rgb255(150, 156, 176);
    DrawChrome(img, arrow, steel);
  }
}

void PaintPlate(RgbImage& img, const ButtonSpot& spot, const char* word, bool lit) {
  const Vec2 centre{(spot.x1 + spot.x2 + 1) / 2.f, (spot.y1 + spot.y2 + 1) / 2.f};
  const Vec2 half{spot.Width() / 2.f - 1.f, spot.Height() / 2.f - 1.f};
  const float radius = 7.f, outline = 1.3f, bevel = 4.6f;
  auto plate = [&](Vec2 p) { return RoundedBoxDistance(p, centre, half, radius); };

  // Shadow on the deck below and to the right of the plate.
  for (int y = spot.y1; y <= spot.y2; ++y)
    for (int x = spot.x1; x <= spot.x2; ++x) {
      float d = plate({x + 0.5f - 1.5f, y + 0.5f - 1.5f});
      Blend(img, x, y, {0, 0, 0}, Coverage(d) * 0.55f);
    }
  for (int y = spot.y1; y <= spot.y2; ++y) {
    for (int x = spot.x1; x <= spot.x2; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      float d = plate(p);
      float cover = Coverage(d);
      if (cover <= 0) continue;
      const float h = 0.5f;
      float gx = plate({p.x + h, p.y}) - plate({p.x - h, p.y});
      float gy = plate({p.x, p.y + h}) - plate({p.x, p.y - h});
      float gl = std::sqrt(gx * gx + gy * gy);
      float facing = gl > 0 ? (gx * -0.45f + gy * -0.89f) / gl : 0.f;
      float v = (p.y - spot.y1) / float(spot.Height());
      Rgb c;
      if (d > -outline) {
        c = Rgb255(6, 6, 12);
      } else if (d > -outline - bevel) {
        // Polished bevel: bright where it faces the light.
        c = Mix(Rgb255(34, 38, 56), Rgb255(186, 196, 220), 0.5f + 0.5f * facing);
      } else {
        float depth = -outline - bevel - d;  // distance into the face
        Rgb face = lit ? Mix(Rgb255(96, 56, 14), Rgb255(52, 26, 8), v) : Mix(Rgb255(40, 44, 64), Rgb255(22, 24, 36), v);
        // The face sits lower than the bevel: a shadow along its upper edge.
        float shade = (1.f - std::clamp(depth / 3.f, 0.f, 1.f)) * std::max(facing, 0.f) * 0.5f;
        c = face * (1.f - shade);
      }
      Blend(img, x, y, c, cover);
    }
  }

  const Typeface& face = DisplayFace();
  TextStyle style{0.74f, 3.f, 0.f, 0.95f};
  float w = TextWidth(face, word, style);
  // Capitals span design rows kCapLine..kBaseLine; centre them on the face.
  float capMid = (kCapLine + kBaseLine) / 2.f * style.scale;
  ShapeSet text = LayoutText(face, word, {centre.x - w / 2 - 2.f * style.scale, centre.y - capMid}, style);
  if (lit) {
    Glow(img, text, spot, Rgb255(255, 140, 20), 4.f, 0.5f);
    DrawChrome(img, text, GoldChrome(centre.y - capMid * 0.9f, centre.y + capMid * 0.9f, 2.f));
  } else {
    DropShadow(img, text, {1, 1}, 0.8f, 0.9f);
    ChromeStyle steel = SteelChrome(centre.y - capMid, centre.y + capMid, 1.5f);
    steel.skyHigh = Rgb255(110, 124, 170);
    steel.skyLow = Rgb255(196, 206, 230);
    steel.groundHigh = Rgb255(90, 96, 124);
    steel.groundLow = Rgb255(160, 160, 180);
    steel.rimWidth = 0.6f;
    steel.glint = Rgb255(120, 120, 130);
    DrawChrome(img, text, steel);
  }
}

}  // namespace

RgbImage RenderMenuPicture(bool lit) {
  RgbImage img(kWidth, kHeight);
  PaintMastheadSky(img);
  PaintTitle(img);
  PaintRail(img, kRailTop);
  PaintField(img);
  PaintRail(img, kFieldBottom + 1);
  PaintDeck(img);
  PaintGroove(img);
  PaintFooter(img);
  PaintArrow(img, kButtonSpots[kBack], true, lit);
  PaintArrow(img, kButtonSpots[kForward], false, lit);
  PaintPlate(img, kButtonSpots[kPictures], "GRAPHIC", lit);
  PaintPlate(img, kButtonSpots[kMusic], "MUSIC", lit);
  PaintPlate(img, kButtonSpots[kExit], "EXIT", lit);
  return img;
}

MenuArt BuildMenuArt() {
  PaletteRules rules;
  rules.usable.fill(true);
  for (const PaletteRole& role : Roles()) rules.Fix(role.index, role.colour, role.pictureMayUse);

  RgbImage unlit = RenderMenuPicture(false);
  RgbImage lit = RenderMenuPicture(true);
  const RgbImage* sources[] = {&unlit, &lit};
  Palette palette = BuildPalette(sources, rules);
  DitherOptions dither;
  dither.maxMixDistance = 40.f;

  MenuArt art;
  art.face = MapToPalette(unlit, palette, rules.usable, dither);
  IndexedImage litMapped = MapToPalette(lit, palette, rules.usable, dither);
  for (int b = 0; b < kButtonCount; ++b) {
    const ButtonSpot& spot = kButtonSpots[size_t(b)];
    std::vector<uint8_t>& out = art.litButtons[size_t(b)];
    for (int y = spot.y1; y <= spot.y2; ++y)
      for (int x = spot.x1; x <= spot.x2; ++x) out.push_back(litMapped.at(x, y));
  }
  return art;
}

}  // namespace art::menu
