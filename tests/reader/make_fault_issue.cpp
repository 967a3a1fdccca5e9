// Puts a text that breaks the issue's rules into the editorial's slot of a
// built issue: a line wider than the screen, a line of 130 characters, tabs
// and control characters, colour codes at line ends, a lone line feed and a
// lone carriage return, and bytes that run out after 21 of its 34 lines.
// mkissue refuses such a text, so it is written here, scrambled with the
// issue's own key.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "issue/catalogue.h"
#include "issue/layout.h"
#include "issue/scramble.h"

namespace {

std::string FaultText(size_t slotBytes) {
  std::string text = "ZELTO#3 fault.txt\r\n";
  std::string wide = "@4";
  for (int i = 0; i < 9; ++i) wide += "0123456789";
  text += wide + "\r\n";
  text += "tab\there bell\x07 ctrl-Z\x1a esc\x1b end\r\n";
  text += "code at the end@2\r\n";
  text += "@9 nine and @0 zero and x@\r\n";
  text += "ab@2cd@1ef\r\n";
  text += std::string(130, 'y') + "\r\n";
  text += "lone\nLF\r\n";
  text += "lone CR follows\r";
  for (int n = 9; n <= 20; ++n) text += "line " + std::to_string(n) + "\r\n";
  // Line 21 has no carriage return: the bytes end inside it.
  text += "line 21 ";
  text.resize(slotBytes, '.');
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fault_issue ISSUE_FILE\n");
    return 2;
  }
  std::vector<uint8_t> image;
  {
    std::ifstream in(argv[1], std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (image.size() != issue::kDataFileBytes) {
    std::fprintf(stderr, "%s is not an issue file\n", argv[1]);
    return 1;
  }
  const std::span<const uint8_t> block(image.data() + issue::kTextBlockBase, issue::kTextBlockBytes);
  const uint8_t key = issue::ChooseScrambleKey(block);
  const issue::CatalogueEntry& editorial = issue::EditorialText();
  const std::string text = FaultText(editorial.byteCount);
  for (size_t i = 0; i < text.size(); ++i)
    image[issue::kTextBlockBase + editorial.offset + i] = issue::Scramble(key, static_cast<uint8_t>(text[i]));
  std::ofstream(argv[1], std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return 0;
}
