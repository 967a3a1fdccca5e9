// Checks on dumps of the 640x480 screen:
//   dump_check FILE.dmp INDEX X1 Y1 X2 Y2 OP N   the pixels of colour INDEX
//       inside the rectangle, counted and compared with N (OP is =, > or <)
//   dump_check FILE.dmp same|differs OTHER.dmp X1 Y1 X2 Y2   the rectangle
//       holds the same pixels in both dumps, or not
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
  if (!wantSame && !differ) std::printf("%s and %s are the same in (%d,%d)-(%d,%d)\n", argv[1], argv[3], x1, y1, x2, y2);
  return (differ == 0) == wantSame ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 8 && std::strcmp(argv[2], "same") == 0) return CompareRectangles(argv, true);
  if (argc == 8 && std::strcmp(argv[2], "differs") == 0) return CompareRectangles(argv, false);
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s FILE.dmp INDEX X1 Y1 X2 Y2 =|>|< N\n       %s FILE.dmp same|differs OTHER.dmp X1 Y1 X2 Y2\n",
                 argv[0], argv[0]);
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
