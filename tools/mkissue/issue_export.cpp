#include "issue_export.h"

#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

#include "codepage/code_page.h"
#include "gfx/font_data.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "issue_check.h"
#include "platform/embed.h"
#include "platform/video.h"
#include "reader/article_file.h"
#include "reader/article_text.h"
#include "state/program_state.h"
#include "textmode/ansi_terminal.h"
#include "textmode/ansi_viewer.h"

namespace mkissue {

namespace {

namespace fs = std::filesystem;

// 80 columns of 9 dots make 720, 25 rows of 16 make 400. RenderAnsiScreen copies by these sizes,
// so they must agree with what ComposeFrame draws.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

// Only a CR directly before an LF is dropped: "a\r\n" becomes "a\n", while a CR alone or at the
// very end stays.
std::string WithoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string Utf8(std::string_view cp866) { return codepage::Cp866ToUtf8(cp866); }

// A section list's row without its padding.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // After this return a non-blank character exists, so the search for the last one below cannot
  // fail.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// -------------------------------------------------------------- rendering

struct GifReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<GifReader*>(gif->UserData);
  const size_t n = std::min(size_t(length), reader->bytes.size() - reader->at);
  // An empty picture may have no bytes to point at at all.
  if (n > 0) std::memcpy(out, reader->bytes.data() + reader->at, n);
  reader->at += n;
  return int(n);
}

// giflib's words for an error. It has none for some of its failures (an
// image of no width or height leaves the error number at 0).
std::string GifError(int code) {
  const char* words = GifErrorString(code);
  return words != nullptr ? words : "giflib cannot read it (error " + std::to_string(code) + ")";
}

// The display of a fresh machine in text mode with the reader's font.
void StartTextScreen() {
  platform::ResetMachine();
  platform::SetBiosMode(3);
  platform::SetTextModeFont(gfx::kTextFontData);
  platform::LatchShownState();
}

std::string RowText(int row) {
  const uint8_t* cells = platform::TextMemory() + size_t(row) * textmode::kRowBytes;
  std::string cp866;
  for (int column = 0; column < textmode::kTextColumns; ++column) {
    // A cell is two bytes, character then attribute. Codes below 20h have glyphs on the screen but
    // would act as control characters in a text file, hence the blank.
    const uint8_t character = cells[column * 2];
    cp866 += static_cast<char>(character < 0x20 ? ' ' : character);
  }
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
  cp866.erase(cp866.find_last_not_of(' ') + 1);
  return Utf8(cp866);
}

// ---------------------------------------------------------------- writing

// The pieces are made in memory first and written only when all of them
// could be made, the index last. A piece that is bytes of the issue image
// (a picture, a module) is only pointed at: the image outlives the export.
struct Piece {
  std::string name;
  std::vector<uint8_t> owned;
  std::span<const uint8_t> bytes;
};

// A piece's span into its own bytes stays good as the list grows: pieces
// are moved, never copied.
static_assert(std::is_nothrow_move_constructible_v<Piece>);

struct Pieces {
  std::vector<Piece> list;
  // The report's own list, not a copy: a PNG that fails here makes ExportIssue stop before it
  // writes.
  std::vector<std::string>& problems;

