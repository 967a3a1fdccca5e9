// The one key table: the names scripts and recordings use, the make codes
// the screens read, and the host's key numbers, all agree.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/harness/script.h"
#include "platform/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc_keys.h"

namespace {

TEST(PcKeys, EveryNamedKeyIsNamedBackTheSameWayInARecording) {
  for (const platform::PcKey& key : platform::PcKeys()) {
    const std::string name = key.name;
    if (name.empty()) continue;
    const uint8_t typed = name.size() == 1 ? static_cast<uint8_t>(name[0]) : 0;
    EXPECT_EQ(platform::ScriptKeyName(key.makeCode, typed), name);
  }
  EXPECT_EQ(platform::ScriptKeyName(30, 'A'), "A") << "a letter is named by the case it typed";
  EXPECT_EQ(platform::ScriptKeyName(12, '-'), "") << "keys a script cannot name";
}

TEST(PcKeys, HostKeysAreUniqueAndTheScreensConstantsMatchTheTable) {
  std::set<uint16_t> usages;
  for (const platform::PcKey& key : platform::PcKeys())
    EXPECT_TRUE(usages.insert(key.usbUsage).second) << "usage " << key.usbUsage << " twice";
  const struct {
    const char* name;
    uint8_t code;
  } kNamed[] = {{"Esc", platform::scan::kEsc},     {"s", platform::scan::kS},       {"Home", platform::scan::kHome},
                {"Up", platform::scan::kUp},       {"PgUp", platform::scan::kPgUp}, {"Left", platform::scan::kLeft},
                {"Right", platform::scan::kRight}, {"End", platform::scan::kEnd},   {"Down", platform::scan::kDown},
                {"PgDn", platform::scan::kPgDn}};
  for (const auto& named : kNamed) {
    const platform::PcKey* key = platform::FindPcKeyByName(named.name);
    ASSERT_NE(key, nullptr) << named.name;
    EXPECT_EQ(key->makeCode, named.code) << named.name;
  }
}

}  // namespace
