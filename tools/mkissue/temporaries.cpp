#include "temporaries.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace mkissue {

namespace {

// Fixed slots, so that the handler reads only memory set up before: a run
// has at most a file and a folder at once.
constexpr int kSlots = 8;
constexpr size_t kLongestPath = 4096;
struct Slot {
  std::atomic<bool> used{false};
  Temporary::Kind kind = Temporary::Kind::File;
  char path[kLongestPath] = {};
};
Slot slots[kSlots];

void RemoveAll(Temporary::Kind kind) {
  for (Slot& slot : slots) {
    if (!slot.used.load(std::memory_order_acquire) || slot.kind != kind) continue;
    if (kind == Temporary::Kind::File)
      ::unlink(slot.path);
    else
      ::rmdir(slot.path);
  }
}

// Files first, then the folders they were in; then the signal's own end,
// so that the parent sees the run killed by it.
void OnSignal(int number) {
  RemoveAll(Temporary::Kind::File);
  RemoveAll(Temporary::Kind::Folder);
  ::signal(number, SIG_DFL);
  ::raise(number);
}

}  // namespace

static_assert(sizeof(sigset_t) <= sizeof(unsigned long long[16]));

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, number);
  ::pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(before_));
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(before_), nullptr); }

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, number);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the caller chose to ignore (nohup) stays ignored.
    struct sigaction before {};
    if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
  }
}

Temporary::Temporary(const std::string& path, Kind kind) {
  if (path.size() >= kLongestPath) return;
  for (int n = 0; n < kSlots; ++n) {
    Slot& slot = slots[n];
    if (slot.used.load(std::memory_order_relaxed)) continue;
    slot.kind = kind;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true, std::memory_order_release);
    slot_ = n;
    return;
  }
}

Temporary::~Temporary() { LetGo(); }

void Temporary::LetGo() {
  if (slot_ >= 0) slots[slot_].used.store(false, std::memory_order_release);
  slot_ = -1;
}

}  // namespace mkissue
