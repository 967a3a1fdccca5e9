// Writes the fuzzers' seed inputs, all made by our own tools: small pictures
// from the art tool's GIF encoder and the fixture's, the fixture issue as
// mkissue builds it (under the usual key and another), its manifest and
// article sources.
// Usage: make_fuzz_seeds DIR [MODULE_DIR]   (fills DIR/gif, DIR/issue_file,
// DIR/manifest, DIR/text_source, DIR/sound_config, DIR/ansi, DIR/article,
// DIR/script, DIR/text_scroll, and DIR/issue_parts from those and the
// modules in MODULE_DIR)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fixture_issue.h"
#include "gif_encoder.h"
#include "issue/catalogue.h"
#include "issue/layout.h"
#include "issue_builder.h"
#include "issue_file_input.h"
#include "issue_image.h"
#include "manifest.h"
#include "text_source.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

art::IndexedImage Gradient(int width, int height) {
  art::IndexedImage image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels.push_back(static_cast<uint8_t>((x * 7 + y * 13) ^ (x * y)));
  for (int n = 0; n < 256; ++n) image.palette[n] = {static_cast<uint8_t>(n), static_cast<uint8_t>(255 - n), 128};
  return image;
}

void WritePictures(const fs::path& dir) {
  Write(dir / "gradient_16x8.gif", art::EncodeGif(Gradient(16, 8), false));
  Write(dir / "gradient_40x30_interlaced.gif", art::EncodeGif(Gradient(40, 30), true));
  Write(dir / "wide_640x2.gif", art::EncodeGif(Gradient(640, 2), false));
  Write(dir / "fixture_3x2.gif", fixture::Picture(3, 2));
}

// The fixture issue, as the head (header, directory, embedded files) and
// the text block.
void WriteIssues(const fs::path& dir, const fs::path& scratch) {
  const fixture::FixtureIssue sources = fixture::WriteFixtureIssue(scratch);
  const mkissue::ManifestParse parse =
      mkissue::ParseManifest(ReadText(sources.manifest), sources.manifest, sources.assets);
  for (const uint8_t key : {uint8_t{0xC5}, uint8_t{0x3A}}) {
    const mkissue::BuildResult built = mkissue::BuildIssue(parse.manifest, key);
    if (built.image.empty()) {
      for (const std::string& problem : built.problems) std::fprintf(stderr, "%s\n", problem.c_str());
      std::exit(1);
    }
    std::string error;
    const std::optional<mkissue::IssueImage> image = mkissue::ParseIssueImage(built.image, "fixture", error);
    uint32_t headEnd = 0;
    for (const mkissue::DirectoryEntry& entry : image->directory) headEnd = std::max(headEnd, entry.end);
    const std::span<const uint8_t> bytes = built.image;
    const std::vector<uint8_t> seed =
        fuzz::JoinIssueFileInput(bytes.first(headEnd), bytes.subspan(issue::kTextBlockBase));
    char name[32];
    std::snprintf(name, sizeof name, "fixture_key_%02X", key);
    Write(dir / name, seed);
    if (key == 0xC5) Write(dir / "fixture_head_only", fuzz::JoinIssueFileInput(bytes.first(headEnd), {}));
  }
  const std::string manifest = ReadText(sources.manifest);
  Write(dir.parent_path() / "manifest" / "fixture.manifest", std::vector<uint8_t>(manifest.begin(), manifest.end()));
}

void WriteTextSources(const fs::path& dir) {
  const auto slots = issue::TextSlots();
  for (size_t n = 0; n < slots.size(); ++n) {
    if (slots[n].entry->kind != issue::EntryKind::Text || n % 5 != 0) continue;
    const std::string source = fixture::TextSource(*slots[n].entry);
    std::vector<uint8_t> seed = {static_cast<uint8_t>(n)};
    seed.insert(seed.end(), source.begin(), source.end());
    Write(dir / ("slot_" + std::to_string(n)), seed);
  }
}

// Configuration files as the setup dialog writes them: No Sound, a Sound
// Blaster 16, a Gravis UltraSound (no rate), and one cut short.
void WriteSoundConfigs(const fs::path& dir) {
  auto words = [](std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : values) {
      bytes.push_back(static_cast<uint8_t>(v & 0xFF));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    return bytes;
  };
  Write(dir / "no_sound.cfg", words({4, 1, 0, 0, 0, 0, 6}));
  Write(dir / "sb16.cfg", words({3, 5, 0x220, 5, 3, 44100, 6}));
  Write(dir / "gus.cfg", words({0, 1, 0x220, 0, 0, 0, 6}));
  Write(dir / "short.cfg", words({3, 5, 0x220}));
}

// ANSI habits the terminal meets in real art: colours, cursor moves, saved
// places, clears, tabs, a bell and a sequence cut off.
void WriteAnsiTexts(const fs::path& dir) {
  auto text = [](std::string_view t) { return std::vector<uint8_t>(t.begin(), t.end()); };
  Write(dir / "colours.ans", text("\x1b[0;1;31mred\x1b[44m on blue\x1b[7m swapped\x1b[m plain\r\n"));
  Write(dir / "moves.ans", text("\x1b[10;100Hx\x1b[5Ay\x1b[30Bz\x1b[200C\x1b[3Dw\x1b[s\x1b[1;1H\x1b[u!\r\n"));
  Write(dir / "clears.ans", text("abc\x1b[2J\tdef\x1b[K\a\x0c\x08\x0b\x1b[?7h\x1b[12;34"));
}

