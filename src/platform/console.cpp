// The text console: the terminal the program was started from.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/machine.h"

namespace platform {

namespace {

// Code page 866, 80h..FFh, as Unicode.
constexpr char16_t kCp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes one UTF-8 sequence; malformed bytes come out as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t code = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (byte(i++) & 0x3F);
  }
  return code;
}

bool toTerminal() {
  static const bool terminal = isatty(STDOUT_FILENO) == 1;
  return terminal;
}

constexpr int kConsoleColumns = 80;
int cursorColumn = 1;

// The console wraps after the 80th column, as the text screen does.
void TrackCursor(std::string_view cp866) {
  for (char c : cp866) {
    if (c == '\n' || c == '\r') cursorColumn = 1;
    else if (++cursorColumn > kConsoleColumns) cursorColumn = 1;
  }
}

// The colours the program leaves set belong to its own text screen, not to
// the shell that comes after it: the terminal gets its defaults back.
void RestoreTerminalColours() {
  std::fputs("\x1b[0m", stdout);
  std::fflush(stdout);
}

}  // namespace

std::string Cp866ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) out += ' ';
    else if (byte < 0x80) out += static_cast<char>(byte);
    else AppendUtf8(out, kCp866High[byte - 0x80]);
  }
  return out;
}

std::string Utf8ToCp866(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const char32_t code = NextCodePoint(text, i);
    if (code < 0x80) {
      out += static_cast<char>(code);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 128; ++k)
      if (kCp866High[k] == code) mapped = static_cast<char>(0x80 + k);
    out += mapped;
  }
  return out;
}

void ConsoleWrite(std::string_view cp866) {
  TrackCursor(cp866);
  const std::string utf8 = Cp866ToUtf8(cp866);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void ConsoleWriteLine(std::string_view cp866) {
  ConsoleWrite(cp866);
  ConsoleWrite("\n");
}

void ConsoleSetAttribute(uint8_t attribute) {
  if (!toTerminal()) return;
  static const bool restoreAtExit = std::atexit(RestoreTerminalColours) == 0;
  (void)restoreAtExit;
  // VGA colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int ink = attribute & 0x0F;
  const int paper = (attribute >> 4) & 0x07;
  std::printf("\x1b[0;%d;%d%sm", (ink & 8 ? 90 : 30) + kAnsi[ink & 7], 40 + kAnsi[paper],
              attribute & 0x80 ? ";5" : "");
  std::fflush(stdout);
}

void ConsoleClear() {
  cursorColumn = 1;
  if (!toTerminal()) return;
  std::fputs("\x1b[2J\x1b[H", stdout);
  std::fflush(stdout);
}

int ConsoleColumn() { return cursorColumn; }

}  // namespace platform
