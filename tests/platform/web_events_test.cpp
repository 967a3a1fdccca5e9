// The page's JavaScript queues its events by number (web/page.js, the
// WebEvent table) and the web host decodes them by the same numbers
// (hosts/web/web_events.h): the two tables must say the same.
#include "platform/hosts/web/web_events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using platform::WebEvent;

// The page's table, name to number, as written in page.js: the entries
// "Name: number" between the braces after "const WebEvent = ".
std::map<std::string, int> PageTable() {
  std::ifstream file(ZELTO_PAGE_JS);
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  const std::string opening = "const WebEvent = {";
  const size_t begin = source.find(opening);
  const size_t end = begin == std::string::npos ? begin : source.find('}', begin);
  if (end == std::string::npos) return {};
  std::stringstream body(source.substr(begin + opening.size(), end - begin - opening.size()));
  std::map<std::string, int> entries;
  std::string entry;
  while (std::getline(body, entry, ',')) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    std::string name = entry.substr(0, colon);
    name.erase(0, name.find_first_not_of(" \n"));
    name.erase(name.find_last_not_of(" \n") + 1);
    entries[name] = std::stoi(entry.substr(colon + 1));
  }
  return entries;
}

TEST(WebEvents, ThePageNumbersEachEventAsTheHostDecodesIt) {
  const std::map<std::string, WebEvent> host = {
      {"KeyDown", WebEvent::KeyDown},         {"KeyUp", WebEvent::KeyUp},   {"Text", WebEvent::Text},
      {"PointerMove", WebEvent::PointerMove}, {"Button", WebEvent::Button}, {"StageResized", WebEvent::StageResized},
      {"Screenshot", WebEvent::Screenshot},
  };
  const std::map<std::string, int> page = PageTable();
  ASSERT_FALSE(page.empty()) << "no WebEvent table in " << ZELTO_PAGE_JS;
  for (const auto& [name, number] : page) {
    const auto found = host.find(name);
    ASSERT_NE(found, host.end()) << "the page queues " << name << ", which the host does not know";
    EXPECT_EQ(number, static_cast<int>(found->second)) << name;
  }
  for (const auto& [name, kind] : host) EXPECT_TRUE(page.count(name)) << "the page never queues " << name;
}

}  // namespace