// Articles as the viewer gets them: the line count, the article's place
// among the catalogue's texts, the unscrambled slot.
void WriteArticles(const fs::path& dir) {
  uint8_t article = 0;
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const issue::CatalogueEntry& entry = *slot.entry;
    if (entry.kind != issue::EntryKind::Text) continue;
    if (article % 7 == 0) {
      const mkissue::Conversion conversion =
          mkissue::ConvertTextSource(fixture::TextSource(entry), entry, std::string(slot.label));
      std::vector<uint8_t> seed = {static_cast<uint8_t>(entry.lineCount), static_cast<uint8_t>(entry.lineCount >> 8),
                                   article};
      seed.insert(seed.end(), conversion.plain.begin(), conversion.plain.end());
      Write(dir / ("article_" + std::to_string(article)), seed);
    }
    ++article;
  }
  const std::string coded = "header\r\n@1yellow @2and @9 @@3x\r\n\n\r" + std::string(120, 'w') + "\r\n";
  std::vector<uint8_t> seed = {3, 0, 1};
  seed.insert(seed.end(), coded.begin(), coded.end());
  Write(dir / "colour_codes", seed);
}

// Scripts of every command but shot and dump, which the fuzzer does not play.
void WriteScripts(const fs::path& dir) {
  auto text = [](std::string_view t) { return std::vector<uint8_t>(t.begin(), t.end()); };
  Write(dir / "menu.script", text("wait 300\nkey Space\nwait 150\nmove 300 190\nwait 5\nclick left\nkey Esc\n"));
  Write(dir / "every.script",
        text("# a comment\npress right\nwait 1\nrelease right\nkeydown PgDn\nwait 2\nkeyup PgDn\nkey F12\n"
             "type hello # not a comment\nmove -5 9999\nkey a\nkey Z\nclose\n"));
}

// A text of 60 rows and the viewer's keys: PgDn, Down, End, Up, Home,
// Enter, a plain character, a frame without a key, Esc.
void WriteScrollSeeds(const fs::path& dir) {
  std::string text;
  for (int row = 1; row <= 60; ++row)
    text += "\x1b[1;3" + std::to_string(row % 8) + "mrow " + std::to_string(row) + "\r\n";
  std::vector<uint8_t> seed = {static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8)};
  seed.insert(seed.end(), text.begin(), text.end());
  seed.insert(seed.end(), {0, 81, 0, 80, 0, 80, 0, 79, 0, 72, 0, 71, 13, 0, 'x', 0, 0xFF, 0xFF, 27, 1});
  Write(dir / "tall_text", seed);
}

// The seeds of the targets that take one part of an issue an input: a
// byte that chooses the part, then the part's bytes (an article's slot
// selector and text, a text-mode text, a picture, an issue's head, a
// module).
void WritePartSeeds(const fs::path& dir, const fs::path& seeds, const fs::path& modules) {
  const std::pair<const char*, std::vector<uint8_t>> folders[] = {
      {"article", {0, 13}}, {"ansi", {1}}, {"gif", {2}}, {"text_source", {3}}};
  for (const auto& [folder, prefix] : folders) {
    if (!fs::is_directory(seeds / folder)) continue;
    for (const auto& entry : fs::directory_iterator(seeds / folder)) {
      std::vector<uint8_t> seed = prefix;
      const std::string bytes = ReadText(entry.path());
      seed.insert(seed.end(), bytes.begin(), bytes.end());
      Write(dir / (std::string(folder) + "_" + entry.path().filename().string()), seed);
    }
  }
  // Issue heads: the head of each issue seed (after its two length bytes).
  for (const auto& entry : fs::directory_iterator(seeds / "issue_file")) {
    const std::string bytes = ReadText(entry.path());
    if (bytes.size() < 2) continue;
    const size_t head = std::min<size_t>(bytes.size() - 2, uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
    std::vector<uint8_t> seed = {1};
    seed.insert(seed.end(), bytes.begin() + 2, bytes.begin() + 2 + head);
    Write(dir / ("head_" + entry.path().filename().string()), seed);
  }
  if (fs::is_directory(modules))
    for (const auto& entry : fs::directory_iterator(modules)) {
      if (entry.path().extension() != ".s3m") continue;
      std::vector<uint8_t> seed = {3};
      const std::string bytes = ReadText(entry.path());
      seed.insert(seed.end(), bytes.begin(), bytes.end());
      Write(dir / ("module_" + entry.path().filename().string()), seed);
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR [MODULE_DIR]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  fs::remove_all(dir);
  WritePictures(dir / "gif");
  WriteIssues(dir / "issue_file", dir / "scratch");
  WriteTextSources(dir / "text_source");
  WriteSoundConfigs(dir / "sound_config");
  WriteAnsiTexts(dir / "ansi");
  WriteArticles(dir / "article");
  WriteScripts(dir / "script");
  WriteScrollSeeds(dir / "text_scroll");
  WritePartSeeds(dir / "issue_parts", dir, argc > 2 ? fs::path(argv[2]) : fs::path());
  fs::remove_all(dir / "scratch");
  return 0;
}
