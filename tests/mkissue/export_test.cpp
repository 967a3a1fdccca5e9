// mkissue export against the reader itself: the demo issue exported, and
// the reader run headless on it, saving two articles with S and taking
// shots of the members' text screen and of a gallery picture. The exported
// pieces must be those very bytes and pixels.
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codepage/code_page.h"
#include "issue/layout.h"
#include "issue_export.h"
#include "issue_image.h"

namespace {

namespace fs = std::filesystem;

// The demo issue of the build tree.
const std::string kDemoIssue = std::string(BUILD_DIR) + "/zelto#3.dat";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Png ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return {};
  png.width = int(image.width);
  png.height = int(image.height);
  return png;
}

// The top rows of `tall` against the whole of `screen`.
void ExpectTopMatches(const Png& tall, const Png& screen, const std::string& what) {
  ASSERT_EQ(tall.width, screen.width) << what;
  ASSERT_GE(tall.height, screen.height) << what;
  const size_t bytes = size_t(screen.width) * screen.height * 3;
  size_t differing = 0;
  for (size_t i = 0; i < bytes; ++i) differing += tall.rgb[i] != screen.rgb[i];
  EXPECT_EQ(differing, 0u) << what;
}

class ExportAgainstReader : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(kDemoIssue)) return;
    root = fs::temp_directory_path() / ("zelto-export-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "reader");
    fs::copy_file(kDemoIssue, root / "reader" / "zelto#3.dat");
    const std::string command = "cd '" + (root / "reader").string() +
                                "' && ZELTO_HOST=headless ZELTO_SOUND=none ZELTO_MAX_FRAMES=20000 ZELTO_SCRIPT='" +
                                READER_SCRIPT + "' '" + ZELTO_PATH + "' > run.log 2>&1";
    readerStatus = std::system(command.c_str());
    const std::string exportCommand =
        std::string("'") + MKISSUE_PATH + "' export '" + kDemoIssue + "' -o '" + (root / "out").string() + "'";
    exportStatus = std::system(exportCommand.c_str());
  }
  static void TearDownTestSuite() {
    if (!root.empty()) fs::remove_all(root);
  }
  void SetUp() override {
    if (root.empty()) GTEST_SKIP() << "the demo issue is not built";
    ASSERT_EQ(readerStatus, 0) << ReadText(root / "reader" / "run.log");
    ASSERT_EQ(exportStatus, 0);
  }
  static inline fs::path root;
  static inline int readerStatus = -1;
  static inline int exportStatus = -1;
};

TEST_F(ExportAgainstReader, ArticlesAreTheReadersSavesInUtf8) {
  for (const char* name : {"editoral.txt", "c--.txt"}) {
    std::string saved = codepage::Cp866ToUtf8(ReadText(root / "reader" / name));
    ASSERT_FALSE(saved.empty()) << name << " was not saved";
    std::string lf;
    for (size_t i = 0; i < saved.size(); ++i)
      if (!(saved[i] == '\r' && i + 1 < saved.size() && saved[i + 1] == '\n')) lf += saved[i];
    EXPECT_EQ(ReadText(root / "out" / name), lf) << name;
  }
}

TEST_F(ExportAgainstReader, ScreensArePixelsOfTheReadersShots) {
  const Png members = ReadPng(root / "out" / "grpinfo1.png");
  // Every row the terminal reached, beyond the first screen.
  EXPECT_GT(members.height, 400);
  EXPECT_EQ(members.height % 16, 0);
  ExpectTopMatches(members, ReadPng(root / "reader" / "members.png"), "members' screen");
  ExpectTopMatches(ReadPng(root / "out" / "deepsp.png"), ReadPng(root / "reader" / "picture.png"), "deepsp.png");
}

TEST_F(ExportAgainstReader, TextScreensAsTextAndTheirBytes) {
  const std::string text = ReadText(root / "out" / "grpinfo2.txt");
  EXPECT_NE(text.find("Moth Engine is a small group"), std::string::npos) << "the rendered text has no letters";
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "escape sequences left in the text";
  EXPECT_EQ(ReadText(root / "out" / "grpinfo2.ans").size(), issue::CatalogueEntryNumber(31).shownCount);
}

TEST_F(ExportAgainstReader, IndexLinksEveryPieceInMenuOrder) {
  const std::string index = ReadText(root / "out" / "index.html");
  size_t last = 0;
  // The menu's order; a "#" in a name is encoded so the link is not cut.
  for (const char* piece :
       {"editoral.txt", "scenenwz.txt", "kestrel.txt", "anime.txt", "compinfo.txt", "begd%232.txt", "letters.txt",
        "grpinfo1.png", "grpinfo2.ans", "credits.txt", "deepsp.png", "image.png", "loft.s3m", "happy.s3m"}) {
    const size_t at = index.find(std::string("href=\"") + piece + "\"");
    ASSERT_NE(at, std::string::npos) << piece;
    EXPECT_GT(at, last) << piece << " out of the menu's order";
    last = at;
  }
  EXPECT_NE(index.find("Правила конкурсов"), std::string::npos) << "a title not in UTF-8";
  EXPECT_NE(index.find("Ebb &#39;97"), std::string::npos) << "a title not escaped";
  for (const auto& file : fs::directory_iterator(root / "out")) {
    const std::string name = file.path().filename().string();
    if (name == "index.html") continue;
    std::string href;
    for (const char c : name) href += c == '#' ? std::string("%23") : std::string(1, c);
    EXPECT_NE(index.find("href=\"" + href + "\""), std::string::npos) << name << " is not linked";
  }
}

TEST(Export, HtmlEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"}, {"Правила", "Правила"}, {"", ""}};
  for (const auto& [text, escaped] : cases) EXPECT_EQ(mkissue::HtmlEscaped(text), escaped);
}

TEST(Export, APictureGiflibCannotReadGivesAReason) {
  const std::vector<uint8_t> header = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0};
  // A global table of two colours, then an image of no width: giflib fails
  // without an error number of its own.
  std::vector<uint8_t> noWidth = header;
  noWidth.insert(noWidth.end(), {0, 0, 0, 255, 255, 255, ',', 0, 0, 0, 0, 0, 0, 2, 0, 0});
  const std::span<const uint8_t> cases[] = {{}, std::span(header).first(3), header, noWidth};
  for (const std::span<const uint8_t> gif : cases) {
    std::string error;
    EXPECT_FALSE(mkissue::DecodePicture(gif, error)) << gif.size() << " bytes";
    EXPECT_FALSE(error.empty()) << gif.size() << " bytes";
  }
}

TEST(Export, AnIssueWithProblemsWritesNothing) {
  if (!fs::exists(kDemoIssue)) GTEST_SKIP() << "the demo issue is not built";
  const fs::path dir = fs::temp_directory_path() / ("zelto-export-bad-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = mkissue::ReadWholeFile(kDemoIssue, issue::kDataFileBytes, error);
  ASSERT_TRUE(bytes) << error;
  bytes->pop_back();  // one byte short of the fixed length
  const std::optional<mkissue::IssueImage> image = mkissue::ParseIssueImage(*bytes, "short.dat", error);
  ASSERT_TRUE(image) << error;
  const mkissue::ExportReport report = mkissue::ExportIssue(*image, dir / "out");
  EXPECT_FALSE(report.problems.empty());
  EXPECT_TRUE(report.written.empty());
  EXPECT_FALSE(fs::exists(dir / "out"));
  fs::remove_all(dir);
}

}  // namespace
