// A small but complete issue, written as the sources and manifest that
// mkissue builds from: tiny pictures of the reader's GIF layout, a silent
// but valid module, text-mode texts of their exact length and a short text
// for every article slot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "issue/catalogue.h"

namespace fixture {

// A GIF of the reader's layout: 256-colour global table, one image.
std::vector<uint8_t> Picture(uint16_t width, uint16_t height);

// A Scream Tracker 3 module of one empty pattern.
std::vector<uint8_t> Module();

// A text-mode text of exactly the slot's shown length.
std::vector<uint8_t> AnsiText(const issue::CatalogueEntry& entry);

// An article source of the slot's line count that fits its bytes.
std::string TextSource(const issue::CatalogueEntry& entry);

// Writes the sources under `directory`: the manifest "fixture.manifest" and
// texts/ beside it, the binary sources in bin/ (build with --assets bin).
// The directory holds one entry more than the reader needs, "extra.bin".
struct FixtureIssue {
  std::filesystem::path manifest;
  std::filesystem::path assets;
};
FixtureIssue WriteFixtureIssue(const std::filesystem::path& directory);

}  // namespace fixture
