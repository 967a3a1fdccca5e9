#include "issue_builder.h"

#include <algorithm>
#include <span>

#include "issue/layout.h"
#include "issue/scramble.h"
#include "issue_check.h"
#include "issue_image.h"
#include "text_source.h"

namespace mkissue {

namespace {

void WriteHeader(std::vector<uint8_t>& image, size_t entries) {
  std::copy(issue::kHeaderSignature.begin(), issue::kHeaderSignature.end(), image.begin());
  PutUint16(image, issue::kHeaderVersionField, issue::kFormatVersion);
  PutUint16(image, issue::kHeaderEntryCountField, static_cast<uint16_t>(entries));
}

// The directory and the embedded files; problems for files that cannot be
// read, do not fit before the text block or lack the layout the reader needs.
void LayOutEntries(const Manifest& manifest, BuildResult& result) {
  std::vector<uint8_t>& image = result.image;
  std::vector<std::string>& problems = result.problems;
  const size_t count = manifest.entries.size();
  if (issue::DirectoryEntryOffset(static_cast<uint32_t>(count)) > issue::kTextBlockBase || count > UINT16_MAX) {
    problems.push_back(std::to_string(count) + " directory entries do not fit before the text block");
    return;
  }
  image.resize(issue::DirectoryEntryOffset(static_cast<uint32_t>(count)), 0);
  WriteHeader(image, count);
  for (size_t n = 0; n < count; ++n) {
    const ManifestEntry& entry = manifest.entries[n];
    const std::string source = entry.source.string();
    std::string error;
    // No file longer than the room before the text block can fit.
    FileIdentity identity;
    const std::optional<std::vector<uint8_t>> bytes =
        ReadWholeFile(entry.source, issue::kTextBlockBase, error, &identity);
    if (!bytes) {
      problems.push_back(error);
      continue;
    }
    result.sources.push_back(identity);
    if (n < issue::kRequiredEntries.size()) {
      for (const std::string& problem : EmbeddedFileProblems(issue::kRequiredEntries[n].kind, *bytes))
        problems.push_back(source + ": " + problem);
    }
    const size_t end = image.size() + bytes->size();
    if (end > issue::kTextBlockBase) {
      problems.push_back(source + ": " + entry.name + " (" + std::to_string(bytes->size()) + " bytes) would end at " +
                         std::to_string(end) + ", embedded files must end by " + std::to_string(issue::kTextBlockBase) +
                         " where the text block starts (" + std::to_string(end - issue::kTextBlockBase) +
                         " bytes too many)");
      continue;
    }
    const size_t at = issue::DirectoryEntryOffset(static_cast<uint32_t>(n));
    std::string field = entry.name;
    field.resize(issue::kEntryNameBytes, ' ');
    std::copy(field.begin(), field.end(), image.begin() + at);
    image.insert(image.end(), bytes->begin(), bytes->end());
    PutUint32(image, at + issue::kEntrySizeField, static_cast<uint32_t>(bytes->size()));
    PutUint32(image, at + issue::kEntryEndField, static_cast<uint32_t>(end));
  }
}

std::vector<uint8_t> AnsiSlot(const std::vector<uint8_t>& bytes, const issue::TextSlot& slot, const std::string& source,
                              std::vector<std::string>& problems) {
  const issue::CatalogueEntry& entry = *slot.entry;
  if (bytes.size() != entry.shownCount) {
    problems.push_back(source + ": " + std::to_string(bytes.size()) + " bytes, " + SlotTitle(slot) + " shows exactly " +
                       std::to_string(entry.shownCount));
    return {};
  }
  std::vector<uint8_t> plain = bytes;
  plain.resize(entry.byteCount, kSlotFill);
  return plain;
}

void LayOutTexts(const Manifest& manifest, uint8_t key, BuildResult& result) {
  std::vector<uint8_t>& image = result.image;
  std::vector<std::string>& problems = result.problems;
  std::vector<std::string>& warnings = result.warnings;
  std::vector<uint8_t> block(issue::kTextBlockBytes, kSlotFill);
  for (const ManifestText& text : manifest.texts) {
    const std::string source = text.source.string();
    std::string error;
    const issue::CatalogueEntry& entry = *text.slot->entry;
    const bool isAnsi = entry.kind == issue::EntryKind::AnsiText;
    FileIdentity identity;
    const std::optional<std::vector<uint8_t>> bytes =
        ReadWholeFile(text.source, isAnsi ? issue::kTextBlockBytes : kMaxTextSourceBytes, error, &identity);
    if (!bytes) {
      problems.push_back(error);
      continue;
    }
    result.sources.push_back(identity);
    std::vector<uint8_t> plain;
    if (isAnsi) {
      plain = AnsiSlot(*bytes, *text.slot, source, problems);
    } else {
      Conversion conversion = ConvertTextSource(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), entry, source);
      problems.insert(problems.end(), conversion.problems.begin(), conversion.problems.end());
      warnings.insert(warnings.end(), conversion.warnings.begin(), conversion.warnings.end());
      plain = std::move(conversion.plain);
    }
    std::copy(plain.begin(), plain.end(), block.begin() + entry.offset);
  }
  issue::ScrambleBytes(block, key);
  image.resize(issue::kTextBlockBase, 0);
  image.insert(image.end(), block.begin(), block.end());
}

// Whether the reader would find `key` back from texts stored with
// `storedWith`: every key shifts the stored bytes by the same step.
bool KeyIsFoundBack(std::span<const uint8_t> storedBlock, uint8_t storedWith, uint8_t key) {
  std::vector<uint8_t> rekeyed(storedBlock.begin(), storedBlock.end());
  const auto step = static_cast<uint8_t>(key - storedWith);
  for (uint8_t& byte : rekeyed) byte = static_cast<uint8_t>(byte + step);
  return issue::ChooseScrambleKey(rekeyed) == key;
}

// The reader finds the key from the texts; a key it would not find back
// would show every text as garbage. When no key but the usual one is found
// back from these texts, choosing another is no way out, and the message
// says so.
void CheckKeyIsFound(const std::vector<uint8_t>& image, uint8_t key, std::vector<std::string>& problems) {
  const std::span<const uint8_t> block = std::span(image).subspan(issue::kTextBlockBase);
  const uint8_t found = issue::ChooseScrambleKey(block);
  if (found == key) return;
  bool anotherKeyWorks = false;
  for (unsigned other = 0; other < 256 && !anotherKeyWorks; ++other)
    anotherKeyWorks =
        other != issue::kScrambleKey && other != key && KeyIsFoundBack(block, key, static_cast<uint8_t>(other));
  problems.push_back("the texts scrambled with key " + Hex(key) + " would be read with key " + Hex(found) +
                     (found == issue::kScrambleKey ? " (the usual key gives as many articles their lines)"
                                                   : " (it gives as many or more articles their lines)") +
                     (anotherKeyWorks ? ": choose another key"
                                      : ": no key but the usual " + Hex(issue::kScrambleKey) +
                                            " is read back from these texts; build without --key"));
}

}  // namespace

BuildResult BuildIssue(const Manifest& manifest, uint8_t key) {
  BuildResult result;
  LayOutEntries(manifest, result);
  LayOutTexts(manifest, key, result);
  if (result.problems.empty()) CheckKeyIsFound(result.image, key, result.problems);
  if (!result.problems.empty()) result.image.clear();
  return result;
}

}  // namespace mkissue
