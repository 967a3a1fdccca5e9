// Every key mkissue builds the demo issue with is one the reader finds back
// from the texts; a key it would not find is refused and nothing written.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "issue/catalogue.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "issue_builder.h"
#include "issue_check.h"
#include "manifest.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class ScrambleKeyTest : public test_support::ScratchDir {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(DEMO_ASSETS) / "loft.s3m")) GTEST_SKIP() << "the demo issue's assets are not built";
    ScratchDir::SetUp();
    const std::vector<uint8_t> text = test_support::ReadFile(DEMO_MANIFEST);
    parse_ = mkissue::ParseManifest(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                    DEMO_MANIFEST, fs::path(DEMO_ASSETS));
    ASSERT_TRUE(parse_.problems.empty()) << parse_.problems.front();
  }
  mkissue::ManifestParse parse_;
};

// What the reader shows of every text of an issue image: each read, after
// opening the file, with the key it chose then.
std::vector<std::vector<uint8_t>> ReaderTexts(const std::vector<uint8_t>& image) {
  test_support::WriteFile(std::string(issue::kDataFileName), image);
  issue::OpenIssueDataFile();
  std::vector<std::vector<uint8_t>> texts;
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    std::vector<uint8_t> text(slot.entry->byteCount);
    issue::ReadText(issue::dataFile, text, slot.entry->offset, slot.entry->byteCount);
    texts.push_back(std::move(text));
  }
  platform::files::Close(issue::dataFile.handle);
  return texts;
}

TEST_F(ScrambleKeyTest, EveryKeyIsReadBackExactlyOrRefused) {
  const mkissue::BuildResult usual = mkissue::BuildIssue(parse_.manifest, issue::kScrambleKey);
  ASSERT_TRUE(usual.problems.empty()) << usual.problems.front();
  const std::vector<std::vector<uint8_t>> plain = ReaderTexts(usual.image);
  std::vector<unsigned> refused;
  for (unsigned key = 0; key < 256; ++key) {
    SCOPED_TRACE("key " + mkissue::Hex(key));
    // The issue as the key makes it, whether or not the build allows it.
    std::vector<uint8_t> rekeyed = usual.image;
    const std::span<uint8_t> block = std::span(rekeyed).subspan(issue::kTextBlockBase);
    issue::ScrambleBytes(block, issue::kScrambleKey);
    issue::ScrambleBytes(block, static_cast<uint8_t>(key));
    const bool readsBack = ReaderTexts(rekeyed) == plain;

    const mkissue::BuildResult built = mkissue::BuildIssue(parse_.manifest, static_cast<uint8_t>(key));
    if (readsBack) {
      EXPECT_TRUE(built.problems.empty()) << built.problems.front();
      EXPECT_EQ(built.image, rekeyed);
    } else {
      refused.push_back(key);
      ASSERT_EQ(built.problems.size(), 1u) << "the key is refused";
      EXPECT_NE(built.problems[0].find("key " + mkissue::Hex(key) + " would be read with key "), std::string::npos)
          << built.problems[0];
      EXPECT_TRUE(built.image.empty());
    }
  }
  std::string shown;
  for (const unsigned key : refused) shown += " " + mkissue::Hex(key);
  std::cout << "keys refused with the demo texts:" << (refused.empty() ? " none" : shown) << "\n";

  // The command says so and writes nothing. A key that turns every line
  // feed into a carriage return under the built-in key is always refused,
  // so the demo texts give at least one.
  ASSERT_FALSE(refused.empty());
  const std::string command = std::string("'") + MKISSUE_PATH + "' build '" + DEMO_MANIFEST + "' --assets '" +
                              DEMO_ASSETS + "' -o out.dat --key " + std::to_string(refused[0]) + " 2>run.err";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::vector<uint8_t> err = test_support::ReadFile("run.err");
  const std::string message(err.begin(), err.end());
  EXPECT_NE(message.find("choose another key"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists("out.dat"));
}

}  // namespace
