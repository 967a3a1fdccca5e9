// Writes byte tables as C++ sources for the program to embed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct ByteTable {
  std::string name;  // C++ identifier
  std::vector<uint8_t> bytes;
};

// A source that includes `header` and defines each table as
// `const uint8_t name[size]` in `nameSpace`. False when it cannot be written.
bool WriteTableSource(const std::string& path, const std::string& header, const std::string& nameSpace,
                      const std::vector<ByteTable>& tables);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace art
