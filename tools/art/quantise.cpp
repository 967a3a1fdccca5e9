#include "quantise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

// Perceptual weights for squared channel differences.
constexpr float kWr = 3.f, kWg = 4.f, kWb = 2.f;

struct Vec3 {
  float r, g, b;
};

float Distance2(const Vec3& a, const Vec3& b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return kWr * dr * dr + kWg * dg * dg + kWb * db * db;
}

Vec3 FromRgb8(Rgb8 c) { return {float(c.r), float(c.g), float(c.b)}; }

struct Bin {
  Vec3 mean;
  float count;
};

// Histogram over 6-bit colours (what the DAC can show), each bin keeping
// the mean of the exact colours that fell into it.
std::vector<Bin> Histogram(std::span<const RgbImage* const> sources) {
  std::vector<float> count(1 << 18, 0.f);
  std::vector<Vec3> sum(1 << 18, Vec3{0, 0, 0});
  for (const RgbImage* image : sources) {
    for (const Rgb& p : image->pixels) {
      Rgb c = Clamp01(p);
      int key = (To6(c.r) << 12) | (To6(c.g) << 6) | To6(c.b);
      count[size_t(key)] += 1.f;
      sum[size_t(key)].r += c.r * 255.f;
      sum[size_t(key)].g += c.g * 255.f;
      sum[size_t(key)].b += c.b * 255.f;
    }
  }
  std::vector<Bin> bins;
  for (size_t k = 0; k < count.size(); ++k) {
    if (count[k] == 0) continue;
    bins.push_back({{sum[k].r / count[k], sum[k].g / count[k], sum[k].b / count[k]}, count[k]});
  }
  return bins;
}

struct Box {
  size_t begin, end;  // range of bins
  float score;
  int axis;
};

Box MakeBox(std::vector<Bin>& bins, size_t begin, size_t end) {
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  float total = 0;
  for (size_t i = begin; i < end; ++i) {
    const Vec3& m = bins[i].mean;
    lo = {std::min(lo.r, m.r), std::min(lo.g, m.g), std::min(lo.b, m.b)};
    hi = {std::max(hi.r, m.r), std::max(hi.g, m.g), std::max(hi.b, m.b)};
    total += bins[i].count;
  }
  float er = (hi.r - lo.r) * std::sqrt(kWr), eg = (hi.g - lo.g) * std::sqrt(kWg), eb = (hi.b - lo.b) * std::sqrt(kWb);
  int axis = (er >= eg && er >= eb) ? 0 : (eg >= eb ? 1 : 2);
  float extent = std::max({er, eg, eb});
  // Split where many pixels spread widely; the square root keeps small but
  // distinct areas (highlights, stars) from being starved.
  float score = (end - begin > 1) ? extent * extent * std::sqrt(total) : -1.f;
  return {begin, end, score, axis};
}

float Channel(const Vec3& v, int axis) { return axis == 0 ? v.r : (axis == 1 ? v.g : v.b); }

std::vector<Vec3> MedianCut(std::vector<Bin>& bins, int boxes) {
  std::vector<Box> queue;
  if (!bins.empty()) queue.push_back(MakeBox(bins, 0, bins.size()));
  while (int(queue.size()) < boxes) {
    auto it =
        std::max_element(queue.begin(), queue.end(), [](const Box& a, const Box& b) { return a.score < b.score; });
    if (it->score < 0) break;
    Box box = *it;
    queue.erase(it);
    std::sort(bins.begin() + long(box.begin), bins.begin() + long(box.end), [&](const Bin& a, const Bin& b) {
      float ca = Channel(a.mean, box.axis), cb = Channel(b.mean, box.axis);
      if (ca != cb) return ca < cb;
      // Total order, so the result never depends on the sort.
      if (a.mean.r != b.mean.r) return a.mean.r < b.mean.r;
      if (a.mean.g != b.mean.g) return a.mean.g < b.mean.g;
      return a.mean.b < b.mean.b;
    });
    float total = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += bins[i].count;
    float half = 0;
    size_t split = box.begin + 1;
    for (size_t i = box.begin; i < box.end - 1; ++i) {
      half += bins[i].count;
      split = i + 1;
      if (half >= total / 2) break;
    }
    queue.push_back(MakeBox(bins, box.begin, split));
    queue.push_back(MakeBox(bins, split, box.end));
  }
  std::vector<Vec3> centres;
  for (const Box& box : queue) {
    Vec3 s{0, 0, 0};
    float n = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
      s.r += bins[i].mean.r * bins[i].count;
      s.g += bins[i].mean.g * bins[i].count;
      s.b += bins[i].mean.b * bins[i].count;
      n += bins[i].count;
    }
    centres.push_back({s.r / n, s.g / n, s.b / n});
  }
  return centres;
}

