#include "issue_check.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "gfx/frame_buffer.h"
#include "gfx/gif_loader.h"
#include "platform/embed.h"

#include "issue/entry_name.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "manifest.h"
#include "text_source.h"

namespace mkissue {

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value);
  return text;
}

namespace {

constexpr size_t kImageSeparatorAt = 781;
constexpr size_t kImageWidthAt = 786;
constexpr size_t kImageHeightAt = 788;
constexpr size_t kImageFlagsAt = 790;
constexpr size_t kMinimumCodeSizeAt = 791;
constexpr size_t kFirstSubBlockAt = 792;
constexpr uint16_t kScreenWidth = 640;
constexpr uint16_t kScreenHeight = 480;

std::string EntryTitle(size_t index, const DirectoryEntry& entry) {
  return "entry " + std::to_string(index) + " (" + issue::EscapedName(entry.name) + ")";
}

void CheckDirectory(const IssueImage& image, CheckReport& report) {
  const auto& directory = image.directory;
  const uint32_t directoryEnd = issue::DirectoryEntryOffset(static_cast<uint32_t>(directory.size()));
  std::map<std::string, size_t> seen;
  for (size_t n = 0; n < directory.size(); ++n) {
    const DirectoryEntry& entry = directory[n];
    const std::string title = EntryTitle(n, entry);
    if (const std::string problem = EntryNameProblem(entry.name); !problem.empty())
      report.problems.push_back(title + ": " + problem);
    // The reader compares without regard to case, as DOS would.
    if (n < issue::kRequiredEntries.size() && !issue::IsEntryNameFor(static_cast<uint32_t>(n), entry.name))
      report.problems.push_back(title + ": the reader opens this entry as '" +
                                std::string(issue::kRequiredEntries[n].name) + "'");
    std::string lowered = entry.name;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (const auto [earlier, added] = seen.emplace(lowered, n); !added)
      report.problems.push_back(title + ": same name as entry " + std::to_string(earlier->second));
    if (entry.size > entry.end) {
      report.problems.push_back(title + ": size " + std::to_string(entry.size) + " is more than its end " +
                                std::to_string(entry.end));
      continue;
    }
    const uint32_t start = entry.end - entry.size;
    if (entry.size > 0 && start < directoryEnd)
      report.problems.push_back(title + ": starts at " + std::to_string(start) +
                                ", inside the directory (which ends at " + std::to_string(directoryEnd) + ")");
    if (entry.end > issue::kTextBlockBase)
      report.problems.push_back(title + ": ends at " + std::to_string(entry.end) + ", past " +
                                std::to_string(issue::kTextBlockBase) + " where the text block starts");
  }
  // Embedded files may not share bytes.
  std::vector<size_t> order;
  for (size_t n = 0; n < directory.size(); ++n)
    if (directory[n].size > 0 && directory[n].size <= directory[n].end) order.push_back(n);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return directory[a].end - directory[a].size < directory[b].end - directory[b].size;
  });
  for (size_t i = 1; i < order.size(); ++i) {
    const DirectoryEntry& before = directory[order[i - 1]];
    const DirectoryEntry& after = directory[order[i]];
    if (after.end - after.size < before.end)
      report.problems.push_back(EntryTitle(order[i], after) + ": overlaps " + EntryTitle(order[i - 1], before));
  }
}

// The loader reads files, not memory: the picture goes into a folder of its
// own in the temporary directory for the time of the decode.
class PrivateFile {
 public:
  explicit PrivateFile(std::span<const uint8_t> bytes) {
    const char* base = std::getenv("TMPDIR");
    folder_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mkissue-XXXXXX";
    if (::mkdtemp(folder_.data()) == nullptr) {
      error_ = std::string("no temporary folder: ") + std::strerror(errno);
      folder_.clear();
      return;
    }
    path_ = folder_ + "/picture.gif";
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || !WriteAllBytes(fd, bytes))
      error_ = std::string("cannot write a temporary file: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
  }
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;
  ~PrivateFile() {
    if (folder_.empty()) return;
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
  }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  std::string path_;
  std::string error_;
};

