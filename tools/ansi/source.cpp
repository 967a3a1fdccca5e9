#include "source.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ansi {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

[[noreturn]] void Fail(int number, const std::string& message) {
  throw std::runtime_error("line " + std::to_string(number) + ": " + message);
}

Section StartSection(std::string_view header, int number) {
  if (header.back() != ']') {
    Fail(number, "section header without ']'");
  }
  const std::string_view inside = Trim(header.substr(1, header.size() - 2));
  const std::size_t space = inside.find(' ');
  Section section;
  section.kind = std::string(inside.substr(0, space));
  if (space != std::string_view::npos) {
    section.name = std::string(Trim(inside.substr(space + 1)));
  }
  section.number = number;
  return section;
}

Line KeyedLine(std::string_view text, int number) {
  const std::size_t space = text.find(' ');
  Line line;
  line.key = std::string(text.substr(0, space));
  if (space != std::string_view::npos) {
    line.text = std::string(Trim(text.substr(space + 1)));
  }
  line.number = number;
  return line;
}

}  // namespace

const std::string& Section::Value(std::string_view key) const {
  const Line* found = nullptr;
  for (const Line& line : lines) {
    if (line.key == key) {
      if (found != nullptr) {
        Fail(line.number, std::string("'").append(key).append("' given twice"));
      }
      found = &line;
    }
  }
  if (found == nullptr) {
    Fail(number, "[" + kind + "] has no '" + std::string(key) + "'");
  }
  return found->text;
}

bool Section::Has(std::string_view key) const {
  for (const Line& line : lines) {
    if (line.key == key) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> Section::PlainLines() const {
  std::vector<std::string> plain;
  for (const Line& line : lines) {
    if (line.key.empty()) {
      plain.push_back(line.text);
    }
  }
  return plain;
}

std::vector<Section> ParseSections(std::string_view text) {
  std::vector<Section> sections;
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.starts_with('|')) {
      if (sections.empty()) {
        Fail(number, "text before the first section");
      }
      sections.back().lines.push_back(Line{"", std::string(line.substr(1)), number});
      continue;
    }
    line = Trim(line);
    if (line.empty() || line.starts_with('#')) {
      continue;
    }
    if (line.starts_with('[')) {
      sections.push_back(StartSection(line, number));
      continue;
    }
    if (sections.empty()) {
      Fail(number, "text before the first section");
    }
    sections.back().lines.push_back(KeyedLine(line, number));
  }
  return sections;
}

std::vector<Section> ReadSections(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParseSections(text.str());
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(file.filename().string() + ", " + error.what());
  }
}

std::vector<const Section*> SectionsOf(const std::vector<Section>& sections, std::string_view kind) {
  std::vector<const Section*> found;
  for (const Section& section : sections) {
    if (section.kind == kind) {
      found.push_back(&section);
    }
  }
  return found;
}

const Section& OnlySection(const std::vector<Section>& sections, std::string_view kind) {
  const auto found = SectionsOf(sections, kind);
  if (found.size() != 1) {
    throw std::runtime_error("expected exactly one [" + std::string(kind) + "] section");
  }
  return *found.front();
}

std::vector<std::string> SplitFields(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    const std::size_t slash = text.find(" / ", at);
    fields.emplace_back(Trim(text.substr(at, slash - at)));
    if (slash == std::string_view::npos) {
      return fields;
    }
    at = slash + 3;
  }
}

}  // namespace ansi
