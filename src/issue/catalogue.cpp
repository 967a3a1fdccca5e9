#include "issue/catalogue.h"

#include <algorithm>
#include <array>

#include "issue/layout.h"

namespace issue {
namespace {

constexpr CatalogueEntry Text(uint32_t offset, uint16_t byteCount, uint16_t lineCount, std::string_view fileName,
                              std::string_view author, std::string_view title, std::string_view row) {
  return {.kind = EntryKind::Text,
          .offset = offset,
          .byteCount = byteCount,
          .shownCount = 0,
          .lineCount = lineCount,
          .directoryIndex = 0,
          .listFirst = 0,
          .listLast = 0,
          .listBaseY = 0,
          .fileName = fileName,
          .author = author,
          .title = title,
          .row = row};
}

constexpr CatalogueEntry Picture(uint8_t directoryIndex, std::string_view row) {
  return {.kind = EntryKind::Picture,
          .offset = 0,
          .byteCount = 0,
          .shownCount = 0,
          .lineCount = 0,
          .directoryIndex = directoryIndex,
          .listFirst = 0,
          .listLast = 0,
          .listBaseY = 0,
          .fileName = kRequiredEntries[directoryIndex].name,
          .author = "",
          .title = "",
          .row = row};
}

constexpr CatalogueEntry AnsiText(uint32_t offset, uint16_t byteCount, uint16_t shownCount, std::string_view row) {
  return {.kind = EntryKind::AnsiText,
          .offset = offset,
          .byteCount = byteCount,
          .shownCount = shownCount,
          .lineCount = 0,
          .directoryIndex = 0,
          .listFirst = 0,
          .listLast = 0,
          .listBaseY = 0,
          .fileName = "",
          .author = "",
          .title = "",
          .row = row};
}

constexpr CatalogueEntry NestedList(uint8_t first, uint8_t last, uint16_t baseY, std::string_view row) {
  return {.kind = EntryKind::NestedList,
          .offset = 0,
          .byteCount = 0,
          .shownCount = 0,
          .lineCount = 0,
          .directoryIndex = 0,
          .listFirst = first,
          .listLast = last,
          .listBaseY = baseY,
          .fileName = "",
          .author = "",
          .title = "",
          .row = row};
}

constexpr CatalogueEntry kEditorial = Text(159420, 1888, 34, "editoral.txt", "", "Editorial", "");
constexpr CatalogueEntry kSceneNews = Text(137521, 1906, 37, "scenenwz.txt", "", "Scene Newz", "");

// Entry n is kEntries[n - 1]. Row 11 and title 11 are Russian in code page
// 866: "ПРАВИЛА КОНКУРСОВ" and "Правила конкурсов".
// A table laid out by hand, one entry a line.
// clang-format off
constexpr std::array<CatalogueEntry, kCatalogueEntries> kEntries = {{
    // interviews
    Text(96008, 11436, 179, "kestrel.txt", "", "Interview with Kestrel of Quartzfold",
         "           INTERVIEW WITH KESTREL OF QUARTZFOLD           "),
    Text(107444, 5563, 99, "mirka.txt", "", "Interview with Mirka of Vektorkind",
         "            INTERVIEW WITH MIRKA OF VEKTORKIND            "),
    Text(139427, 9892, 156, "ozzlo.txt", "", "Interview with Ozzlo of Lanternfish",
         "           INTERVIEW WITH OZZLO OF LANTERNFISH            "),
    // articles
    Text(25360, 4126, 83, "anime.txt", "Tsuki", "Big Eyes, Small Intros",
         "\"BIG EYES, SMALL INTROS\"                          TSUKI   "),
    Text(29486, 3134, 61, "demoscf.txt", "Grue", "Demoscene: Facts and Fables",
         "\"DEMOSCENE: FACTS AND FABLES\"                      GRUE   "),
    Text(32620, 2936, 99, "gw.txt", "Blotter", "The Greetings Wall",
         "\"THE GREETINGS WALL\"                            BLOTTER   "),
    Text(35556, 3728, 77, "talk.txt", "Moxie", "Party Talk",
         "\"PARTY TALK\"                                      MOXIE   "),
    Text(39284, 4076, 118, "save.txt", "Ferrum", "Save the Scene?",
         "\"SAVE THE SCENE?\"                                FERRUM   "),
    Text(43360, 2891, 47, "scr.txt", "Wobble", "Screens of the Season",
         "\"SCREENS OF THE SEASON\"                          WOBBLE   "),
    Text(85295, 6505, 116, "e97comts.txt", "Blotter", "Ebb '97: Compo Comments",
         "\"EBB '97: COMPO COMMENTS\"                       BLOTTER   "),
    Text(91800, 4208, 83, "compinfo.txt", "",
         "\x8f\xe0\xa0\xa2\xa8\xab\xa0 \xaa\xae\xad\xaa\xe3\xe0\xe1\xae\xa2",
         "\"\x8f\x90\x80\x82\x88\x8b\x80 \x8a\x8e\x8d\x8a\x93\x90\x91\x8e\x82\""
         "                                GRUE   "),
    Text(131632, 5889, 183, "bfg97res.txt", "Ozzlo", "Bitfrost Gathering '97 Results",
         "\"BITFROST GATHERING '97 RESULTS\"                  OZZLO   "),
    // corners
    Text(7617, 7286, 116, "lightwav.txt", "Prism", "LightWave Corner: Lights and Surfaces",
         "                LIGHTWAVE CORNER BY PRISM                 "),
    Text(0, 7617, 371, "c--.txt", "Ferrum", "C-- Corner: A Fire Effect",
         "                   C-- CORNER BY FERRUM                   "),
    Text(14903, 4267, 129, "begd#2.txt", "Nibble", "Beginners' Guide #2",
         "              BEGINNERS' GUIDE #2 BY NIBBLE               "),
    Text(19170, 3889, 120, "mandel.txt", "", "The Mandelbrot Set",
         "              THE MANDELBROT SET BY RATCHET               "),
    Text(23059, 2301, 55, "pas#2.txt", "Nibble", "Pascal Corner #2: Palette Rotation",
         "                PASCAL CORNER #2 BY NIBBLE                "),
    Text(113007, 4365, 115, "asm#3.txt", "Ratchet", "Assembly Corner #3: Inner Loops",
         "              ASSEMBLY CORNER #3 BY RATCHET               "),
    Text(117372, 2680, 80, "wrtvga.txt", "Moxie", "Writing to the VGA",
         "               WRITING TO THE VGA BY MOXIE                "),
    // other stuff
    Text(120052, 7793, 207, "letters.txt", "", "Letters",
         "                         LETTERS                          "),
    NestedList(30, 31, 140, "                    GROUP INFORMATION                     "),
    Text(153823, 2141, 36, "adverts.txt", "", "Adverts",
         "                         ADVERTS                          "),
    Text(127845, 3787, 66, "e-mail.txt", "", "E-mail Addresses",
         "                     E-MAIL ADDRESSES                     "),
    Text(149319, 4504, 92, "www.txt", "", "Web Links",
         "                        WEB LINKS                         "),
    Text(155964, 2633, 59, "messages.txt", "", "Messages",
         "                         MESSAGES                         "),
    Text(158597, 823, 25, "credits.txt", "", "Credits",
         "                         CREDITS                          "),
    // pictures
    Picture(2, "                   DEEP SPACE BY PRISM                    "),
    Picture(3, "                   TWIN TOWERS BY PRISM                   "),
    Picture(6, "                 JULIA GARDEN BY GLIMMER                  "),
    // group information
    AnsiText(46251, 32698, 32692, "                   MOTH ENGINE: MEMBERS                   "),
    AnsiText(78949, 6346, 6342, "                 MOTH ENGINE: HOW TO JOIN                 "),
}};
// clang-format on

constexpr std::array<std::string_view, kCatalogueEntries + 1> kNumberLabels = {
    "",   "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15",
    "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31"};

constexpr bool HoldsText(const CatalogueEntry& entry) {
  return entry.kind == EntryKind::Text || entry.kind == EntryKind::AnsiText;
}

constexpr size_t CountTextSlots() {
  return 2 + static_cast<size_t>(std::count_if(kEntries.begin(), kEntries.end(), HoldsText));
}

constexpr std::array<TextSlot, CountTextSlots()> MakeTextSlots() {
  std::array<TextSlot, CountTextSlots()> slots{};
  slots[0] = {"editorial", &kEditorial};
  slots[1] = {"scenenews", &kSceneNews};
  size_t next = 2;
  for (int number = 1; number <= kCatalogueEntries; ++number) {
    if (HoldsText(kEntries[number - 1])) slots[next++] = {kNumberLabels[number], &kEntries[number - 1]};
  }
  return slots;
}

constexpr std::array<TextSlot, CountTextSlots()> kTextSlots = MakeTextSlots();

// ------------------------------------------------ checks of the table itself
// A mistyped number or a row of the wrong width would only show on screen or
// as a garbled text; these checks stop the build instead.

constexpr bool IsLowerCase(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return (c >= 'a' && c <= 'z') || (byte >= 0xA0 && byte <= 0xAF) || (byte >= 0xE0 && byte <= 0xEF);
}

constexpr std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

constexpr bool SameUpperCase(std::string_view upper, std::string_view name) {
  if (upper.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    if (upper[i] != c) return false;
  }
  return true;
}

constexpr bool IsCentred(std::string_view row) {
  const std::string_view title = Trimmed(row);
  return !title.empty() && row.find(title) == (kListRowChars - title.size()) / 2;
}

// A quoted title at the left; a name, when there is one, ends three places
// before the row's end. It is the author's, or, for a text saved without an
// author (a translation), the name the list credits.
constexpr bool IsArticleRow(std::string_view row, std::string_view author) {
  if (row.front() != '"') return false;
  const size_t closingQuote = row.find('"', 1);
  if (closingQuote == std::string_view::npos) return false;
  const std::string_view rest = Trimmed(row.substr(closingQuote + 1));
  if (rest.empty()) return author.empty();
  if (!author.empty() && !SameUpperCase(rest, author)) return false;
  return row.substr(kListRowChars - 3) == "   " && row[kListRowChars - 4] != ' ';
}

constexpr bool RowsAreWellFormed() {
  constexpr int kFirstArticle = 4;
  constexpr int kLastArticle = 12;
  for (int number = 1; number <= kCatalogueEntries; ++number) {
    const CatalogueEntry& entry = kEntries[number - 1];
    const std::string_view row = entry.row;
    if (row.size() != kListRowChars) return false;
    if (std::any_of(row.begin(), row.end(), IsLowerCase)) return false;
    const bool isArticle = number >= kFirstArticle && number <= kLastArticle;
    if (isArticle ? !IsArticleRow(row, entry.author) : !IsCentred(row)) return false;
  }
  return true;
}
static_assert(RowsAreWellFormed(), "every list row is 58 upper-case characters in its section's form");

// The texts lie end to end from offset 0 and fill the block exactly, in
// this order of entries (0 and -1 stand for the editorial and scene news).
constexpr bool TextsFillTheBlock() {
  constexpr std::array<int, 29> kOrderInBlock = {14, 13, 15, 16, 17, 4,  5,  6,  7, 8,  9,  30, 31, 10, 11,
                                                 1,  2,  18, 19, 20, 23, 12, -1, 3, 24, 22, 25, 26, 0};
  if (kOrderInBlock.size() != kTextSlots.size()) return false;
  uint32_t expectedOffset = 0;
  for (const int number : kOrderInBlock) {
    const CatalogueEntry& entry = number == 0 ? kEditorial : number == -1 ? kSceneNews : kEntries[number - 1];
    if (!HoldsText(entry) || entry.offset != expectedOffset) return false;
    expectedOffset += entry.byteCount;
  }
  return expectedOffset == kTextBlockBytes;
}
static_assert(TextsFillTheBlock(), "the texts lie back to back and fill the text block");

constexpr bool SlotsFitTheReader() {
  for (const TextSlot& slot : kTextSlots) {
    const CatalogueEntry& entry = *slot.entry;
    if (entry.byteCount > kTextBufferBytes || entry.lineCount > kMaxLineCount) return false;
    if (entry.kind == EntryKind::AnsiText && entry.shownCount > entry.byteCount) return false;
    if (entry.kind == EntryKind::Text && (entry.fileName.empty() || entry.fileName.size() > 12)) return false;
  }
  return true;
}
static_assert(SlotsFitTheReader(), "every text fits the text buffer and the line buffer");

constexpr bool PicturesNameTheirEntries() {
  for (const CatalogueEntry& entry : kEntries) {
    if (entry.kind != EntryKind::Picture) continue;
    if (entry.directoryIndex >= kRequiredEntries.size() ||
        kRequiredEntries[entry.directoryIndex].kind != EmbeddedKind::Picture)
      return false;
  }
  return true;
}
static_assert(PicturesNameTheirEntries(), "gallery entries point at pictures of the directory");

}  // namespace

const CatalogueEntry& CatalogueEntryNumber(int number) { return kEntries.at(number - 1); }

const CatalogueEntry& EditorialText() { return kEditorial; }
const CatalogueEntry& SceneNewsText() { return kSceneNews; }

std::span<const TextSlot> TextSlots() { return kTextSlots; }

}  // namespace issue
