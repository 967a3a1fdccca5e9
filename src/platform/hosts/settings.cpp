// The environment's ZELTO_* settings, each parsed strictly.
#include "platform/hosts/settings.h"

#include <string>

namespace platform {

bool ParseWholeNumber(std::string_view text, uint64_t least, uint64_t most, uint64_t& value) {
  if (text.empty()) return false;
  uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (digit > most || number > (most - digit) / 10) return false;  // past `most`, long before it could wrap
    number = number * 10 + digit;
  }
  if (number < least) return false;
  value = number;
  return true;
}

namespace {

class Reader {
 public:
  Reader(const SettingLookup& lookup, std::string& error) : lookup_(lookup), error_(error) {}

  // The value, or nullptr when the setting is not set or empty.
  const char* Value(const char* name) const {
    const char* value = lookup_(name);
    return value && *value ? value : nullptr;
  }

  bool Refuse(const char* name, const char* takes, const char* value) {
    error_ = std::string(name) + " must be " + takes + ", not '" + value + "'";
    return false;
  }

  // `none`, the one value of a device that can be absent.
  bool Absent(const char* name, const char* meaning, bool& present) {
    const char* value = Value(name);
    present = true;
    if (!value) return true;
    if (std::string_view(value) == "none") return present = false, true;
    return Refuse(name, meaning, value);
  }

  bool Number(const char* name, uint64_t least, uint64_t most, const char* takes, uint64_t& number) {
    const char* value = Value(name);
    if (!value) return true;
    return ParseWholeNumber(value, least, most, number) || Refuse(name, takes, value);
  }

  bool Switch(const char* name, bool& on) {
    const char* value = Value(name);
    on = false;
    if (!value) return true;
    const std::string_view text = value;
    if (text == "1" || text == "0") return on = text == "1", true;
    return Refuse(name, "1 or 0", value);
  }

  void Path(const char* name, std::string& path) {
    const char* value = Value(name);
    path = value ? value : "";
  }

 private:
  const SettingLookup& lookup_;
  std::string& error_;
};

bool ReadXms(Reader& reader, MachineSettings& machineSettings) {
  const char* value = reader.Value("ZELTO_XMS_KB");
  machineSettings.xmsPresent = true;
  if (!value) return true;
  if (std::string_view(value) == "none") return machineSettings.xmsPresent = false, true;
  uint64_t kb = 0;
  if (!ParseWholeNumber(value, 0, 0xFFFF, kb))
    return reader.Refuse("ZELTO_XMS_KB", "a number of KB up to 65535 or none", value);
  machineSettings.xmsReportedKb = static_cast<uint32_t>(kb);
  return true;
}

}  // namespace

bool ReadSettings(const SettingLookup& lookup, MachineSettings& machineSettings, HostSettings& host,
                  std::string& error) {
  Reader reader(lookup, error);
  uint64_t scale = 0;
  host.maxFrames = 0;
  const bool read = reader.Absent("ZELTO_MOUSE", "none (no mouse driver) or not set", machineSettings.mousePresent) &&
                    reader.Absent("ZELTO_SOUND", "none (no sound device) or not set", machineSettings.soundPresent) &&
                    ReadXms(reader, machineSettings) &&
                    reader.Number("ZELTO_MAX_FRAMES", 1, kMostMaxFrames,
                                  "a number of frames from 1 to 1000000000000000", host.maxFrames) &&
                    reader.Switch("ZELTO_FULLSCREEN", host.startFullscreen) &&
                    reader.Switch("ZELTO_INTEGER_SCALE", host.integerScale) &&
                    reader.Switch("ZELTO_VSYNC", host.vsync) &&
                    reader.Switch("ZELTO_HOLD_CHECK", machineSettings.holdCheck) &&
                    reader.Number("ZELTO_WINDOW_SCALE", 1, 8, "a whole number from 1 to 8", scale);
  if (!read) return false;
  host.windowScale = static_cast<int>(scale);
  reader.Path("ZELTO_AUDIO", host.audioRecordPath);
  reader.Path("ZELTO_SCRIPT", host.scriptPath);
  reader.Path("ZELTO_PLACE", host.startPlace);
  reader.Path("ZELTO_RECORD", host.recordPath);
  reader.Path("ZELTO_HOST", host.hostName);
  // The name the setting had before, still read where ZELTO_HOST is unset.
  if (host.hostName.empty()) reader.Path("ZELTO_BACKEND", host.hostName);
  return true;
}

}  // namespace platform
