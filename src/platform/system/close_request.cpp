// Close requests from outside the window: SIGINT and SIGTERM, and the rule
// that a second request ends the process.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/host.h"
#include "platform/system/system.h"

namespace platform {

namespace {

constexpr int kRequestsThatEnd = 2;
constexpr int kEndedAtOnceCode = 130;

volatile std::sig_atomic_t signalRequests = 0;
int signalsSeen = 0;

void OnSignal(int) {
  signalRequests = signalRequests + 1;
  EndOnSecondCloseRequest(signalRequests, true);
}

}  // namespace

void EndOnSecondCloseRequest(int requests, bool inSignalHandler) {
  if (requests < kRequestsThatEnd) return;
  if (!inSignalHandler) std::fflush(stdout);
  _exit(kEndedAtOnceCode);
}

void InstallSignalHandlers() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

void TakeSignalRequests() {
  while (signalsSeen < signalRequests) {
    ++signalsSeen;
    RequestClose();
  }
}

}  // namespace platform