  void Bytes(const std::string& name, std::vector<uint8_t> bytes) {
    list.push_back({name, std::move(bytes), {}});
    list.back().bytes = list.back().owned;
  }
  void Bytes(const std::string& name, std::span<const uint8_t> bytes) {
    Bytes(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  void OfImage(const std::string& name, std::span<const uint8_t> bytes) { list.push_back({name, {}, bytes}); }
  void Text(const std::string& name, std::string_view text) {
    Bytes(name, std::span{reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
  void Png(const std::string& name, std::optional<std::vector<uint8_t>> png) {
    if (png)
      Bytes(name, std::move(*png));
    else
      problems.push_back(name + ": cannot be encoded as PNG");
  }
};

}  // namespace

std::optional<std::vector<uint8_t>> EncodedPng(const std::function<bool(std::FILE*)>& write) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  const bool encoded = stream != nullptr && write(stream);
  if (stream != nullptr) std::fclose(stream);
  std::optional<std::vector<uint8_t>> png;
  if (encoded) png.emplace(reinterpret_cast<const uint8_t*>(buffer), reinterpret_cast<const uint8_t*>(buffer) + size);
  std::free(buffer);
  return png;
}

namespace {

// A file name as a link target: everything but letters, digits and
// "-._~" percent-encoded, so that "begd#2.txt" is not cut at its "#".
std::string Href(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    // Unsigned, because isalnum is undefined for most negative values and a negative byte would
    // index kHex out of range. "#" is 23h and becomes "%23".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Cuts at the last dot, so "a.b.gif" gives "a.b"; without a dot the whole name stays. ListItem and
// ExportIssue both use it, which keeps a link and its PNG's name equal.
std::string StemOf(std::string_view fileName) { return std::string(fileName.substr(0, fileName.rfind('.'))); }

std::string ArticleLinkText(const issue::CatalogueEntry& entry) {
  std::string text = Utf8(entry.title);
  if (!entry.author.empty()) text += " — by " + Utf8(entry.author);
  return text;
}

// Entry 30 becomes grpinfo1 and entry 31 grpinfo2. The written files and the index links both get
// their names here.
std::string AnsiName(int number) { return "grpinfo" + std::to_string(number - 29); }

std::string ListItems(int first, int last);

std::string ListItem(int number) {
  const issue::CatalogueEntry& entry = issue::CatalogueEntryNumber(number);
  const std::string row = HtmlEscaped(Utf8(Trimmed(entry.row)));
  switch (entry.kind) {
    case issue::EntryKind::Text:
      return "<li><a href=\"" + Href(entry.fileName) + "\">" + HtmlEscaped(ArticleLinkText(entry)) + "</a></li>\n";
    case issue::EntryKind::Picture: {
      const std::string png = StemOf(entry.fileName) + ".png";
      return "<li><a href=\"" + Href(png) + "\">" + row + "</a> (<a href=\"" + Href(entry.fileName) +
             "\">GIF</a>)</li>\n";
    }
    case issue::EntryKind::AnsiText: {
      const std::string name = AnsiName(number);
      return "<li>" + row + ": <a href=\"" + name + ".png\">picture</a>, <a href=\"" + name +
             ".txt\">text</a>, <a href=\"" + name + ".ans\">ANSI</a></li>\n";
    }
    case issue::EntryKind::NestedList:
      // ListItems calls ListItem again for each entry, so a nested range must not lead back to
      // this one, or the recursion would not end.
      return "<li>" + row + "\n<ul>\n" + ListItems(entry.listFirst, entry.listLast) + "</ul></li>\n";
  }
  return {};
}

std::string ListItems(int first, int last) {
  std::string items;
  for (int number = first; number <= last; ++number) items += ListItem(number);
  return items;
}

// The main menu's order: its two texts, its four section lists, then the
// bottom bar's pictures and music.
struct MenuSection {
  const char* heading;
  int first, last;
};
// Both ends are included. Together the lists cover 1 to 29 without a gap; a higher number gets
// onto the page only through a nested list.
constexpr MenuSection kMenuLists[] = {
    {"interviews", 1, 3}, {"articles", 4, 12}, {"corners", 13, 19}, {"other stuff", 20, 26}, {"pictures", 27, 29}};

std::string IndexPage() {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Zelto #3</title>\n</head>\n<body>\n<h1>Zelto #3</h1>\n";
  for (const issue::CatalogueEntry* text : {&issue::EditorialText(), &issue::SceneNewsText()})
    page += "<h2><a href=\"" + Href(text->fileName) + "\">" +
            HtmlEscaped(text == &issue::EditorialText() ? "editorial" : "scene newz") + "</a></h2>\n";
  for (const MenuSection& section : kMenuLists)
    page +=
        "<h2>" + std::string(section.heading) + "</h2>\n<ul>\n" + ListItems(section.first, section.last) + "</ul>\n";
  page += "<h2>music</h2>\n<ul>\n";
  for (const uint8_t index : {issue::kFirstModuleEntry, issue::kSecondModuleEntry}) {
    const std::string name(issue::kRequiredEntries[index].name);
    page += "<li><a href=\"" + Href(name) + "\">" + HtmlEscaped(name) + "</a></li>\n";
  }
  page += "</ul>\n</body>\n</html>\n";
  return page;
}

}  // namespace

std::string ExportedArticle(std::span<const uint8_t> plainSlot, const issue::CatalogueEntry& entry) {
  // The reader's line buffer, which SplitLines fills and SavedArticle reads.
  static std::vector<uint8_t> lineBuffer(state::kLineBufferBytes);
  // A global that has to be set before SplitLines runs. SavedArticle is given no text, only what
  // SplitLines left here, so the two calls must stay in this order.
  state::LineBuffer = lineBuffer.data();
  // A slot may be shorter than byteCount when the file ended early, and first() with more than the
  // span holds is undefined.
  reader::SplitLines(plainSlot.first(std::min(plainSlot.size(), size_t{entry.byteCount})),
                     static_cast<int16_t>(entry.lineCount));
  const std::string saved = reader::SavedArticle(entry.author, entry.title, entry.lineCount);
  return WithoutCarriageReturns(Utf8(saved));
}

RenderedAnsi RenderAnsiScreen(std::span<const uint8_t> shownBytes) {
  const int rows = RenderAnsiRows(shownBytes);
  return {AnsiRowsPng(rows), AnsiRowsText(rows)};
}

int RenderAnsiRows(std::span<const uint8_t> shownBytes) {
  StartTextScreen();
  textmode::AnsiTerminal = {};
  textmode::RenderAnsiText(shownBytes.data(), static_cast<uint16_t>(std::min<size_t>(shownBytes.size(), 65535)));
  return std::clamp<int>(textmode::AnsiTerminal.maxRow, textmode::kScreenRows, textmode::kKeptRows);
}

std::string AnsiRowsText(int rows) {
  std::string text;
  for (int row = 0; row < rows; ++row) text += RowText(row) + "\n";
  return text;
}

std::optional<std::vector<uint8_t>> AnsiRowsPng(int rows) {
  // A bell on the way lets time pass; the picture is the one with the
  // blinking characters on.
  platform::RestartFrameCount();
  platform::SetPresetRowScan(0);

  // The display shows 25 rows from the start address: a screen at a time is
  // composed as the writer comes to its rows.
  constexpr int kScreenLines = textmode::kScreenRows * kCellHeight;
  platform::IndexedFrame screen;
  int composedTop = -1;
  const auto rowAt = [&](int y) {
    const int top = y / kScreenLines * textmode::kScreenRows;
    if (top != composedTop) {
      platform::SetCrtcStartAddress(static_cast<uint16_t>(top * textmode::kTextColumns));
      platform::LatchShownState();
      platform::ComposeIndexedFrame(screen);
      composedTop = top;
    }
    return screen.pixels.data() + size_t(y % kScreenLines) * screen.width;
  };
  rowAt(0);  // the colours
  return EncodedPng([&](std::FILE* file) {
    return platform::WritePng(file, textmode::kTextColumns * kCellWidth, rows * kCellHeight, screen.colours, rowAt);
  });
}

std::optional<platform::IndexedFrame> DecodePicture(std::span<const uint8_t> gif, std::string& error) {
  GifReader reader{gif};
  int code = 0;
  GifFileType* file = DGifOpen(&reader, ReadGifBytes, &code);
  if (file == nullptr) {
    error = GifError(code);
    return std::nullopt;
  }
  std::optional<platform::IndexedFrame> result;
  if (DGifSlurp(file) != GIF_OK) {
    error = GifError(file->Error);
  } else if (file->ImageCount < 1 || file->SColorMap == nullptr) {
    error = "no image or no global colour table";
  } else if (file->SavedImages[0].ImageDesc.Width > 640 || file->SavedImages[0].ImageDesc.Height > 480 ||
             file->SavedImages[0].ImageDesc.Width < 1 || file->SavedImages[0].ImageDesc.Height < 1) {
    error = "not a picture of 1x1 to 640x480";
  } else {
    // Through the display the reader shows it on: the table cut to the
    // DAC's 6 bits, the pixels in 640x480 video memory from the top left.
    const SavedImage& image = file->SavedImages[0];
    const int width = image.ImageDesc.Width;
    const int height = image.ImageDesc.Height;
    platform::ResetMachine();
    (void)platform::SetVesaMode(0x101);
    for (int i = 0; i < file->SColorMap->ColorCount && i < 256; ++i) {
      const GifColorType& colour = file->SColorMap->Colors[i];
      platform::WriteDac(static_cast<uint8_t>(i), colour.Red >> 2, colour.Green >> 2, colour.Blue >> 2);
    }
    platform::LatchShownState();
    for (int y = 0; y < height; ++y)
      std::memcpy(platform::SvgaMemory() + size_t(y) * 640, image.RasterBits + size_t(y) * width, width);
    platform::IndexedFrame screen;
    platform::ComposeIndexedFrame(screen);
    // The picture is the screen's top left corner: its rows packed to its
    // width, in place.
    for (int y = 1; y < height && width < screen.width; ++y)
      std::memmove(&screen.pixels[size_t(y) * width], &screen.pixels[size_t(y) * screen.width], size_t(width));
    screen.pixels.resize(size_t(width) * height);
    screen.width = width;
    screen.height = height;
    result = std::move(screen);
  }
  DGifCloseFile(file, &code);
  return result;
}

// Both quote characters are replaced, so the result also fits in an attribute. Working byte by
// byte leaves UTF-8 intact, since its multi-byte sequences hold no byte below 80h.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

ExportReport ExportIssue(const IssueImage& image, const fs::path& directory) {
  ExportReport report;
  for (const std::string& problem : CheckIssue(image).problems) report.problems.push_back(problem);
  if (!report.problems.empty()) return report;

  Pieces pieces{{}, report.problems};
  const uint8_t key = issue::ChooseScrambleKey(StoredTextBlock(image));
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const issue::CatalogueEntry& entry = *slot.entry;
    if (entry.kind == issue::EntryKind::Text)
      pieces.Text(std::string(entry.fileName), ExportedArticle(PlainSlot(image, entry, key), entry));
  }
  for (int number = 1; number <= issue::kCatalogueEntries; ++number) {
    const issue::CatalogueEntry& entry = issue::CatalogueEntryNumber(number);
    if (entry.kind == issue::EntryKind::AnsiText) {
      const std::vector<uint8_t> plain = PlainSlot(image, entry, key);
      const std::span<const uint8_t> shown = std::span(plain).first(entry.shownCount);
      const std::string name = AnsiName(number);
      pieces.Bytes(name + ".ans", shown);
      const RenderedAnsi rendered = RenderAnsiScreen(shown);
      pieces.Text(name + ".txt", rendered.text);
      pieces.Png(name + ".png", std::move(rendered.png));
    } else if (entry.kind == issue::EntryKind::Picture) {
      const std::span<const uint8_t> gif = *EntryBytes(image, image.directory[entry.directoryIndex]);
      pieces.OfImage(std::string(entry.fileName), gif);
      std::string error;
      if (const std::optional<platform::IndexedFrame> picture = DecodePicture(gif, error))
        pieces.Png(StemOf(entry.fileName) + ".png",
                   EncodedPng([&](std::FILE* file) { return platform::WritePng(file, *picture); }));
      else
        report.problems.push_back(std::string(entry.fileName) + ": " + error);
    }
  }
  for (const uint8_t index : {issue::kFirstModuleEntry, issue::kSecondModuleEntry})
    pieces.OfImage(std::string(issue::kRequiredEntries[index].name), *EntryBytes(image, image.directory[index]));
  pieces.Text("index.html", IndexPage());
  if (!report.problems.empty()) return report;

  std::error_code code;
  fs::create_directories(directory, code);
  if (code) {
    report.problems.push_back(directory.string() + ": " + code.message());
    return report;
  }
  // Every name is looked at before the first is written, so that a name
  // that may not be written leaves the folder as it was.
  for (const Piece& piece : pieces.list)
    if (std::string problem = OutputProblem(directory / piece.name, image.sources); !problem.empty())
      report.problems.push_back(std::move(problem));
  if (!report.problems.empty()) return report;
  // The index comes last: a write that fails on the way leaves no index
  // that links a file that is not there. Each file's bytes are synced
  // before its rename; the folder, with every rename, once at the end.
  for (const Piece& piece : pieces.list) {
    std::string error;
    if (!WriteFileSafely(directory / piece.name, piece.bytes, error, image.sources, FolderSync::LeftToTheCaller)) {
      report.problems.push_back(error);
      break;
    }
    report.written.push_back(piece.name);
  }
  if (!report.written.empty() && !SyncFolder(directory))
    report.problems.push_back(directory.string() +
                              ": written, but the folder cannot be synced: " + std::strerror(errno));
  return report;
}

}  // namespace mkissue
