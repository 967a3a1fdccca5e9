/*
 * Reads manifest text line by line into an ordered list of directory entries and one source for
 * each text of the catalogue. Mistakes do not stop the reading: each is added to a list of
 * messages, so one run can report many. Checks that concern a single line are made as it is read,
 * while those on required entries and missing texts wait until the whole manifest is known. The
 * result can hold a partly filled manifest beside its problems, so look at the problems first.
 * Source files are not opened here, only their paths are formed.
 */
#include "manifest.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "issue/entry_name.h"
#include "issue/layout.h"

namespace mkissue {

namespace {

// Stream extraction skips runs of whitespace, so a trailing carriage return vanishes and a blank
// line yields no fields. There is no quoting, so a name or path holding a blank splits into
// several fields.
std::vector<std::string> Fields(std::string_view line) {
  std::istringstream stream{std::string(line)};
  std::vector<std::string> fields;
  for (std::string field; stream >> field;) fields.push_back(field);
  return fields;
}

// Folds A to Z alone, without regard to the locale; other bytes stay as they are.
std::string Lowered(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// The pointer returned also serves as the key of the text map in ParseManifest, so the slots must
// keep their addresses between calls of TextSlots().
const issue::TextSlot* FindSlot(std::string_view label) {
  for (const issue::TextSlot& slot : issue::TextSlots())
    if (slot.label == label) return &slot;
  return nullptr;
}

}  // namespace

std::string EntryNameProblem(std::string_view name) {
  if (name.size() > issue::kEntryNameBytes) {
    return "name '" + issue::EscapedName(name) + "' is " + std::to_string(name.size()) + " characters long, at most " +
           std::to_string(issue::kEntryNameBytes);
  }
  // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7F.
  // An empty name passes this test, since all_of holds for no characters.
  const bool printable = std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
  if (!issue::IsSafeEntryName(name) || !printable) {
    return "name '" + issue::EscapedName(name) + "' must be a plain file name of printable characters";
  }
  // Extracted beside the issue, it would take the issue's place.
  if (issue::SameNameIgnoringCase(name, issue::kDataFileName))
    return "name '" + std::string(name) + "' is the data file's own, which the reader never extracts";
  return {};
}

ManifestParse ParseManifest(std::string_view text, const std::filesystem::path& manifestPath,
                            const std::optional<std::filesystem::path>& assetsDir) {
  ManifestParse result;
  Manifest& manifest = result.manifest;
  const std::filesystem::path base = manifestPath.parent_path();
  // Without an assets folder, both kinds of source start from the manifest's folder. A source
  // given as an absolute path replaces the base when joined to it.
  const std::filesystem::path binaryBase = assetsDir.value_or(base);
  const auto complain = [&](size_t line, const std::string& what) {
    result.problems.push_back(manifestPath.string() + ":" + std::to_string(line) + ": " + what);
  };
  const auto complainOfFile = [&](const std::string& what) {
    result.problems.push_back(manifestPath.string() + ": " + what);
  };

  std::map<std::string, size_t> nameLines;  // lowered name -> line: DOS names are blind to case
  std::map<const issue::TextSlot*, ManifestText> texts;
  std::istringstream lines{std::string(text)};
  size_t lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    const std::vector<std::string> fields = Fields(line);
    if (fields.empty() || fields[0].starts_with('#')) continue;
    const std::string& keyword = fields[0];
    if (keyword == "entry") {
      if (fields.size() < 2 || fields.size() > 3) {
        complain(lineNumber, "expected: entry NAME [SOURCE]");
        continue;
      }
      const std::string& name = fields[1];
      // A bad or repeated name is reported but still takes its place in the list, so the positions
      // of later entries stay right for the check of required entries.
      if (const std::string problem = EntryNameProblem(name); !problem.empty()) complain(lineNumber, problem);
      const auto [earlier, added] = nameLines.emplace(Lowered(name), lineNumber);
      if (!added)
        complain(lineNumber, "name '" + issue::EscapedName(name) + "' is already the name on line " +
                                 std::to_string(earlier->second));
      manifest.entries.push_back({name, binaryBase / (fields.size() == 3 ? fields[2] : name), lineNumber});
    } else if (keyword == "text" || keyword == "ansi") {
      if (fields.size() != 3) {
        complain(lineNumber, "expected: " + keyword + " LABEL SOURCE");
        continue;
      }
      const issue::TextSlot* slot = FindSlot(fields[1]);
      if (slot == nullptr) {
        complain(lineNumber, "'" + fields[1] + "' is no text of the catalogue (editorial, scenenews or a number)");
        continue;
      }
      // The catalogue, not the keyword, decides the kind of a text. The keyword must agree with
      // it, or the line is dropped and the slot is reported again below as having no source.
      const bool isAnsi = slot->entry->kind == issue::EntryKind::AnsiText;
      if (isAnsi != (keyword == "ansi")) {
        complain(lineNumber,
                 "text " + fields[1] + (isAnsi ? " is a text-mode text: use 'ansi'" : " is an article: use 'text'"));
        continue;
      }
      const ManifestText item{slot, (isAnsi ? binaryBase : base) / fields[2], lineNumber};
      if (const auto [earlier, added] = texts.emplace(slot, item); !added) {
        complain(lineNumber, "text " + fields[1] + " is already given on line " + std::to_string(earlier->second.line));
      }
    } else {
      complain(lineNumber, "unknown item '" + keyword + "' (entry, text or ansi)");
    }
  }

  // Required entries must lead the directory in this order, counted from 0, and match in case too.
  // A missing one has no line to point to, so its message names the manifest alone.
  for (size_t n = 0; n < issue::kRequiredEntries.size(); ++n) {
    const std::string_view required = issue::kRequiredEntries[n].name;
    if (n >= manifest.entries.size()) {
      complainOfFile("entry " + std::to_string(n) + " must be '" + std::string(required) + "', it is missing");
    } else if (manifest.entries[n].name != required) {
      complain(manifest.entries[n].line, "entry " + std::to_string(n) + " must be '" + std::string(required) +
                                             "', not '" + issue::EscapedName(manifest.entries[n].name) + "'");
    }
  }
  // Walking the slots rather than the map gives catalogue order; the map is sorted by address.
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const auto found = texts.find(&slot);
    if (found == texts.end()) {
      const std::string_view fileName = slot.entry->fileName;
      complainOfFile("no source for text " + std::string(slot.label) +
                     (fileName.empty() ? "" : " (" + std::string(fileName) + ")"));
    } else {
      manifest.texts.push_back(found->second);
    }
  }
  return result;
}

}  // namespace mkissue
