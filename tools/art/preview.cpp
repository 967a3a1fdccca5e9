#include "preview.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "label_font.h"
#include "menu_palette.h"
#include "menu_picture.h"
#include "pictures.h"
#include "psf_font.h"

namespace art {

namespace {

// The reader's mouse pointer: 16 rows of 16 palette indices, 0 transparent.
constexpr uint8_t kPointer[16][16] = {
    {190, 120, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {190, 190, 190, 190, 116, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {156, 190, 190, 190, 190, 190, 156, 116, 40, 0, 0, 0, 0, 0, 0, 0},
    {80, 190, 190, 190, 190, 190, 190, 190, 190, 156, 80, 240, 0, 0, 0, 0},
    {240, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 156, 80, 0, 0},
    {0, 156, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 116},
    {0, 80, 190, 190, 190, 190, 190, 156, 80, 80, 120, 156, 156, 156, 156, 156},
    {0, 40, 190, 190, 190, 190, 190, 190, 40, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 156, 190, 190, 190, 80, 190, 190, 40, 0, 0, 0, 0, 0, 0},
    {0, 0, 116, 190, 190, 190, 0, 80, 190, 156, 40, 0, 0, 0, 0, 0},
    {0, 0, 40, 190, 190, 190, 0, 0, 80, 190, 156, 240, 0, 0, 0, 0},
    {0, 0, 0, 190, 190, 190, 0, 0, 0, 116, 190, 156, 240, 0, 0, 0},
    {0, 0, 0, 120, 190, 190, 0, 0, 0, 0, 116, 190, 156, 240, 0, 0},
    {0, 0, 0, 40, 190, 156, 0, 0, 0, 0, 0, 116, 190, 156, 236, 0},
    {0, 0, 0, 236, 190, 156, 0, 0, 0, 0, 0, 0, 116, 190, 156, 236},
    {0, 0, 0, 0, 156, 156, 0, 0, 0, 0, 0, 0, 0, 120, 190, 156},
};

void Put(IndexedImage& screen, int x, int y, uint8_t colour) {
  if (x >= 0 && y >= 0 && x < screen.width && y < screen.height) screen.pixels[size_t(y) * screen.width + x] = colour;
}

// Draws a label the way the reader does: glyph records walked from the
// start of the table, FFh pixels in `colour`, others as they are.
void DrawLabel(IndexedImage& screen, int x, int y, uint8_t colour, std::string_view text,
               const std::vector<uint8_t>& font) {
  int pen = 0;
  for (char ch : text) {
    size_t at = 0;
    while (at < font.size() && font[at] != uint8_t(ch)) at += 3 + size_t(font[at + 1]) * font[at + 2];
    if (at >= font.size()) continue;
    int width = font[at + 1], height = font[at + 2];
    const uint8_t* p = &font[at + 3];
    for (int c = 0; c < width; ++c)
      for (int r = 0; r < height; ++r) {
        uint8_t v = *p++;
        if (v == 0) continue;
        Put(screen, x + pen + c, y + r, v == kLabelBody ? colour : v);
      }
    pen += width;
  }
}

// Article text with colour codes: @1..@8 switch colours, the character
// after a code is drawn whatever it is; cells start one pixel right of and
// below the pen.
void DrawCodedText(IndexedImage& screen, int x, int y, std::string_view text, const ConsoleFont& font) {
  uint8_t colour = menu::kText;
  int pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '8') {
      colour = menu::kCodeColours[size_t(text[i + 1] - '1')];
      i += 2;
      if (i >= text.size()) break;
    }
    unsigned char ch = static_cast<unsigned char>(text[i]);
    const auto& glyph = font.ascii[ch & 0x7F];
    for (int r = 0; r < 16; ++r)
      for (int b = 0; b < 8; ++b)
        if (glyph[size_t(r)] & (0x80 >> b)) Put(screen, pen + b + 1, y + r + 1, colour);
    pen += 8;
  }
}

void DrawPointer(IndexedImage& screen, int x, int y) {
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c)
      if (kPointer[r][c]) Put(screen, x + c, y + r, kPointer[r][c]);
}

void PasteButton(IndexedImage& screen, const menu::ButtonSpot& spot, const std::vector<uint8_t>& image) {
  size_t k = 0;
  for (int y = spot.y1; y <= spot.y2; ++y)
    for (int x = spot.x1; x <= spot.x2; ++x) Put(screen, x, y, image[k++]);
}

// The program sets these three entries itself before showing the menu.
void SetProgramColours(IndexedImage& screen) {
  screen.palette[menu::kWhite] = Rgb8From6(63, 63, 63);
  screen.palette[menu::kText] = Rgb8From6(63, 63, 63);
  screen.palette[menu::kFlash] = Rgb8From6(63, 63, 0);
}

bool Save(const std::string& directory, const char* name, const IndexedImage& image, std::string& error) {
  std::string path = directory + "/" + name;
  if (!WritePng(path, ToRgbImage(image))) error = "cannot write " + path;
  return error.empty();
}

// A piece of a screen enlarged, for judging single pixels.
bool SaveZoomed(const std::string& directory, const char* name, const IndexedImage& image, int x0, int y0, int w, int h,
                int factor, std::string& error) {
  IndexedImage zoomed;
  zoomed.width = w * factor;
  zoomed.height = h * factor;
  zoomed.palette = image.palette;
  zoomed.pixels.resize(size_t(zoomed.width) * zoomed.height);
  for (int y = 0; y < zoomed.height; ++y)
    for (int x = 0; x < zoomed.width; ++x)
      zoomed.pixels[size_t(y) * zoomed.width + x] = image.at(x0 + x / factor, y0 + y / factor);
  return Save(directory, name, zoomed, error);
}

const char* const kSampleLines[] = {
    "@2EDITORIAL@1 - welcome to the third issue of @4ZELTO@1!",
    "Summer is gone and the @3deadline@1 came back, as it always does.",
    "This time we bring you @5three interviews@1, a fat @6party report@1",
    "and the @7coding corners@1 you asked for: @8mode 13h@1, fixed point,",
    "and a Mandelbrot explorer in 600 bytes of @2assembly@1.",
    "",
    "@2Colour codes:@1 white @2gold @3red @4green @5cyan @6pink @7lilac @8steel",
    "",
    "Greetings fly to everyone who sent us @4letters@1 - keep them coming.",
    "The next issue is planned for the winter; deadline is @3December 1st@1.",
    "Send articles, pictures and modules to our board or by mail.",
    "",
    "                                          @8- the editors of Moth Engine",
};

// Each picture on a 640x480 screen cleared to colour 0, as the gallery
// shows it, and a piece of it enlarged.
bool WritePicturePreviews(const std::string& directory, std::string& error) {
  for (const PictureRecipe& recipe : kPictureRecipes) {
    IndexedImage picture = MakePicture(recipe);
    IndexedImage screen;
    screen.width = 640;
    screen.height = 480;
    screen.palette = picture.palette;
    screen.pixels.assign(640 * 480, 0);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) Put(screen, x, y, picture.at(x, y));
    std::string name = std::string(recipe.fileName.substr(0, recipe.fileName.find('.'))) + ".png";
    std::string zoom = "zoom_" + name;
    if (!Save(directory, name.c_str(), screen, error) ||
        !SaveZoomed(directory, zoom.c_str(), screen, 300, 150, 320, 160, 2, error))
      return false;
  }
  return true;
}

