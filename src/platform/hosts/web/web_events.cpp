// The page's events decoded (web_events.h).
#include "platform/hosts/web/web_events.h"

#include "codepage/code_page.h"
#include "platform/harness/script.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/pc_keys.h"
#include "platform/text_conversion.h"

namespace platform {

PageEvent PageEventDecoder::Decode(const int32_t raw[3]) {
  PageEvent event;
  switch (static_cast<WebEvent>(raw[0])) {
    case WebEvent::KeyDown:
    case WebEvent::KeyUp: {
      const PcKey* key = FindPcKeyByUsbUsage(static_cast<uint16_t>(raw[1]));
      if (!key) break;
      const bool down = static_cast<WebEvent>(raw[0]) == WebEvent::KeyDown;
      const std::string name = ScriptKeyName(key->makeCode, key->character);
      const std::string record = name.empty() ? "" : (down ? "keydown " : "keyup ") + name;
      event.action = PageAction::Input;
      if (down) {
        const bool buffered = BufferedFromKeyEvent(*key);
        if (!name.empty()) typedByKey_ = buffered ? 0 : key->character;
        event.input = KeyDownEvent(key->makeCode, key->extended ? uint8_t{0} : key->character, buffered, record);
      } else {
        event.input = KeyUpEvent(key->makeCode, record);
      }
      break;
    }
    case WebEvent::Text: {
      // What the code page has no byte for types '?', as in the window.
      const uint8_t character = codepage::EncodeCp866(static_cast<char32_t>(raw[1])).value_or('?');
      event.action = PageAction::Input;
      event.input = TextEvent(std::string(1, static_cast<char>(character)));
      // A key the script names already brings its character on replay.
      if (character == typedByKey_) {
        typedByKey_ = 0;
      } else {
        event.input.record = "type " + Cp866ToUtf8(event.input.text);
      }
      break;
    }
    case WebEvent::PointerMove:
      event.action = PageAction::Pointer;
      event.input = MoveEvent(raw[1], raw[2]);
      break;
    case WebEvent::Button:
      if (raw[1] < 0 || raw[1] > 1) break;
      event.action = PageAction::Input;
      event.input = ButtonEvent(raw[1], raw[2] != 0);
      break;
    case WebEvent::StageResized: event.action = PageAction::StageResized; break;
    case WebEvent::Screenshot: event.action = PageAction::Screenshot; break;
  }
  return event;
}

}  // namespace platform
