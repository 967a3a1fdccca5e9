// The PC keys the machine knows: one table for the window's keyboard, the
// scripts and the recordings.
#include "platform/machine/pc_keys.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// A table laid out by hand, one entry a line.
// clang-format off
constexpr PcKey kPcKeys[] = {
    // name, make code, extended, character, USB usage
    {"Esc", 1, false, 27, 41},        {"Enter", 28, false, 13, 40},    {"Enter", 28, false, 13, 88},
    {"Space", 57, false, 32, 44},     {"Tab", 15, false, 9, 43},       {"Backspace", 14, false, 8, 42},
    {"Left", 75, true, 0, 80},        {"Right", 77, true, 0, 79},      {"Up", 72, true, 0, 82},
    {"Down", 80, true, 0, 81},        {"Home", 71, true, 0, 74},       {"End", 79, true, 0, 77},
    {"PgUp", 73, true, 0, 75},        {"PgDn", 81, true, 0, 78},       {"Ins", 82, true, 0, 73},
    {"Del", 83, true, 0, 76},
    {"F1", 59, true, 0, 58}, {"F2", 60, true, 0, 59}, {"F3", 61, true, 0, 60}, {"F4", 62, true, 0, 61},
    {"F5", 63, true, 0, 62}, {"F6", 64, true, 0, 63}, {"F7", 65, true, 0, 64}, {"F8", 66, true, 0, 65},
    {"F9", 67, true, 0, 66}, {"F10", 68, true, 0, 67}, {"F11", 87, true, 0, 68}, {"F12", 88, true, 0, 69},
    {"a", 30, false, 'a', 4}, {"b", 48, false, 'b', 5}, {"c", 46, false, 'c', 6}, {"d", 32, false, 'd', 7}, {"e", 18, false, 'e', 8},
    {"f", 33, false, 'f', 9}, {"g", 34, false, 'g', 10}, {"h", 35, false, 'h', 11}, {"i", 23, false, 'i', 12}, {"j", 36, false, 'j', 13},
    {"k", 37, false, 'k', 14}, {"l", 38, false, 'l', 15}, {"m", 50, false, 'm', 16}, {"n", 49, false, 'n', 17}, {"o", 24, false, 'o', 18},
    {"p", 25, false, 'p', 19}, {"q", 16, false, 'q', 20}, {"r", 19, false, 'r', 21}, {"s", 31, false, 's', 22}, {"t", 20, false, 't', 23},
    {"u", 22, false, 'u', 24}, {"v", 47, false, 'v', 25}, {"w", 17, false, 'w', 26}, {"x", 45, false, 'x', 27}, {"y", 21, false, 'y', 28},
    {"z", 44, false, 'z', 29},
    {"1", 2, false, '1', 30}, {"2", 3, false, '2', 31}, {"3", 4, false, '3', 32}, {"4", 5, false, '4', 33}, {"5", 6, false, '5', 34},
    {"6", 7, false, '6', 35}, {"7", 8, false, '7', 36}, {"8", 9, false, '8', 37}, {"9", 10, false, '9', 38}, {"0", 11, false, '0', 39},
    // Keys a script cannot name: their make code reaches port 60h, their
    // characters come as typed text.
    {"", 12, false, 0, 45}, {"", 13, false, 0, 46}, {"", 26, false, 0, 47}, {"", 27, false, 0, 48}, {"", 43, false, 0, 49},
    {"", 39, false, 0, 51}, {"", 40, false, 0, 52}, {"", 41, false, 0, 53}, {"", 51, false, 0, 54}, {"", 52, false, 0, 55},
    {"", 53, false, 0, 56}, {"", 29, false, 0, 224}, {"", 42, false, 0, 225}, {"", 56, false, 0, 226}, {"", 54, false, 0, 229},
};
// clang-format on

template <typename Match>
const PcKey* FindKey(Match match) {
  const PcKey* end = std::end(kPcKeys);
  // The search runs from the top, so table order settles duplicates: the name "Enter" and make
  // code 28 both give the entry with usage 40. Of the three lookups, only the one by usage reaches
  // the entry with usage 88.
  const PcKey* key = std::find_if(std::begin(kPcKeys), end, match);
  // find_if answers a miss with the end pointer, which must not be read through, so callers get
  // null instead and have to test for it.
  return key == end ? nullptr : key;
}

}  // namespace

// The span views the constant table itself, so it and the pointers the lookups return stay valid
// for the whole run. It holds the unnamed keys and both Enter entries too, so a caller listing
// names meets blanks and a repeat.
std::span<const PcKey> PcKeys() { return kPcKeys; }

const PcKey* FindPcKeyByName(std::string_view name) {
  // Keys that scripts cannot name carry an empty name, so an empty request would otherwise match
  // the first of them.
  if (name.empty()) return nullptr;
  // The whole name has to match, case included: "PgUp" is found, "pgup" is not.
  return FindKey([&](const PcKey& key) { return name == key.name; });
}

const PcKey* FindPcKeyByUsbUsage(uint16_t usage) {
  return FindKey([&](const PcKey& key) { return key.usbUsage == usage; });
}

const PcKey* FindPcKeyByMakeCode(uint8_t makeCode) {
  // The largest make code in the table is 88, so a release code such as 28 + 128 = 156 finds
  // nothing until the caller takes off the 128.
  return FindKey([&](const PcKey& key) { return key.makeCode == makeCode; });
}

}  // namespace platform
