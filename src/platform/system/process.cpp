// The process's command line and its end, the same on every host.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/machine/machine.h"
#include "platform/process.h"
#include "platform/sound_device.h"
#include "platform/text_conversion.h"

namespace platform {

namespace {

std::vector<std::string> parameters;  // code page 866

}  // namespace

void KeepCommandLine(int argc, const char* const* argv) {
  parameters.clear();
  // The terminal hands over UTF-8; the program reads code page 866.
  for (int i = 1; i < argc; ++i) parameters.push_back(Utf8ToCp866(argv[i]));
}

int ParameterCount() { return static_cast<int>(parameters.size()); }

std::string Parameter(int number) {
  if (number < 1 || number > ParameterCount()) return {};
  return parameters[number - 1];
}

void (*processEndStop)(int code) = nullptr;

void ExitProcess(int code) {
  std::fflush(stdout);
  audio::Close();  // finishes a recording of the sound device
  if (code == 0 && OutputLost()) code = kOutputLostExitCode;
  if (processEndStop != nullptr) processEndStop(code);
  host.reset();  // closes the window and the audio device
  std::exit(code);
}

}  // namespace platform
