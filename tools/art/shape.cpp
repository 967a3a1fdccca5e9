#include "shape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

struct PathReader {
  std::string_view text;
  size_t pos = 0;

  void SkipBlanks() {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == ',' || text[pos] == '\n' || text[pos] == '\t' || text[pos] == ';'))
      ++pos;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos >= text.size();
  }
  char Command() {
    SkipBlanks();
    return text[pos++];
  }
  float Number() {
    SkipBlanks();
    float value = 0;
    auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (error != std::errc()) throw std::runtime_error("bad number in path: " + std::string(text));
    pos = size_t(end - text.data());
    return value;
  }
};

Vec2 ArcPoint(float cx, float cy, float rx, float ry, float degrees) {
  float a = degrees * kPi / 180.f;
  return {cx + rx * std::cos(a), cy - ry * std::sin(a)};
}

float SegmentDistance2(Vec2 p, const Segment& s) {
  Vec2 ab = s.b - s.a, ap = p - s.a;
  float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.f, 1.f) : 0.f;
  Vec2 d = ap - ab * t;
  return d.x * d.x + d.y * d.y;
}

void Grow(Shape& shape, Vec2 p, float margin) {
  shape.boundsMin = {std::min(shape.boundsMin.x, p.x - margin), std::min(shape.boundsMin.y, p.y - margin)};
  shape.boundsMax = {std::max(shape.boundsMax.x, p.x + margin), std::max(shape.boundsMax.y, p.y + margin)};
}

}  // namespace

PathSet ParsePath(std::string_view path) {
  PathSet set;
  PathReader in{path};
  Polyline* open = nullptr;
  auto start = [&](Vec2 p) {
    set.lines.push_back({{p}, false});
    open = &set.lines.back();
  };
  auto lineTo = [&](Vec2 p) {
    if (!open)
      start(p);
    else
      open->points.push_back(p);
  };
  auto current = [&]() { return open ? open->points.back() : Vec2{}; };
  while (!in.AtEnd()) {
    char command = in.Command();
    switch (command) {
      case 'M': {
        float x = in.Number(), y = in.Number();
        start({x, y});
        break;
      }
      case 'L': {
        float x = in.Number(), y = in.Number();
        lineTo({x, y});
        break;
      }
      case 'Q': {
        Vec2 p0 = current();
        float cx = in.Number(), cy = in.Number(), x = in.Number(), y = in.Number();
        for (int i = 1; i <= 16; ++i) {
          float t = i / 16.f, u = 1 - t;
          lineTo({u * u * p0.x + 2 * u * t * cx + t * t * x, u * u * p0.y + 2 * u * t * cy + t * t * y});
        }
        break;
      }
      case 'C': {
        Vec2 p0 = current();
        float ax = in.Number(), ay = in.Number(), bx = in.Number(), by = in.Number();
        float x = in.Number(), y = in.Number();
        for (int i = 1; i <= 24; ++i) {
          float t = i / 24.f, u = 1 - t;
          float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
          lineTo({w0 * p0.x + w1 * ax + w2 * bx + w3 * x, w0 * p0.y + w1 * ay + w2 * by + w3 * y});
        }
        break;
      }
      case 'A': {
        float cx = in.Number(), cy = in.Number(), rx = in.Number(), ry = in.Number();
        float a0 = in.Number(), a1 = in.Number();
        int steps = std::max(8, int(std::ceil(std::fabs(a1 - a0) / 5.f)));
        for (int i = 0; i <= steps; ++i) lineTo(ArcPoint(cx, cy, rx, ry, a0 + (a1 - a0) * i / steps));
        break;
      }
      case 'E': {
        float cx = in.Number(), cy = in.Number(), rx = in.Number(), ry = in.Number();
        start(ArcPoint(cx, cy, rx, ry, 0));
        for (int i = 1; i < 72; ++i) open->points.push_back(ArcPoint(cx, cy, rx, ry, i * 5.f));
        open->closed = true;
        open = nullptr;
        break;
      }
      case 'D': {
        float x = in.Number(), y = in.Number(), r = in.Number();
        set.dots.push_back({{x, y}, r});
        break;
      }
      case 'Z':
        if (open) open->closed = true;
        open = nullptr;
        break;
      default: throw std::runtime_error("unknown path command in: " + std::string(path));
    }
  }
  return set;
}

