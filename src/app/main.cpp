// The reader's entry: start-up in its fixed order, then the main menu, which
// ends only through the shutdown.
#include "app/command_line.h"
#include "app/main_menu.h"
#include "app/place_ways.h"
#include "app/sound_start.h"
#include "app/start_screens.h"
#include "app/startup.h"
#include "gfx/font_data.h"
#include "gfx/fonts.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "platform/process.h"
#include "platform/video.h"
#include "sound/setup_dialog.h"
#include "state/program_state.h"

int main(int argc, char** argv) {
  // The help screen and an unknown parameter end the process before any
  // window opens, so they work from any shell.
  platform::KeepCommandLine(argc, argv);
  const bool soundSetupAsked = app::ParseCommandLine();
  platform::Start();
  state::InstallShutdown([] { app::Shutdown(); });
  // The text-mode display draws with the program's own 8x16 font, the one
  // the card's character generator would have held in code page 866.
  platform::SetTextModeFont(gfx::kTextFontData);
  gfx::textFontAddress = gfx::TextFont;
  if (soundSetupAsked) sound::SoundSetupDialog();
  app::StartupChecks();
  app::StartSound();
  issue::ExtractEntry(issue::kDataFileName, issue::kLogoPictureEntry);
  issue::ExtractEntry(issue::kDataFileName, issue::kMenuPictureEntry);
  issue::OpenIssueDataFile();
  app::SetOffToStartPlace();
  app::ShowLogoScreen();
  app::BuildMenuScreen();
  app::MainLoop();
}
