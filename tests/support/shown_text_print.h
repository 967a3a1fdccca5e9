// The text layer's text as a failing test prints it.
#pragma once

#include <ostream>

#include "platform/screen_text.h"

namespace platform {

inline void PrintTo(const ShownText& text, std::ostream* out) {
  *out << "place \"" << text.place << "\" heading \"" << text.heading << "\" lines {";
  for (const std::string& line : text.lines) *out << " \"" << line << '"';
  *out << " }";
}

}  // namespace platform
