// The main menu's loop: the pointer, the six labels, the bottom bar, Esc.
#include "app/main_menu.h"

#include "app/start_screens.h"
#include "app/startup.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "issue/catalogue.h"
#include "platform/keyboard.h"
#include "platform/screen_text.h"
#include "reader/reading_screens.h"
#include "reader/widgets.h"
#include "state/program_state.h"

namespace app {

namespace {

void RunItemAction(size_t item) {
  if (item == 0) return reader::OpenArticle(issue::EditorialText());
  if (item == 1) return reader::OpenArticle(issue::SceneNewsText());
  const SectionCall& section = kSections[item - kFirstSectionItem];
  reader::ShowSectionList(section.first, section.last, reader::kListPageTotal, reader::BarMode::AllButtons,
                          section.baseY, state::MenuSav);
}

bool PointerInside(const MainMenuItem& item) { return reader::PointerInRect(item.x1, item.y1, item.x2, item.y2); }

// The text layer's main menu: its labels.
platform::ScreenText MenuText() {
  platform::ScreenText text;
  for (const MainMenuItem& item : kMainMenuItems) text.lines.emplace_back(item.label);
  return text;
}

}  // namespace

void MainLoop() {
  platform::OpenScreenText(MenuText());
  for (;;) {
    gfx::PollMouse();
    reader::DrawPointerAtMouse();
    gfx::WaitRetraceOrInput();
    state::unwindToMenu = false;
    state::barTookOver = false;
    // Each test uses the position of that moment: the hover routine and the
    // actions poll the mouse themselves.
    for (size_t i = 0; i < std::size(kMainMenuItems); ++i) {
      const MainMenuItem& item = kMainMenuItems[i];
      if (PointerInside(item) && reader::HoverLabel(item.x1, item.y1, item.x2, item.y2, item.label)) RunItemAction(i);
    }
    reader::BottomBar(reader::BarMode::AllButtons);
    // The widgets poll the mouse themselves and leave the pointer drawn where
    // they saw it last: the pass ends at that place.
    if (state::unwindToMenu) {
      reader::FadeTextOut();
      gfx::RestoreScreen(state::GalSav);
      reader::FadeTextIn();
      reader::DrawPointerAtMouse();
    }
    reader::ErasePointerAtMouse();
    if (platform::ReadPort60() == platform::scan::kEsc) Shutdown();
  }
}

}  // namespace app