Rgb8 Snap(const Vec3& v) { return Snap6({v.r / 255.f, v.g / 255.f, v.b / 255.f}); }

}  // namespace

PaletteRules PaletteRules::AllFree() {
  PaletteRules rules;
  rules.usable.fill(true);
  return rules;
}

void PaletteRules::Fix(int index, Rgb8 colour, bool usableByPicture) {
  fixed[size_t(index)] = true;
  fixedColours[size_t(index)] = colour;
  usable[size_t(index)] = usableByPicture;
}

Palette BuildPalette(std::span<const RgbImage* const> sources, const PaletteRules& rules) {
  std::vector<int> freeSlots;
  for (int i = 0; i < 256; ++i)
    if (!rules.fixed[size_t(i)]) freeSlots.push_back(i);

  std::vector<Bin> bins = Histogram(sources);
  std::vector<Vec3> fixedUsable;
  for (int i = 0; i < 256; ++i)
    if (rules.fixed[size_t(i)] && rules.usable[size_t(i)])
      fixedUsable.push_back(FromRgb8(rules.fixedColours[size_t(i)]));

  std::vector<Vec3> centres = MedianCut(bins, int(freeSlots.size()));

  // k-means: the fixed colours take part in the assignment (they serve the
  // picture too) but stay where they are.
  std::vector<Vec3> sums(centres.size());
  std::vector<float> counts(centres.size());
  for (int iteration = 0; iteration < 12; ++iteration) {
    std::fill(sums.begin(), sums.end(), Vec3{0, 0, 0});
    std::fill(counts.begin(), counts.end(), 0.f);
    for (const Bin& bin : bins) {
      float best = 1e30f;
      int bestIndex = -1;
      for (size_t c = 0; c < centres.size(); ++c) {
        float d = Distance2(bin.mean, centres[c]);
        if (d < best) best = d, bestIndex = int(c);
      }
      for (const Vec3& f : fixedUsable)
        if (Distance2(bin.mean, f) < best) {
          bestIndex = -1;
          break;
        }
      if (bestIndex < 0) continue;
      Vec3& s = sums[size_t(bestIndex)];
      s.r += bin.mean.r * bin.count;
      s.g += bin.mean.g * bin.count;
      s.b += bin.mean.b * bin.count;
      counts[size_t(bestIndex)] += bin.count;
    }
    for (size_t c = 0; c < centres.size(); ++c)
      if (counts[c] > 0) centres[c] = {sums[c].r / counts[c], sums[c].g / counts[c], sums[c].b / counts[c]};
  }

  Palette palette{};
  for (int i = 0; i < 256; ++i)
    if (rules.fixed[size_t(i)]) palette[size_t(i)] = rules.fixedColours[size_t(i)];
  for (size_t s = 0; s < freeSlots.size(); ++s)
    palette[size_t(freeSlots[s])] = s < centres.size() ? Snap(centres[s]) : Rgb8{};
  return palette;
}

