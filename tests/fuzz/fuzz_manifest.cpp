// mkissue's manifest parser on any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "manifest.h"

// Runs each input through the parser twice, with an assets folder and without one, and discards
// both results.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The view carries its own length, so the input may contain zero bytes and needs no terminator.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mkissue::ParseManifest(text, "fuzz.manifest", std::filesystem::path("assets"));
  mkissue::ParseManifest(text, "fuzz.manifest", std::nullopt);
  return 0;
}
