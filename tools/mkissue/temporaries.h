// The temporary files and folders mkissue makes while it writes or checks:
// a signal that ends the run (SIGINT, SIGTERM, SIGHUP) removes them first,
// so that an interrupted run leaves nothing behind.
#pragma once

#include <string>

namespace mkissue {

// Puts the handlers in place; once, at the start of main.
void RemoveTemporariesOnSignals();

// The three signals held back for the life of the object: a temporary is
// made and registered while they are held, so that none can come between
// the two and leave it behind.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  unsigned long long before_[16] = {};  // the thread's signal mask before (a sigset_t)
};

// A temporary, removed by a signal until it is let go: a file is unlinked,
// a folder (made empty by its files' own removal) removed. Made on the
// stack around the time the temporary exists.
class Temporary {
 public:
  enum class Kind { File, Folder };
  Temporary(const std::string& path, Kind kind);
  ~Temporary();
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  // The temporary has gone by its own way (renamed, removed).
  void LetGo();

 private:
  int slot_ = -1;
};

}  // namespace mkissue
