#include "fixture_issue.h"

#include <algorithm>
#include <fstream>

#include "issue/layout.h"

namespace fixture {

namespace {

void Put16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// LZW codes packed least significant bit first.
struct BitWriter {
  std::vector<uint8_t> bytes;
  uint32_t pending = 0;
  int pendingBits = 0;
  void Put(uint32_t code, int width) {
    pending |= code << pendingBits;
    pendingBits += width;
    while (pendingBits >= 8) {
      bytes.push_back(static_cast<uint8_t>(pending));
      pending >>= 8;
      pendingBits -= 8;
    }
  }
  void Flush() {
    if (pendingBits > 0) bytes.push_back(static_cast<uint8_t>(pending));
    pending = 0;
    pendingBits = 0;
  }
};

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::vector<uint8_t> Picture(uint16_t width, uint16_t height) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(gif, width);
  Put16(gif, height);
  gif.insert(gif.end(), {0xF7, 0, 0});  // 256-colour global table
  for (int i = 0; i < 256; ++i) gif.insert(gif.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  gif.push_back(0x2C);
  Put16(gif, 0);
  Put16(gif, 0);
  Put16(gif, width);
  Put16(gif, height);
  gif.push_back(0);  // no local table, not interlaced

  // Every pixel as its own 9-bit code, with a clear code often enough that
  // the table never grows the code width.
  constexpr uint8_t kMinimumCodeSize = 8;
  constexpr uint32_t kClear = 256, kEnd = 257;
  gif.push_back(kMinimumCodeSize);
  BitWriter codes;
  const uint32_t pixels = uint32_t{width} * height;
  for (uint32_t p = 0; p < pixels; ++p) {
    if (p % 250 == 0) codes.Put(kClear, 9);
    codes.Put((p * 7 + p / width) & 0xFF, 9);
  }
  codes.Put(kEnd, 9);
  codes.Flush();
  for (size_t at = 0; at < codes.bytes.size(); at += 255) {
    const size_t length = std::min<size_t>(255, codes.bytes.size() - at);
    gif.push_back(static_cast<uint8_t>(length));
    gif.insert(gif.end(), codes.bytes.begin() + at, codes.bytes.begin() + at + length);
  }
  gif.push_back(0);     // block terminator
  gif.push_back(0x3B);  // trailer
  return gif;
}

std::vector<uint8_t> Module() {
  constexpr size_t kOrdersAt = 0x60;
  constexpr uint16_t kPatternParagraph = 7;  // the pattern at 70h
  std::vector<uint8_t> s3m(kOrdersAt, 0);
  const std::string title = "fixture";
  std::copy(title.begin(), title.end(), s3m.begin());
  s3m[0x1C] = 0x1A;
  s3m[0x1D] = 16;  // S3M
  s3m[0x20] = 2;   // orders
  s3m[0x24] = 1;   // patterns
  s3m[0x28] = 0x20;
  s3m[0x29] = 0x13;  // made by ST 3.20
  s3m[0x2A] = 2;     // unsigned samples
  std::copy_n("SCRM", 4, s3m.begin() + 0x2C);
  s3m[0x30] = 64;    // global volume
  s3m[0x31] = 6;     // speed
  s3m[0x32] = 125;   // tempo
  s3m[0x33] = 0xB0;  // master volume, stereo
  for (int channel = 0; channel < 32; ++channel) s3m[0x40 + channel] = channel < 2 ? uint8_t(channel * 8) : 255;
  s3m.insert(s3m.end(), {0, 255});  // order list: pattern 0, end
  Put16(s3m, kPatternParagraph);
  s3m.resize(kPatternParagraph * 16, 0);
  Put16(s3m, 2 + 64);  // packed pattern: 64 empty rows
  s3m.insert(s3m.end(), 64, 0);
  s3m.resize(512, 0);  // players refuse files too short to be modules
  return s3m;
}

std::vector<uint8_t> AnsiText(const issue::CatalogueEntry& entry) {
  std::vector<uint8_t> text;
  const std::string line = "\x1b[1;36mMOTH ENGINE\x1b[0m fixture line\r\n";
  while (text.size() + line.size() <= entry.shownCount) text.insert(text.end(), line.begin(), line.end());
  text.resize(entry.shownCount, ' ');
  return text;
}

std::string TextSource(const issue::CatalogueEntry& entry) {
  const std::string header = "ZELTO#3 " + std::string(entry.fileName);
  // What every line may take of the slot, line end included.
  const size_t perLine = (entry.byteCount - header.size() - 2) / entry.lineCount;
  std::string source = header + "\n";
  for (uint16_t n = 1; n <= entry.lineCount; ++n) {
    std::string line = n == 1 ? "@2" + std::string(entry.fileName) : "line " + std::to_string(n);
    line.resize(std::min(line.size(), perLine - 2));
    source += line + "\n";
  }
  return source;
}

FixtureIssue WriteFixtureIssue(const std::filesystem::path& directory) {
  const FixtureIssue issue{directory / "fixture.manifest", directory / "bin"};
  std::filesystem::create_directories(directory / "texts");
  std::filesystem::create_directories(issue.assets);
  std::ofstream manifest(issue.manifest);
  manifest << "# A small complete issue\n";
  for (const issue::RequiredEntry& entry : issue::kRequiredEntries) {
    const bool isPicture = entry.kind == issue::EmbeddedKind::Picture;
    WriteBytes(issue.assets / entry.name, isPicture ? Picture(3, 2) : Module());
    manifest << "entry " << entry.name << "\n";
  }
  WriteBytes(issue.assets / "extra.bin", {1, 2, 3, 4, 5});
  manifest << "entry extra.bin\n\n";
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const issue::CatalogueEntry& entry = *slot.entry;
    if (entry.kind == issue::EntryKind::AnsiText) {
      const std::string name = "grpinfo" + std::string(slot.label) + ".ans";
      WriteBytes(issue.assets / name, AnsiText(entry));
      manifest << "ansi " << slot.label << " " << name << "\n";
    } else {
      std::ofstream(directory / "texts" / entry.fileName, std::ios::binary) << TextSource(entry);
      manifest << "text " << slot.label << " texts/" << entry.fileName << "\n";
    }
  }
  return issue;
}

}  // namespace fixture
