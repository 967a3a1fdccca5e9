#include "code_page.h"

#include "codepage/code_page.h"

namespace fontgen {

namespace {

constexpr char32_t kPictograms[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char32_t kHouse = 0x2302;

std::array<char32_t, 256> BuildCharacterSet() {
  std::array<char32_t, 256> set{};
  for (int code = 0; code < 0x20; ++code) set[code] = kPictograms[code];
  for (int code = 0x20; code < 0x7F; ++code) set[code] = char32_t(code);
  set[0x7F] = kHouse;
  // The upper half is the reader's code page, so that a byte shows the
  // character the tools and the console mean by it.
  for (int code = 0x80; code < 0x100; ++code) set[code] = codepage::DecodeCp866(static_cast<uint8_t>(code));
  return set;
}

}  // namespace

const std::array<char32_t, 256>& PcCharacterSet() {
  static const std::array<char32_t, 256> set = BuildCharacterSet();
  return set;
}

std::vector<char32_t> StandInsFor(char32_t character) {
  switch (character) {
    case 0x25BA: return {0x25B6, 0x25B8};  // black right-pointing pointer
    case 0x25C4: return {0x25C0, 0x25C2};  // black left-pointing pointer
    case 0x2219: return {0x00B7};          // bullet operator
    case 0x00A0: return {0x0020};          // no-break space
    default: return {};
  }
}

}  // namespace fontgen
