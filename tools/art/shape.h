// Vector shapes: outlines written in a small path language, flattened to
// line segments, and measured as signed distance fields (negative inside).
// Strokes are drawn with an elliptical pen, so stems and bars can differ in
// weight as with a broad nib; fills are closed contours, even-odd.
#pragma once

#include <string_view>
#include <vector>

namespace art {

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }

// Path language, numbers separated by blanks or commas, y pointing down:
//   M x y              start a new path
//   L x y              line to
//   Q cx cy x y        quadratic curve to
//   C ax ay bx by x y  cubic curve to
//   A cx cy rx ry a b  elliptic arc from angle a to b (degrees, 90 = up),
//                      joined to the path by a line when one is open
//   E cx cy rx ry      a whole ellipse, a closed path of its own
//   D x y r            a round dot of radius r
//   Z                  close the path
struct Polyline {
  std::vector<Vec2> points;
  bool closed = false;
};

struct Dot {
  Vec2 centre;
  float radius;
};

struct PathSet {
  std::vector<Polyline> lines;
  std::vector<Dot> dots;
};

PathSet ParsePath(std::string_view path);

// Maps design coordinates to the target: scale, then shear (x moves right
// by `slant` per unit of height above `slantBase`), then offset.
struct Placement {
  float scale = 1;
  Vec2 offset{};
  float slant = 0;
  float slantBase = 0;

  Vec2 Apply(Vec2 p) const { return {offset.x + scale * (p.x + slant * (slantBase - p.y)), offset.y + scale * p.y}; }
};

struct Segment {
  Vec2 a, b;
};

// One shape: stroked paths with a pen of half-widths (penX, penY), dots,
// and filled contours.
struct Shape {
  std::vector<Segment> strokes;  // in pen space: y scaled by penX / penY
  float penX = 1, penY = 1;
  std::vector<Dot> dots;
  std::vector<Segment> fillEdges;
  Vec2 boundsMin{1e9f, 1e9f}, boundsMax{-1e9f, -1e9f};
  float inflate = 0;  // grows the shape outwards, rounding its corners

  float Distance(Vec2 p) const;
  void AddStroke(const PathSet& paths, const Placement& place);
  void AddFill(const PathSet& paths, const Placement& place);
};

// A union of shapes (for instance the glyphs of a line of text), each
// looked at only when the point lies near its bounds.
struct ShapeSet {
  std::vector<Shape> shapes;

  // Signed distance, exact up to `reach`; beyond it only "far" is known.
  float Distance(Vec2 p, float reach = 64.f) const;
  // Outward unit normal from central differences.
  Vec2 Normal(Vec2 p, float reach = 64.f) const;
  Vec2 BoundsMin() const;
  Vec2 BoundsMax() const;
};

}  // namespace art
