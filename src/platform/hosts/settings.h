// The environment's ZELTO_* settings, read strictly: a value the program
// does not know stops the start with a message naming the setting, the
// value and what it takes, rather than being taken as something else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"

namespace platform {

// Where a setting's value comes from (the environment, or a test's table):
// nullptr when it is not set.
using SettingLookup = std::function<const char*(const char* name)>;

// Every setting the devices and the host take. An empty value counts as not
// set. False, with the message in `error`, at the first value refused;
// `machineSettings` and `host` are then only partly filled.
bool ReadSettings(const SettingLookup& lookup, MachineSettings& machineSettings, HostSettings& host,
                  std::string& error);

// A whole number of decimal digits only (no sign, no blanks) from `least`
// to `most`; false for anything else, an overflow included.
bool ParseWholeNumber(std::string_view text, uint64_t least, uint64_t most, uint64_t& value);

// The largest ZELTO_MAX_FRAMES: far beyond any run (about 450,000 years of
// retraces), and small enough that the second close request's frame
// (700 later) cannot wrap.
inline constexpr uint64_t kMostMaxFrames = 1'000'000'000'000'000;

}  // namespace platform