void CheckEmbeddedFiles(const IssueImage& image, CheckReport& report) {
  for (size_t n = 0; n < std::min(image.directory.size(), issue::kRequiredEntries.size()); ++n) {
    const DirectoryEntry& entry = image.directory[n];
    const std::optional<std::span<const uint8_t>> bytes = EntryBytes(image, entry);
    if (!bytes) continue;  // reported with the directory or the file's size
    for (const std::string& problem : EmbeddedFileProblems(issue::kRequiredEntries[n].kind, *bytes))
      report.problems.push_back(EntryTitle(n, entry) + ": " + problem);
  }
}

void CheckTexts(const IssueImage& image, CheckReport& report) {
  const uint8_t key = issue::ChooseScrambleKey(StoredTextBlock(image));
  if (key != issue::kScrambleKey)
    report.notes.push_back("the texts are scrambled with key " + Hex(key) + ", not the usual " +
                           Hex(issue::kScrambleKey));
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const issue::CatalogueEntry& entry = *slot.entry;
    const std::vector<uint8_t> plain = PlainSlot(image, entry, key);
    if (plain.size() < entry.byteCount) {
      report.problems.push_back(SlotTitle(slot) + ": cut off by the end of the file");
      continue;
    }
    if (entry.kind != issue::EntryKind::Text) continue;
    const std::vector<std::string> lines = SlotLines(plain, entry.lineCount);
    if (lines.size() < size_t{entry.lineCount} + 1) {
      report.problems.push_back(SlotTitle(slot) + ": " + std::to_string(lines.size()) +
                                " lines end with a carriage return, the viewer needs " +
                                std::to_string(entry.lineCount + 1) + " (header and " +
                                std::to_string(entry.lineCount) + ")");
    }
    for (size_t n = 1; n < lines.size(); ++n) {
      for (size_t column = 0; column < lines[n].size(); ++column)
        if (const auto warning = MisdrawnByteWarning(static_cast<uint8_t>(lines[n][column])))
          report.warnings.push_back(SlotTitle(slot) + " line " + std::to_string(n) + " column " +
                                    std::to_string(column + 1) + ": " + *warning);
      const size_t width = ShownWidth(lines[n]);
      if (width > kMaxShownChars || lines[n].size() > kMaxLineBytes)
        report.problems.push_back(SlotTitle(slot) + " line " + std::to_string(n) + ": " + std::to_string(width) +
                                  " characters shown in " + std::to_string(lines[n].size()) + " bytes, at most " +
                                  std::to_string(kMaxShownChars) + " in " + std::to_string(kMaxLineBytes));
    }
  }
}

}  // namespace

std::string SlotTitle(const issue::TextSlot& slot) {
  const std::string_view fileName = slot.entry->fileName;
  return "text " + std::string(slot.label) + (fileName.empty() ? "" : " (" + std::string(fileName) + ")");
}

