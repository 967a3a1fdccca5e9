// Checks on dumps of the 640x480 screen:
//   dump_check FILE.dmp INDEX X1 Y1 X2 Y2 OP N   the pixels of colour INDEX
//       inside the rectangle, counted and compared with N (OP is =, > or <)
//   dump_check FILE.dmp same|differs OTHER.dmp X1 Y1 X2 Y2   the rectangle
//       holds the same pixels in both dumps, or not
//   dump_check FILE.dmp vu BAR MIN MAX   bar BAR of the music menu's VU
//       meter is a proper bar (level lines 1..v in their colour bands, the
//       rest of lines 0..64 in colour 0) with MIN <= v <= MAX
//   dump_check FILE.dmp vu BAR   prints v of that proper bar
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kHeader = 9, kBanks = 5 * 65536;

bool ReadDump(const char* path, std::vector<unsigned char>& dump) {
  std::ifstream in(path, std::ios::binary);
  dump.assign(std::istreambuf_iterator<char>(in), {});
  if (dump.size() == kHeader + kBanks + 768 && std::memcmp(dump.data(), "ZELTODMP", 8) == 0 && dump[8] == 2)
    return true;
  std::fprintf(stderr, "%s is not a dump of the 640x480 screen\n", path);
  return false;
}

int CompareRectangles(char** argv, bool wantSame) {
  std::vector<unsigned char> a, b;
  if (!ReadDump(argv[1], a) || !ReadDump(argv[3], b)) return 2;
  const int x1 = std::atoi(argv[4]), y1 = std::atoi(argv[5]), x2 = std::atoi(argv[6]), y2 = std::atoi(argv[7]);
  long differ = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) differ += a[kHeader + size_t(y) * 640 + x] != b[kHeader + size_t(y) * 640 + x];
  if (wantSame && differ)
    std::printf("%s and %s differ in %ld pixels of (%d,%d)-(%d,%d)\n", argv[1], argv[3], differ, x1, y1, x2, y2);
  if (!wantSame && !differ)
    std::printf("%s and %s are the same in (%d,%d)-(%d,%d)\n", argv[1], argv[3], x1, y1, x2, y2);
  return (differ == 0) == wantSame ? 0 : 1;
}

// The VU meter at (410, 280): bar c covers columns 411 + 11c .. 420 + 11c,
// level line j is row 280 - 2j.
unsigned char VuColour(int level) {
  return level == 0 ? 0 : level <= 10 ? 251 : level <= 30 ? 32 : level <= 50 ? 255 : 249;
}

// The level of bar `bar`, or -1 when it is not a proper bar.
int VuLevel(const std::vector<unsigned char>& dump, int bar) {
  const auto line = [&](int level, unsigned char colour) {
    const size_t row = kHeader + size_t(280 - 2 * level) * 640 + size_t(411 + 11 * bar);
    for (int x = 0; x < 10; ++x)
      if (dump[row + x] != colour) return false;
    return true;
  };
  int level = 0;
  while (level < 64 && line(level + 1, VuColour(level + 1))) ++level;
  bool proper = line(0, 0);
  for (int j = level + 1; j <= 64; ++j) proper = proper && line(j, 0);
  return proper ? level : -1;
}

int CheckVuBar(int argc, char** argv) {
  std::vector<unsigned char> dump;
  if (!ReadDump(argv[1], dump)) return 2;
  const int bar = std::atoi(argv[3]);
  const int level = VuLevel(dump, bar);
  if (level < 0) {
    std::printf("%s: VU bar %d is not a proper bar\n", argv[1], bar);
    return 1;
  }
  if (argc == 4) {
    std::printf("%d\n", level);
    return 0;
  }
  const int low = std::atoi(argv[4]), high = std::atoi(argv[5]);
  if (level < low || level > high) {
    std::printf("%s: VU bar %d at level %d, expected %d..%d\n", argv[1], bar, level, low, high);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 6) && std::strcmp(argv[2], "vu") == 0) return CheckVuBar(argc, argv);
  if (argc == 8 && std::strcmp(argv[2], "same") == 0) return CompareRectangles(argv, true);
  if (argc == 8 && std::strcmp(argv[2], "differs") == 0) return CompareRectangles(argv, false);
  if (argc != 9) {
    std::fprintf(stderr,
                 "usage: %s FILE.dmp INDEX X1 Y1 X2 Y2 =|>|< N\n       %s FILE.dmp same|differs OTHER.dmp X1 Y1 X2 Y2\n"
                 "       %s FILE.dmp vu BAR [MIN MAX]\n",
                 argv[0], argv[0], argv[0]);
    return 2;
  }
  std::vector<unsigned char> dump;
  if (!ReadDump(argv[1], dump)) return 2;
  const int index = std::atoi(argv[2]);
  const int x1 = std::atoi(argv[3]), y1 = std::atoi(argv[4]), x2 = std::atoi(argv[5]), y2 = std::atoi(argv[6]);
  const char op = argv[7][0];
  const long expected = std::atol(argv[8]);
  long count = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) count += dump[kHeader + size_t(y) * 640 + x] == index;
  const bool ok = op == '=' ? count == expected : op == '>' ? count > expected : count < expected;
  if (!ok)
    std::printf("%s: %ld pixels of colour %d in (%d,%d)-(%d,%d), expected %c %ld\n", argv[1], count, index, x1, y1, x2,
                y2, op, expected);
  return ok ? 0 : 1;
}
