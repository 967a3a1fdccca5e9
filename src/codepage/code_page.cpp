#include "codepage/code_page.h"

#include <array>

namespace codepage {

namespace {

constexpr std::array<char16_t, 128> kHighHalf = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Standard code page 866 at the places where the reader's font differs.
struct Alias {
  char16_t character;
  uint8_t byte;
};
constexpr std::array<Alias, 10> kStandardCp866 = {{{0x0401, 0xF0},
                                                   {0x0451, 0xF1},
                                                   {0x0404, 0xF2},
                                                   {0x0454, 0xF3},
                                                   {0x0407, 0xF4},
                                                   {0x0457, 0xF5},
                                                   {0x040E, 0xF6},
                                                   {0x045E, 0xF7},
                                                   {0x2116, 0xFC},
                                                   {0x00A4, 0xFD}}};

}  // namespace

std::optional<uint8_t> EncodeCp866(char32_t character) {
  if (character < 0x80) return static_cast<uint8_t>(character);
  for (size_t i = 0; i < kHighHalf.size(); ++i)
    if (kHighHalf[i] == character) return static_cast<uint8_t>(0x80 + i);
  for (const Alias& alias : kStandardCp866)
    if (alias.character == character) return alias.byte;
  return std::nullopt;
}

char32_t DecodeCp866(uint8_t byte) { return byte < 0x80 ? byte : kHighHalf[byte - 0x80]; }

void AppendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

std::string Cp866ToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size());
  for (const char c : cp866) AppendUtf8(out, DecodeCp866(static_cast<uint8_t>(c)));
  return out;
}

std::optional<char32_t> NextUtf8(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return text[at++];
  const int extra = lead > 0xF4 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (extra < 0) return std::nullopt;
  char32_t character = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if (at + k >= text.size() || (byte(at + k) & 0xC0) != 0x80) return std::nullopt;
    character = (character << 6) | (byte(at + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (character < kSmallest[extra] || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
    return std::nullopt;
  at += extra + 1;
  return character;
}

std::string EscapeControlBytes(std::string_view text, bool keepLineLayout) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool layout = keepLineLayout &&
                        (byte == '\t' || byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n'));
    if ((byte < 0x20 && !layout) || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace codepage