std::vector<std::string> PictureProblems(std::span<const uint8_t> gif) {
  if (gif.size() <= kFirstSubBlockAt)
    return {"a picture of " + std::to_string(gif.size()) + " bytes is too short for a GIF"};
  std::vector<std::string> problems;
  const std::string_view signature(reinterpret_cast<const char*>(gif.data()), 6);
  if (signature != "GIF87a" && signature != "GIF89a") problems.push_back("no GIF signature");
  const uint8_t screenFlags = gif[10];
  if ((screenFlags & 0x80) == 0 || (screenFlags & 0x07) != 7)
    problems.push_back("the global colour table must have 256 colours (flags " + Hex(screenFlags) + ")");
  if (gif[kImageSeparatorAt] != 0x2C)
    problems.push_back("the image must follow the colour table directly at " + std::to_string(kImageSeparatorAt) +
                       " (found " + Hex(gif[kImageSeparatorAt]) + ", an extension block?)");
  const uint16_t width = GetUint16(gif, kImageWidthAt);
  const uint16_t height = GetUint16(gif, kImageHeightAt);
  if (width == 0 || height == 0 || width > kScreenWidth || height > kScreenHeight)
    problems.push_back("image of " + std::to_string(width) + "x" + std::to_string(height) + ", the screen is " +
                       std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight));
  if (gif[kImageFlagsAt] & 0x80) problems.push_back("the image has a local colour table");
  const uint8_t minimumCodeSize = gif[kMinimumCodeSizeAt];
  if (minimumCodeSize < 2 || minimumCodeSize > 8)
    problems.push_back("LZW minimum code size " + std::to_string(minimumCodeSize) + " (2 to 8)");
  size_t at = kFirstSubBlockAt;
  while (at < gif.size() && gif[at] != 0) at += 1 + gif[at];
  if (at >= gif.size()) problems.push_back("the image data runs past the end of the file");
  return problems;
}

std::string ReaderDecodeProblem(std::span<const uint8_t> gif) {
  const PrivateFile file(gif);
  if (!file.error().empty()) return "not decoded: " + file.error();
  platform::ResetMachine();
  gfx::SetSvgaMode(0x101);
  gfx::OpenPicture(file.path());
  gfx::LoadPicturePalette();
  gfx::StartPictureDecode();
  gfx::DrawPicture();
  const gfx::PictureProgress progress = gfx::CurrentPicture();
  const uint16_t rows = progress.rowsDrawn;
  const uint16_t height = progress.height;
  gfx::ClosePicture();
  if (rows >= height) return {};
  return "the image data is broken: the reader's decoder stops after " + std::to_string(rows) + " of its " +
         std::to_string(height) + " rows";
}

std::vector<std::string> ModuleProblems(std::span<const uint8_t> s3m) {
  constexpr size_t kTypeAt = 0x1D;
  constexpr size_t kSignatureAt = 0x2C;
  constexpr uint8_t kS3mType = 16;
  if (s3m.size() < 0x60 || s3m[kTypeAt] != kS3mType ||
      std::string_view(reinterpret_cast<const char*>(s3m.data()) + kSignatureAt, 4) != "SCRM")
    return {"not a Scream Tracker 3 module"};
  return {};
}

std::vector<std::string> EmbeddedFileProblems(issue::EmbeddedKind kind, std::span<const uint8_t> bytes) {
  if (kind == issue::EmbeddedKind::Module) return ModuleProblems(bytes);
  std::vector<std::string> problems = PictureProblems(bytes);
  if (problems.empty())
    if (std::string problem = ReaderDecodeProblem(bytes); !problem.empty()) problems.push_back(std::move(problem));
  return problems;
}

CheckReport CheckIssue(const IssueImage& image) {
  CheckReport report;
  if (image.bytes.size() != issue::kDataFileBytes)
    report.problems.push_back("the file is " + std::to_string(image.bytes.size()) + " bytes, an issue is " +
                              std::to_string(issue::kDataFileBytes) + " (the text block from " +
                              std::to_string(issue::kTextBlockBase) + " on, " + std::to_string(issue::kTextBlockBytes) +
                              " bytes)");
  if (!image.hasHeader)
    report.notes.push_back("no mkissue header (the reader does not need it; the directory is read as 7 entries)");
  else if (image.version != issue::kFormatVersion)
    report.notes.push_back("header of format version " + std::to_string(image.version) + ", this mkissue writes " +
                           std::to_string(issue::kFormatVersion));
  if (image.directory.size() < issue::kRequiredEntries.size())
    report.problems.push_back("the directory has " + std::to_string(image.directory.size()) +
                              " entries, the reader uses " + std::to_string(issue::kRequiredEntries.size()));
  CheckDirectory(image, report);
  CheckEmbeddedFiles(image, report);
  CheckTexts(image, report);
  return report;
}

}  // namespace mkissue
