// The fuzzers of the issue data file take a short input for a file of
// 1.3 MB: the first two bytes give the length of the file's head (header,
// directory and embedded files, from offset 0), and whatever follows the
// head is the text block at its fixed place. The gap between is zeros.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "issue/layout.h"

namespace fuzz {

struct IssueFileInput {
  std::span<const uint8_t> head;
  std::span<const uint8_t> textBlock;  // empty: the file ends after the head
};

inline IssueFileInput SplitIssueFileInput(const uint8_t* data, size_t size) {
  if (size < 2) return {{data, 0}, {}};
  const size_t headBytes = std::min<size_t>(size - 2, data[0] | data[1] << 8);
  const std::span<const uint8_t> rest(data + 2, size - 2);
  return {rest.first(headBytes), rest.subspan(headBytes)};
}

inline std::vector<uint8_t> JoinIssueFileInput(std::span<const uint8_t> head, std::span<const uint8_t> textBlock) {
  std::vector<uint8_t> input = {static_cast<uint8_t>(head.size()), static_cast<uint8_t>(head.size() >> 8)};
  input.insert(input.end(), head.begin(), head.end());
  input.insert(input.end(), textBlock.begin(), textBlock.end());
  return input;
}

// The whole file in memory, as a tool would read it.
inline std::vector<uint8_t> WholeIssueFile(const IssueFileInput& input) {
  std::vector<uint8_t> bytes(input.head.begin(), input.head.end());
  if (!input.textBlock.empty()) {
    bytes.resize(std::max<size_t>(bytes.size(), issue::kTextBlockBase), 0);
    bytes.resize(issue::kTextBlockBase);
    bytes.insert(bytes.end(), input.textBlock.begin(), input.textBlock.end());
  }
  return bytes;
}

}  // namespace fuzz
