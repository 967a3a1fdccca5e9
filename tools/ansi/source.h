#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ansi {

// The sources in content/ansi/ share one plain format:
//   # comment
//   [kind name]        starts a section; the name is optional
//   key value text     a keyed line: the first word is the key
//   |literal text      a plain line, kept exactly (leading spaces too)
// Blank lines and comments are ignored. Text stays UTF-8 here.
struct Line {
  std::string key;  // empty for a plain line
  std::string text;
  int number = 0;  // line number in the file, for messages
};

struct Section {
  std::string kind;
  std::string name;
  std::vector<Line> lines;
  int number = 0;

  // The value of the one line with this key; throws if it is missing.
  const std::string& Value(std::string_view key) const;
  bool Has(std::string_view key) const;
  std::vector<std::string> PlainLines() const;
};

std::vector<Section> ParseSections(std::string_view text);
std::vector<Section> ReadSections(const std::filesystem::path& file);

// The sections of one kind, in file order.
std::vector<const Section*> SectionsOf(const std::vector<Section>& sections, std::string_view kind);
const Section& OnlySection(const std::vector<Section>& sections, std::string_view kind);

// Splits "a / b / c" into its trimmed fields.
std::vector<std::string> SplitFields(std::string_view text);

}  // namespace ansi
