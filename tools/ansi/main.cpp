// zelto-ansi: builds the two ANSI screens of the group information
// section from the drawing masks and texts in content/ansi/.
//
//   zelto-ansi SOURCE_DIR OUTPUT_DIR
//
// writes OUTPUT_DIR/grpinfo1.ans (logo and members) and grpinfo2.ans (how
// to join), raw code page 866, each exactly as long as its catalogue slot.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "encode.h"
#include "pages.h"

namespace {

// The shown sizes of the two catalogue entries.
constexpr std::size_t kMembersBytes = 32692;
constexpr std::size_t kJoinBytes = 6342;
// The viewer keeps 204 rows of text; the members screen uses nearly all.
constexpr int kMembersRows = 202;
constexpr int kViewerRows = 204;

void WriteScreen(const ansi::Screen& screen, std::size_t size, const std::filesystem::path& file) {
  if (static_cast<int>(screen.rows.size()) > kViewerRows) {
    throw std::runtime_error(file.filename().string() + " is " + std::to_string(screen.rows.size()) +
                             " rows tall, the viewer keeps " + std::to_string(kViewerRows));
  }
  std::string bytes = ansi::Encode(screen);
  ansi::PadTo(bytes, size);
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    const ansi::Sources sources = ansi::LoadSources(argv[1]);
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output);
    WriteScreen(ansi::MembersScreen(sources, kMembersRows), kMembersBytes, output / "grpinfo1.ans");
    WriteScreen(ansi::JoinScreen(sources), kJoinBytes, output / "grpinfo2.ans");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zelto-ansi: %s\n", error.what());
    return 1;
  }
  return 0;
}
