// The keyboard controller's port 60h and the BIOS keyboard buffer.
#pragma once

#include <cstdint>

namespace platform {

// Port 60h: the set-1 scan code of the last key event (make code while the
// key is down, make code + 128 after its release).
uint8_t ReadPort60();

// The set-1 make codes the screens test in port 60h and read as the second
// half of extended keys.
namespace scan {
inline constexpr uint8_t kEsc = 1;
inline constexpr uint8_t kS = 31;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
// The character the Esc key puts into the keyboard buffer.
inline constexpr uint8_t kEscCharacter = 0x1B;
// Port 60h holds a key's make code plus this after its release.
inline constexpr uint8_t kReleased = 0x80;
}  // namespace scan

// The BIOS keyboard buffer (15 keystrokes). TakeKey gives an ordinary key as
// its character (code page 866) and an extended key as 0 followed, on the
// next call, by its scan code. TakeKey on an empty buffer waits for a key.
bool KeyWaiting();
uint8_t TakeKey();

}  // namespace platform
