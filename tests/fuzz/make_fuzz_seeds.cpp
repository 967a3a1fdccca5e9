// Writes the fuzzers' seed inputs, all made by our own tools: small pictures
// from the art tool's GIF encoder and the fixture's, the fixture issue as
// mkissue builds it (under the usual key and another), its manifest and
// article sources, small modules from the music tool's writer.
// Usage: make_fuzz_seeds DIR   (fills DIR/gif, DIR/data_file, DIR/manifest,
// DIR/text_source, DIR/sound_config, DIR/ansi, DIR/article, DIR/script,
// DIR/text_scroll, DIR/module, and DIR/issue_parts from those)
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
#include "issue_image.h"
#include "manifest.h"
#include "s3m.h"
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

// The fixture issue (under two keys) in the parts the targets of the data
// file take: its head (header, directory, embedded files) after a 0 and
// its text block after a 1, for the reader's data file; its head after a 1
// among mkissue's parts.
void WriteIssues(const fs::path& seeds, const fs::path& scratch) {
  const fixture::FixtureIssue sources = fixture::WriteFixtureIssue(scratch);
  const mkissue::ManifestParse parse =
      mkissue::ParseManifest(ReadText(sources.manifest), sources.manifest, sources.assets);
  auto prefixed = [](uint8_t part, std::span<const uint8_t> bytes) {
    std::vector<uint8_t> seed = {part};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
  };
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
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "key_%02X", key);
    Write(seeds / "data_file" / ("head_" + std::string(suffix)), prefixed(0, bytes.first(headEnd)));
    // The start of the text block, as much as the target reads.
    Write(seeds / "data_file" / ("texts_" + std::string(suffix)),
          prefixed(1, bytes.subspan(issue::kTextBlockBase, 16384)));
    Write(seeds / "issue_parts" / ("head_" + std::string(suffix)), prefixed(1, bytes.first(headEnd)));
  }
  const std::string manifest = ReadText(sources.manifest);
  Write(seeds / "manifest" / "fixture.manifest", std::vector<uint8_t>(manifest.begin(), manifest.end()));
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

// Small modules as the music tool writes them, a few kilobytes each, so
// that the module loader's inputs stay small: samples of 8 and 16 bits,
// looped and not, notes, volumes and the commands the player follows
// (speed, tempo, volume slide, global volume), mono and stereo, and one
// with a channel switched off that still holds events.
std::vector<std::pair<std::string, std::vector<uint8_t>>> SmallModules() {
  auto sample = [](bool sixteenBit, size_t length, bool loop) {
    music::S3mSample s;
    s.name = sixteenBit ? "sixteen" : "eight";
    s.dosName = sixteenBit ? "SIXTEEN.SMP" : "EIGHT.SMP";
    s.sixteenBit = sixteenBit;
    for (size_t n = 0; n < length; ++n)
      s.pcm.push_back(static_cast<int16_t>(((n * 37) % 64 - 32) * (sixteenBit ? 1000 : 3)));
    s.loop = loop;
    s.loopStart = loop ? static_cast<uint32_t>(length / 4) : 0;
    s.loopEnd = loop ? static_cast<uint32_t>(length) : 0;
    return s;
  };
  auto cell = [](uint8_t note, uint8_t instrument, int volume, char command, uint8_t info) {
    music::S3mCell c;
    c.note = note;
    c.instrument = instrument;
    c.volume = volume;
    c.command = command == 0 ? 0 : music::EffectCommand(command);
    c.info = info;
    return c;
  };
  music::S3mModule stereo;
  stereo.title = "fuzz seed";
  stereo.channels = 4;
  stereo.pan = {3, 12, 3, 12};
  stereo.samples = {sample(false, 256, true), sample(true, 96, false)};
  stereo.patterns.resize(2);
  stereo.patterns[0].rows[0][0] = cell(0x40, 1, 64, 'A', 3);
  stereo.patterns[0].rows[0][1] = cell(0x47, 2, music::kNoVolume, 'T', 150);
  stereo.patterns[0].rows[4][2] = cell(0x34, 1, 32, 'D', 0x0F);
  stereo.patterns[0].rows[8][3] = cell(music::kNoteCut, 0, music::kNoVolume, 0, 0);
  stereo.patterns[0].rows[12][1] = cell(music::kNoNote, 0, 20, 'V', 32);
  stereo.patterns[1].rows[0][0] = cell(0x52, 2, 48, 'V', 64);
  stereo.patterns[1].rows[2][3] = cell(0x30, 1, music::kNoVolume, 'C', 0);
  stereo.orders = {0, 1, 0};
  music::S3mModule mono;
  mono.title = "mono";
  mono.stereo = false;
  mono.channels = 1;
  mono.globalVolume = 40;
  mono.mixVolume = 16;
  mono.samples = {sample(false, 64, false)};
  mono.patterns.resize(1);
  mono.patterns[0].rows[0][0] = cell(0x40, 1, 64, 0, 0);
  mono.orders = {0};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> modules = {{"stereo.s3m", music::WriteS3m(stereo)},
                                                                       {"mono.s3m", music::WriteS3m(mono)}};
  // The second channel's setting at 41h switched off: its notes and
  // commands are emptied before the player sees them.
  std::vector<uint8_t> off = modules[0].second;
  off[0x41] = 0xFF;
  modules.emplace_back("channel_off.s3m", std::move(off));
  return modules;
}

