// zelto-art: renders the demo issue's pictures, the lit menu buttons and
// the menu-label font at build time.
//
//   zelto-art picture NAME OUT.gif      logo or gallery picture by file name
//   zelto-art menu OUT.gif OUT.cpp      menu picture and its lit buttons
//   zelto-art labelfont OUT.cpp         the label font table
//   zelto-art preview DIR [FONT]        PNG previews; FONT is an 8x16 PSF
//                                       console font for the article text
//   zelto-art icon SIZE OUT.png         the desktop icon, SIZE x SIZE
//   zelto-art windowicon OUT.cpp        the window's icon, 64 x 64, as a C++ table

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emit_cpp.h"
#include "gif_encoder.h"
#include "icon.h"
#include "label_font.h"
#include "menu_picture.h"
#include "pictures.h"
#include "preview.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "zelto-art: %s\n", message.c_str());
  return 1;
}

int Usage() {
  return Fail(
      "usage: zelto-art picture NAME OUT.gif | menu OUT.gif OUT.cpp | labelfont OUT.cpp | "
      "preview DIR [FONT] | icon SIZE OUT.png | windowicon OUT.cpp");
}

int MakePicture(const std::string& name, const std::string& out) {
  const art::PictureRecipe* recipe = art::FindPicture(name);
  if (!recipe) return Fail("no picture called " + name);
  art::IndexedImage image = art::MakePicture(*recipe);
  if (!art::WriteFile(out, art::EncodeGif(image, recipe->interlaced))) return Fail("cannot write " + out);
  return 0;
}

// The lit buttons in the order the program stores them.
const char* const kButtonTableNames[] = {"kPicturesButtonImage", "kMusicButtonImage", "kExitButtonImage",
                                         "kBackArrowImage", "kForwardArrowImage"};

int MakeMenu(const std::string& gifOut, const std::string& cppOut) {
  art::menu::MenuArt menuArt = art::menu::BuildMenuArt();
  if (!art::WriteFile(gifOut, art::EncodeGif(menuArt.face, false))) return Fail("cannot write " + gifOut);
  std::vector<art::ByteTable> tables;
  for (int b = 0; b < art::menu::kButtonCount; ++b)
    tables.push_back({kButtonTableNames[b], menuArt.litButtons[size_t(b)]});
  if (!art::WriteTableSource(cppOut, "reader/button_images.h", "reader", tables)) return Fail("cannot write " + cppOut);
  return 0;
}

int MakeLabelFont(const std::string& cppOut) {
  std::vector<art::ByteTable> tables = {{"kLabelFont", art::BuildLabelFont()}};
  if (!art::WriteTableSource(cppOut, "gfx/label_font_data.h", "gfx", tables)) return Fail("cannot write " + cppOut);
  return 0;
}

// The icon the window shows, as RGB bytes row by row for the window host.
int MakeWindowIcon(const std::string& cppOut) {
  const art::RgbImage icon = art::RenderIcon(64);
  std::vector<uint8_t> rgb;
  const auto byte = [](float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  for (const art::Rgb& pixel : icon.pixels) rgb.insert(rgb.end(), {byte(pixel.r), byte(pixel.g), byte(pixel.b)});
  std::vector<art::ByteTable> tables = {{"kWindowIcon", rgb}};
  if (!art::WriteTableSource(cppOut, "platform/hosts/sdl/window_icon.h", "platform", tables))
    return Fail("cannot write " + cppOut);
  return 0;
}

int MakeIcon(const std::string& sizeText, const std::string& out) {
  const int size = std::atoi(sizeText.c_str());
  if (size < 16 || size > 1024) return Fail("icon sizes run from 16 to 1024, not " + sizeText);
  if (!art::WritePng(out, art::RenderIcon(size))) return Fail("cannot write " + out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "picture") return MakePicture(args[1], args[2]);
    if (args.size() == 3 && args[0] == "menu") return MakeMenu(args[1], args[2]);
    if (args.size() == 2 && args[0] == "labelfont") return MakeLabelFont(args[1]);
    if (args.size() == 3 && args[0] == "icon") return MakeIcon(args[1], args[2]);
    if (args.size() == 2 && args[0] == "windowicon") return MakeWindowIcon(args[1]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == "preview") {
      std::string font = args.size() == 3 ? args[2] : ZELTO_PREVIEW_FONT;
      if (font.empty()) return Fail("no console font found; name one after the directory");
      std::string error = art::WritePreviews(args[1], font);
      return error.empty() ? 0 : Fail(error);
    }
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return Usage();
}
