// The manifest: what goes into an issue, one item a line.
//
//   # a comment
//   entry NAME [SOURCE]   the next directory entry, in order; SOURCE
//                         defaults to NAME
//   text LABEL SOURCE     an article's UTF-8 source; LABEL is "editorial",
//                         "scenenews" or its catalogue number
//   ansi NUMBER SOURCE    a text-mode text, taken as raw bytes
//
// Fields are separated by blanks. Sources are relative to the manifest's
// folder; entry and ansi sources to the assets folder when one is given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "issue/catalogue.h"

namespace mkissue {

struct ManifestEntry {
  std::string name;
  std::filesystem::path source;
  size_t line;
};

struct ManifestText {
  const issue::TextSlot* slot;
  std::filesystem::path source;
  size_t line;
};

struct Manifest {
  std::vector<ManifestEntry> entries;  // in directory order
  std::vector<ManifestText> texts;     // in the order of issue::TextSlots()
};

struct ManifestParse {
  Manifest manifest;
  std::vector<std::string> problems;  // "MANIFEST:LINE: what is wrong"
};

ManifestParse ParseManifest(std::string_view text, const std::filesystem::path& manifestPath,
                            const std::optional<std::filesystem::path>& assetsDir);

// What a directory entry's name must be: 1 to 12 printable ASCII
// characters without blanks that keep the file in the current directory,
// and not the data file's name in any case.
// Empty when the name is good, else what is wrong with it.
std::string EntryNameProblem(std::string_view name);

}  // namespace mkissue
