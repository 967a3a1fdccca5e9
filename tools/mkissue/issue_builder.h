// Lays out a complete issue data file from a manifest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "issue_image.h"
#include "manifest.h"

namespace mkissue {

struct BuildResult {
  std::vector<uint8_t> image;         // empty when there are problems
  std::vector<std::string> problems;  // each names the file and what is wrong
  std::vector<std::string> warnings;  // built anyway, but worth a look
  std::vector<FileIdentity> sources;  // the files read
};

// Header, directory, the embedded files back to back after it, zeros up
// to the text block and the text block with every text at its offset,
// scrambled with `key`.
BuildResult BuildIssue(const Manifest& manifest, uint8_t key);

}  // namespace mkissue