namespace {

// 8x8 Bayer thresholds, 0..63.
constexpr uint8_t kBayer8[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

constexpr int kCandidates = 6;
// Weight of the charge for mixing two colours (times their squared distance).
constexpr float kMixPenalty = 0.05f;

struct Choice {
  uint8_t a, b;
  float ratio;  // share of b
};

// Best mix of two nearby palette colours for `target`: the pair and ratio
// whose blend comes closest, with a penalty for mixing colours far apart.
Choice ChooseMix(const Vec3& target, const std::vector<Vec3>& colours, const std::vector<uint8_t>& indices,
                 const DitherOptions& options) {
  int nearest[kCandidates];
  float nearestD[kCandidates];
  int found = 0;
  for (size_t i = 0; i < colours.size(); ++i) {
    float d = Distance2(target, colours[i]);
    if (found < kCandidates) {
      nearest[found] = int(i), nearestD[found] = d, ++found;
    } else if (d < nearestD[kCandidates - 1]) {
      nearest[kCandidates - 1] = int(i), nearestD[kCandidates - 1] = d;
    } else {
      continue;
    }
    for (int k = found - 1; k > 0 && nearestD[k] < nearestD[k - 1]; --k) {
      std::swap(nearestD[k], nearestD[k - 1]);
      std::swap(nearest[k], nearest[k - 1]);
    }
  }
  Choice best{indices[size_t(nearest[0])], indices[size_t(nearest[0])], 0.f};
  if (!options.enabled) return best;
  float bestError = nearestD[0];
  const float maxMix2 = options.maxMixDistance * options.maxMixDistance * (kWr + kWg + kWb) / 3.f;
  for (int i = 0; i < found; ++i) {
    for (int j = i + 1; j < found; ++j) {
      const Vec3& a = colours[size_t(nearest[i])];
      const Vec3& b = colours[size_t(nearest[j])];
      Vec3 ab{b.r - a.r, b.g - a.g, b.b - a.b};
      float span2 = Distance2(a, b);
      if (span2 <= 0 || span2 > maxMix2) continue;
      Vec3 at{target.r - a.r, target.g - a.g, target.b - a.b};
      float t = (kWr * at.r * ab.r + kWg * at.g * ab.g + kWb * at.b * ab.b) / span2;
      t = std::clamp(t, 0.f, 1.f);
      t = std::round(t * 64.f) / 64.f;
      Vec3 mix{a.r + ab.r * t, a.g + ab.g * t, a.b + ab.b * t};
      // Mixing is charged for how far apart the pair is, so a close single
      // colour wins over a noisy blend of distant ones.
      float error = Distance2(target, mix) + span2 * t * (1 - t) * kMixPenalty;
      if (error < bestError) {
        bestError = error;
        best = {indices[size_t(nearest[i])], indices[size_t(nearest[j])], t};
      }
    }
  }
  return best;
}

}  // namespace

IndexedImage MapToPalette(const RgbImage& image, const Palette& palette, const std::array<bool, 256>& usable,
                          const DitherOptions& options) {
  std::vector<Vec3> colours;
  std::vector<uint8_t> indices;
  for (int i = 0; i < 256; ++i) {
    if (!usable[size_t(i)]) continue;
    // The first of equal colours serves; duplicates would only split mixes.
    Vec3 c = FromRgb8(palette[size_t(i)]);
    bool duplicate = false;
    for (const Vec3& o : colours) duplicate |= (o.r == c.r && o.g == c.g && o.b == c.b);
    if (duplicate) continue;
    colours.push_back(c);
    indices.push_back(uint8_t(i));
  }
  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  out.palette = palette;
  out.pixels.resize(image.pixels.size());
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      Rgb c = Clamp01(image.at(x, y));
      Choice choice = ChooseMix({c.r * 255.f, c.g * 255.f, c.b * 255.f}, colours, indices, options);
      float threshold = (kBayer8[y & 7][x & 7] + 0.5f) / 64.f;
      out.pixels[size_t(y) * image.width + x] = threshold < choice.ratio ? choice.b : choice.a;
    }
  }
  return out;
}

}  // namespace art
