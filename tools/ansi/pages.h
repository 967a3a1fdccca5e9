#pragma once

#include <filesystem>
#include <vector>

#include "screen.h"
#include "source.h"

namespace ansi {

// Everything the group information screens are made from (content/ansi/).
struct Sources {
  std::vector<Section> logo;
  std::vector<Section> lamp;
  std::vector<Section> font;
  std::vector<Section> members;
  std::vector<Section> join;
  std::vector<Section> window;
};

Sources LoadSources(const std::filesystem::path& directory);

// The logo and the member list, exactly `rows` rows tall, with the lamp
// and the dust over it (lamp.txt) on the last rows.
Screen MembersScreen(const Sources& sources, int rows);
// How to join the group and where to write, under the open window.
Screen JoinScreen(const Sources& sources);

}  // namespace ansi