void Shape::AddStroke(const PathSet& paths, const Placement& place) {
  const float squash = penX / penY;
  for (const Polyline& line : paths.lines) {
    size_t n = line.points.size();
    size_t edges = line.closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
      Vec2 a = place.Apply(line.points[i]), b = place.Apply(line.points[(i + 1) % n]);
      Grow(*this, a, std::max(penX, penY));
      Grow(*this, b, std::max(penX, penY));
      strokes.push_back({{a.x, a.y * squash}, {b.x, b.y * squash}});
    }
    if (n == 1) {
      Vec2 a = place.Apply(line.points[0]);
      Grow(*this, a, std::max(penX, penY));
      strokes.push_back({{a.x, a.y * squash}, {a.x, a.y * squash}});
    }
  }
  for (const Dot& dot : paths.dots) {
    Dot placed{place.Apply(dot.centre), dot.radius * place.scale};
    Grow(*this, placed.centre, placed.radius);
    dots.push_back(placed);
  }
}

void Shape::AddFill(const PathSet& paths, const Placement& place) {
  for (const Polyline& line : paths.lines) {
    size_t n = line.points.size();
    for (size_t i = 0; i < n; ++i) {
      Vec2 a = place.Apply(line.points[i]), b = place.Apply(line.points[(i + 1) % n]);
      Grow(*this, a, 0);
      fillEdges.push_back({a, b});
    }
  }
  for (const Dot& dot : paths.dots) {
    Dot placed{place.Apply(dot.centre), dot.radius * place.scale};
    Grow(*this, placed.centre, placed.radius);
    dots.push_back(placed);
  }
}

float Shape::Distance(Vec2 p) const {
  float best = 1e9f;
  if (!strokes.empty()) {
    Vec2 q{p.x, p.y * penX / penY};
    float d2 = 1e18f;
    for (const Segment& s : strokes) d2 = std::min(d2, SegmentDistance2(q, s));
    best = std::sqrt(d2) - penX;
  }
  for (const Dot& dot : dots) {
    Vec2 d = p - dot.centre;
    best = std::min(best, std::sqrt(d.x * d.x + d.y * d.y) - dot.radius);
  }
  if (!fillEdges.empty()) {
    float d2 = 1e18f;
    bool inside = false;
    for (const Segment& s : fillEdges) {
      d2 = std::min(d2, SegmentDistance2(p, s));
      // Even-odd crossing test along +x.
      if ((s.a.y > p.y) != (s.b.y > p.y)) {
        float x = s.a.x + (p.y - s.a.y) * (s.b.x - s.a.x) / (s.b.y - s.a.y);
        if (x > p.x) inside = !inside;
      }
    }
    float d = std::sqrt(d2);
    best = std::min(best, inside ? -d : d);
  }
  return best - inflate;
}

float ShapeSet::Distance(Vec2 p, float reach) const {
  float best = reach;
  for (const Shape& s : shapes) {
    float margin = std::max(best, 0.f) + s.inflate;
    if (p.x < s.boundsMin.x - margin || p.x > s.boundsMax.x + margin || p.y < s.boundsMin.y - margin ||
        p.y > s.boundsMax.y + margin)
      continue;
    best = std::min(best, s.Distance(p));
  }
  return best;
}

Vec2 ShapeSet::Normal(Vec2 p, float reach) const {
  const float h = 0.35f;
  float dx = Distance({p.x + h, p.y}, reach) - Distance({p.x - h, p.y}, reach);
  float dy = Distance({p.x, p.y + h}, reach) - Distance({p.x, p.y - h}, reach);
  float len = std::sqrt(dx * dx + dy * dy);
  return len > 1e-6f ? Vec2{dx / len, dy / len} : Vec2{0, -1};
}

Vec2 ShapeSet::BoundsMin() const {
  Vec2 m{1e9f, 1e9f};
  for (const Shape& s : shapes)
    m = {std::min(m.x, s.boundsMin.x - s.inflate), std::min(m.y, s.boundsMin.y - s.inflate)};
  return m;
}

Vec2 ShapeSet::BoundsMax() const {
  Vec2 m{-1e9f, -1e9f};
  for (const Shape& s : shapes)
    m = {std::max(m.x, s.boundsMax.x + s.inflate), std::max(m.y, s.boundsMax.y + s.inflate)};
  return m;
}

}  // namespace art
