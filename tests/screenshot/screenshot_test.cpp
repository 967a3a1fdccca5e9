// The screenshot writer: new names only, never through a link, the frame at
// its own size.
#include "platform/harness/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Each test works in a new directory, cwd, under a temporary root. The writer puts its files in
// the current directory, and the root above it has room for link targets outside.
class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zelto-shot-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so the string is passed as writable data and
    // read afterwards for the real name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "cwd");
    previous_ = fs::current_path();
    fs::current_path(root_ / "cwd");
  }
  void TearDown() override {
    fs::current_path(previous_);
    // A test may stop with the directory still read-only, and its entries could not be removed
    // then.
    fs::permissions(root_ / "cwd", fs::perms::owner_all);
    fs::remove_all(root_);
  }

  static platform::Frame TestFrame(int width, int height) {
    platform::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.rgb.resize(size_t(width) * height * 3);
    // The factor 31 is odd, so the bytes repeat only after 256; swapped channels or shifted rows
    // do not compare equal.
    for (size_t i = 0; i < frame.rgb.size(); ++i) frame.rgb[i] = static_cast<uint8_t>(i * 31);
    return frame;
  }

  static platform::Frame ReadPng(const std::string& name) {
    platform::Frame frame;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, name.c_str())) return frame;
    // Makes libpng deliver three bytes a pixel, the layout of the frame's rgb.
    image.format = PNG_FORMAT_RGB;
    frame.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr)) return frame;
    // The size is set only after a complete read, so a failed one does not report the file's
    // dimensions.
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    return frame;
  }

  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_, previous_;
};

TEST_F(ScreenshotTest, WritesTheFrameAtItsSizeUnderTheFirstFreeName) {
  // All three frames go to the same directory, so the names have to count up.
  for (const auto& [width, height] : {std::pair{720, 400}, std::pair{640, 480}, std::pair{320, 200}}) {
    const platform::Frame frame = TestFrame(width, height);
    const std::string name = platform::WriteScreenshot(frame);
    ASSERT_FALSE(name.empty());
    const platform::Frame back = ReadPng(name);
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_TRUE(back.rgb == frame.rgb);
  }
  EXPECT_TRUE(fs::exists("zelto0001.png") && fs::exists("zelto0002.png") && fs::exists("zelto0003.png"));
}

TEST_F(ScreenshotTest, NeverReplacesAFileNorFollowsALink) {
  std::ofstream("zelto0001.png") << "mine";
  std::ofstream(root_ / "outside.png") << "outside";
  fs::create_symlink(root_ / "outside.png", "zelto0002.png");
  fs::create_symlink(root_ / "nowhere.png", "zelto0003.png");  // dangling
  fs::create_directory("zelto0004.png");
  // The four names before it are taken by a file, two links and a directory, and each counts as
  // taken.
  EXPECT_EQ(platform::WriteScreenshot(TestFrame(8, 4)), "zelto0005.png");
  EXPECT_EQ(Contents("zelto0001.png"), "mine");
  EXPECT_EQ(Contents(root_ / "outside.png"), "outside");
  // Opening the dangling link for creation would have made this file.
  EXPECT_FALSE(fs::exists(root_ / "nowhere.png"));
  EXPECT_EQ(ReadPng("zelto0005.png").width, 8);
}

TEST_F(ScreenshotTest, AnUnwritableDirectoryGivesNoNameAndNoFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  // Without the write permission no entry can be added, while the directory can still be entered
  // and listed.
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(platform::WriteScreenshot(TestFrame(8, 4)), "");
  fs::permissions(".", fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty("."));
}

}  // namespace
