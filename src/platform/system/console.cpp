// The text console: the terminal the program was started from.
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/text_conversion.h"

#ifdef __EMSCRIPTEN__
// isatty answers 1 for every stream under emscripten: the page's console
// panel is a terminal, and node knows whether its standard output is one
// (library_zelto.js).
extern "C" int zelto_web_stdout_is_terminal(void);
#endif

namespace platform {

namespace {

bool toTerminal() {
#ifdef __EMSCRIPTEN__
  static const bool terminal = zelto_web_stdout_is_terminal() == 1;
#else
  static const bool terminal = isatty(STDOUT_FILENO) == 1;
#endif
  return terminal;
}

constexpr int kConsoleColumns = 80;
int cursorColumn = 1;

// The console wraps after the 80th column, as the text screen does.
void TrackCursor(std::string_view cp866) {
  for (char c : cp866) {
    if (c == '\n' || c == '\r')
      cursorColumn = 1;
    else if (++cursorColumn > kConsoleColumns)
      cursorColumn = 1;
  }
}

// The colours the program leaves set belong to its own text screen, not to
// the shell that comes after it: the terminal gets its defaults back.
void RestoreTerminalColours() {
  std::fputs("\x1b[0m", stdout);
  std::fflush(stdout);
}

#ifndef __EMSCRIPTEN__
// The console's character set: the one the user's locale names (LC_ALL,
// LC_CTYPE, LANG), in which the text is converted from UTF-8 through iconv,
// a character the set lacks as its nearest look-alike or "?". UTF-8 is
// written as it is, and so is the C locale's plain ASCII: that is what a
// service or a test run gets by default, not a choice of the user's, and a
// journal takes UTF-8. The program's own locale stays "C".
class ConsoleCharset {
 public:
  ConsoleCharset() {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return;
    const std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    if (codeset == "UTF-8" || codeset == "ANSI_X3.4-1968") return;
    convert_ = iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
  }
  ~ConsoleCharset() {
    if (Converts()) iconv_close(convert_);
  }
  bool Converts() const { return convert_ != reinterpret_cast<iconv_t>(-1); }

  std::string FromUtf8(const std::string& utf8) {
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(utf8.data());
    size_t left = utf8.size();
    iconv(convert_, nullptr, nullptr, nullptr, nullptr);
    while (left > 0) {
      char* at = buffer;
      size_t room = sizeof buffer;
      const size_t done = iconv(convert_, &in, &left, &at, &room);
      out.append(buffer, static_cast<size_t>(at - buffer));
      if (done == static_cast<size_t>(-1) && errno != E2BIG) {
        // A character even transliteration cannot give: a question mark.
        size_t skip = 1;
        while (skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        out += '?';
        in += skip;
        left -= skip;
      }
    }
    return out;
  }

 private:
  iconv_t convert_ = reinterpret_cast<iconv_t>(-1);
};

std::string ForConsole(const std::string& utf8) {
  static ConsoleCharset charset;
  return charset.Converts() ? charset.FromUtf8(utf8) : utf8;
}
#else
// The page's console panel takes UTF-8.
std::string ForConsole(const std::string& utf8) { return utf8; }
#endif

}  // namespace

void ConsoleWrite(std::string_view cp866) {
  TrackCursor(cp866);
  const std::string text = ForConsole(Cp866ToUtf8(cp866));
  std::fwrite(text.data(), 1, text.size(), stdout);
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
  std::printf("\x1b[0;%d;%d%sm", (ink & 8 ? 90 : 30) + kAnsi[ink & 7], 40 + kAnsi[paper], attribute & 0x80 ? ";5" : "");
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
