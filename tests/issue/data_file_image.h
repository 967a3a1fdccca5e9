// Builds small issue data files for the tests: a zeroed header, the
// directory, the embedded files back to back and, when asked for, a text
// block at its fixed place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "issue/layout.h"

namespace test_support {

struct ImageEntry {
  std::string nameField;  // exactly as stored: 12 bytes, blank padded
  std::vector<uint8_t> bytes;
};

inline void PutUint32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline std::string NameField(std::string name) {
  name.resize(issue::kEntryNameBytes, ' ');
  return name;
}

inline std::vector<uint8_t> DataFileImage(const std::vector<ImageEntry>& entries,
                                          const std::vector<uint8_t>& storedTextBlock = {}) {
  std::vector<uint8_t> image(issue::DirectoryEntryOffset(static_cast<uint32_t>(entries.size())), 0);
  for (size_t n = 0; n < entries.size(); ++n) {
    const size_t at = issue::DirectoryEntryOffset(static_cast<uint32_t>(n));
    const ImageEntry& entry = entries[n];
    std::copy(entry.nameField.begin(), entry.nameField.begin() + issue::kEntryNameBytes, image.begin() + at);
    image.insert(image.end(), entry.bytes.begin(), entry.bytes.end());
    PutUint32(image, at + issue::kEntrySizeField, static_cast<uint32_t>(entry.bytes.size()));
    PutUint32(image, at + issue::kEntryEndField, static_cast<uint32_t>(image.size()));
  }
  if (!storedTextBlock.empty()) {
    image.resize(issue::kTextBlockBase, 0);
    image.insert(image.end(), storedTextBlock.begin(), storedTextBlock.end());
  }
  return image;
}

}  // namespace test_support
