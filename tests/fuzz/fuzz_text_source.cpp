// mkissue's article sources: the first byte picks the catalogue slot, the
// rest is the UTF-8 source; what converts is cut into lines and turned back
// into a source again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "issue/catalogue.h"
#include "text_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto slots = issue::TextSlots();
  const issue::CatalogueEntry& slot = *slots[data[0] % slots.size()].entry;
  const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  const mkissue::Conversion conversion = mkissue::ConvertTextSource(source, slot, "fuzz.txt");
  mkissue::SlotLines(conversion.plain, slot.lineCount);
  mkissue::SlotToSource(conversion.plain, slot.lineCount);
  return 0;
}
