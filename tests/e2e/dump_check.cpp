// Counts the pixels of one colour index inside a rectangle of a 640x480
// dump and compares the count with an expectation.
// Usage: dump_check FILE.dmp INDEX X1 Y1 X2 Y2 OP N   (OP is =, > or <)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s FILE.dmp INDEX X1 Y1 X2 Y2 =|>|< N\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> dump((std::istreambuf_iterator<char>(in)), {});
  constexpr size_t kHeader = 9, kBanks = 5 * 65536;
  if (dump.size() != kHeader + kBanks + 768 || std::memcmp(dump.data(), "ZELTODMP", 8) != 0 || dump[8] != 2) {
    std::fprintf(stderr, "%s is not a dump of the 640x480 screen\n", argv[1]);
    return 2;
  }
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