void WriteModules(const fs::path& dir) {
  for (const auto& [name, bytes] : SmallModules()) Write(dir / name, bytes);
}

// The seeds of the targets that take one part of an issue an input: a
// byte that chooses the part, then the part's bytes (an article's slot
// selector and text, a text-mode text, a picture, an issue's head, a
// module).
struct PrefixedFolder {
  const char* folder;
  std::vector<uint8_t> prefix;
  size_t skipped = 0;  // bytes of each seed of the folder left out
};

// Every seed of the folders named, after its folder's prefix.
void WritePrefixedSeeds(const fs::path& dir, const fs::path& seeds, std::initializer_list<PrefixedFolder> folders) {
  for (const auto& [folder, prefix, skipped] : folders) {
    if (!fs::is_directory(seeds / folder)) continue;
    for (const auto& entry : fs::directory_iterator(seeds / folder)) {
      std::vector<uint8_t> seed = prefix;
      const std::string bytes = ReadText(entry.path());
      seed.insert(seed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(skipped, bytes.size())),
                  bytes.end());
      Write(dir / (std::string(folder) + "_" + entry.path().filename().string()), seed);
    }
  }
}

void WritePartSeeds(const fs::path& dir, const fs::path& seeds) {
  WritePrefixedSeeds(dir, seeds, {{"article", {0, 13}}, {"ansi", {1}}, {"gif", {2}}, {"text_source", {3}}});
  for (const auto& [name, bytes] : SmallModules()) {
    std::vector<uint8_t> seed = {3};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    Write(dir / ("module_" + name), seed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  fs::remove_all(dir);
  WritePictures(dir / "gif");
  WriteIssues(dir, dir / "scratch");
  WriteTextSources(dir / "text_source");
  WriteSoundConfigs(dir / "sound_config");
  WriteAnsiTexts(dir / "ansi");
  WriteArticles(dir / "article");
  WriteScripts(dir / "script");
  WriteScrollSeeds(dir / "text_scroll");
  WriteModules(dir / "module");
  WritePartSeeds(dir / "issue_parts", dir);
  // The export's pieces: an article's slot after the article's number
  // (the article seeds' third byte), a text-mode text, a picture.
  WritePrefixedSeeds(dir / "export", dir, {{"article", {0}, 2}, {"ansi", {1}}, {"gif", {2}}});
  fs::remove_all(dir / "scratch");
  return 0;
}
