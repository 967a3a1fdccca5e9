#include "reader/screen_places.h"

#include <algorithm>

namespace reader {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view WithoutBlanksAround(std::string_view text) {
  text = WithoutTrailingBlanks(text);
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

std::string PlaceName(std::string_view name) {
  std::string place;
  for (const char c : WithoutBlanksAround(name)) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (c >= 'A' && c <= 'Z')
      place += static_cast<char>(c - 'A' + 'a');
    else
      place += kept ? c : '-';
  }
  return place;
}

std::string FilePlace(std::string_view fileName) { return PlaceName(fileName.substr(0, fileName.rfind('.'))); }

}  // namespace reader
