// Validation of an issue against what the reader expects of it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "issue/layout.h"
#include "issue_image.h"

namespace mkissue {

// The reader's pictures have one fixed GIF layout: a 256-colour global
// table right after the header and a single image, without local colour
// table or extension blocks before it, no larger than the screen.
std::vector<std::string> PictureProblems(std::span<const uint8_t> gif);

// The picture decoded by the reader's own loader: why it does not show
// whole (its LZW data broken or cut short), or empty when it does. Meant for
// pictures PictureProblems finds nothing wrong with.
std::string ReaderDecodeProblem(std::span<const uint8_t> gif);

// Music must be a Scream Tracker 3 module.
std::vector<std::string> ModuleProblems(std::span<const uint8_t> s3m);

// All of the above that apply to what a required entry of `kind` holds.
std::vector<std::string> EmbeddedFileProblems(issue::EmbeddedKind kind, std::span<const uint8_t> bytes);

struct CheckReport {
  std::vector<std::string> problems;
  std::vector<std::string> notes;     // worth knowing, not wrong
  std::vector<std::string> warnings;  // probably not what the writer meant
};

CheckReport CheckIssue(const IssueImage& image);

// A byte as messages show it: "1Dh".
std::string Hex(unsigned value);

// How a text slot is called in messages: "text 14 (c--.txt)".
std::string SlotTitle(const issue::TextSlot& slot);

}  // namespace mkissue
