// The art is part of a reproducible build: a second run of the tool gives
// the same bytes as the build's own run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "giflib_reader.h"

namespace {

namespace fs = std::filesystem;

TEST(ArtBuild, SecondRunGivesTheSameBytes) {
  fs::path dir = fs::temp_directory_path() / ("zelto-art-determinism-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string tool = ZELTO_ART_TOOL;
  auto run = [&](const std::string& args) {
    std::string command = "\"" + tool + "\" " + args;
    return std::system(command.c_str());
  };
  for (const char* picture : {"zltlogo.gif", "deepsp.gif", "twintow.gif", "image.gif"})
    ASSERT_EQ(run(std::string("picture ") + picture + " \"" + (dir / picture).string() + "\""), 0);
  ASSERT_EQ(run("menu \"" + (dir / "face.gif").string() + "\" \"" + (dir / "button_images.cpp").string() + "\""), 0);
  ASSERT_EQ(run("labelfont \"" + (dir / "label_font_data.cpp").string() + "\""), 0);

  const std::string content = ZELTO_ART_CONTENT_DIR, generated = ZELTO_ART_GENERATED_DIR;
  for (const char* picture : {"zltlogo.gif", "face.gif", "deepsp.gif", "twintow.gif", "image.gif"})
    EXPECT_EQ(art_test::ReadFileBytes((dir / picture).string()), art_test::ReadFileBytes(content + "/" + picture))
        << picture;
  for (const char* source : {"button_images.cpp", "label_font_data.cpp"})
    EXPECT_EQ(art_test::ReadFileBytes((dir / source).string()), art_test::ReadFileBytes(generated + "/" + source))
        << source;
  fs::remove_all(dir);
}

}  // namespace