// The main menu: the six labels in 254, one lit in 251, every button lit,
// a line of text in all colour codes and the pointer.
IndexedImage MenuScreen(const menu::MenuArt& art, const std::vector<uint8_t>& labelFont, const ConsoleFont& font) {
  IndexedImage screen = art.face;
  SetProgramColours(screen);
  for (const menu::LabelSpot& label : menu::kLabels)
    DrawLabel(screen, label.x, label.y, menu::kText, label.text, labelFont);
  const menu::LabelSpot& lit = menu::kLabels[3];
  DrawLabel(screen, lit.x, lit.y, menu::kHighlight, lit.text, labelFont);
  for (int b = 0; b < menu::kButtonCount; ++b)
    PasteButton(screen, menu::kButtonSpots[size_t(b)], art.litButtons[size_t(b)]);
  DrawCodedText(screen, 50, 305, "Text @2gold @3red @4green @5cyan @6pink @7lilac @8steel @1white", font);
  DrawPointer(screen, 330, 229);
  return screen;
}

// An article page over the clean picture, with the page bar at rest and
// the forward arrow lit under the pointer.
IndexedImage ArticleScreen(const menu::MenuArt& art, const ConsoleFont& font) {
  IndexedImage screen = art.face;
  SetProgramColours(screen);
  int line = 0;
  for (const char* text : kSampleLines) DrawCodedText(screen, 50, 120 + 15 * line++, text, font);
  for (int y = 349; y <= 362; ++y)
    for (int x = 100; x <= 246; ++x) Put(screen, x, y, menu::kHighlight);
  PasteButton(screen, menu::kButtonSpots[menu::kForward], art.litButtons[menu::kForward]);
  DrawPointer(screen, 585, 352);
  return screen;
}

IndexedImage FontSheet(const menu::MenuArt& art, const std::vector<uint8_t>& labelFont) {
  IndexedImage screen = art.face;
  SetProgramColours(screen);
  DrawLabel(screen, 20, 130, menu::kText, "abcdefghijklm", labelFont);
  DrawLabel(screen, 20, 170, menu::kHighlight, "nopqrstuvwxyz", labelFont);
  DrawLabel(screen, 20, 210, menu::kText, "0123456789 !'(),-.?", labelFont);
  return screen;
}

}  // namespace

std::string WritePreviews(const std::string& directory, const std::string& fontPath) {
  std::string error;
  std::optional<ConsoleFont> font = LoadConsoleFont(fontPath);
  if (!font) return "cannot read console font " + fontPath;
  if (!WritePicturePreviews(directory, error)) return error;

  menu::MenuArt art = menu::BuildMenuArt();
  std::vector<uint8_t> labelFont = BuildLabelFont();
  IndexedImage menuScreen = MenuScreen(art, labelFont, *font);
  IndexedImage fontSheet = FontSheet(art, labelFont);
  bool written = Save(directory, "menu.png", menuScreen, error) &&
                 Save(directory, "article.png", ArticleScreen(art, *font), error) &&
                 SaveZoomed(directory, "zoom_labels.png", menuScreen, 205, 120, 240, 190, 3, error) &&
                 SaveZoomed(directory, "zoom_field.png", art.face, 160, 100, 320, 235, 2, error) &&
                 SaveZoomed(directory, "zoom_deck.png", menuScreen, 30, 336, 300, 100, 3, error) &&
                 SaveZoomed(directory, "zoom_deck_right.png", art.face, 330, 336, 300, 100, 3, error) &&
                 SaveZoomed(directory, "zoom_masthead.png", art.face, 0, 0, 320, 100, 3, error) &&
                 SaveZoomed(directory, "zoom_font.png", fontSheet, 15, 125, 330, 125, 3, error);
  return written ? "" : error;
}

}  // namespace art
