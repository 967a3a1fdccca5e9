// Every key mkissue builds the demo issue with is one the reader finds back
// from the texts; a key it would not find is refused and nothing written,
// with a message that says whether another key would do.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_issue.h"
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
}

// mkissue build with --key KEY on the fixture issue whose articles are
// `line` over and over: its exit code and what it wrote on stderr.
struct KeyedBuild {
  int exitCode = -1;
  std::string message;
  bool wrote = false;
};

KeyedBuild BuildFixtureWithKey(const std::string& line, unsigned key) {
  const fixture::FixtureIssue sources = fixture::WriteFixtureIssue("src");
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const issue::CatalogueEntry& entry = *slot.entry;
    if (entry.kind != issue::EntryKind::Text) continue;
    const size_t perLine = (entry.byteCount - 20) / entry.lineCount - 2;
    std::string text = "ZELTO#3 " + line.substr(0, std::min(line.size(), perLine)) + "\n";
    for (uint16_t n = 0; n < entry.lineCount; ++n) text += line.substr(0, std::min(line.size(), perLine)) + "\n";
    std::ofstream(fs::path("src") / "texts" / entry.fileName, std::ios::binary) << text;
  }
  fs::remove("out.dat");
  const std::string command = std::string("'") + MKISSUE_PATH + "' build '" + sources.manifest.string() +
                              "' --assets '" + sources.assets.string() + "' -o out.dat --key " + std::to_string(key) +
                              " 2>run.err >/dev/null";
  const int status = std::system(command.c_str());
  const std::vector<uint8_t> err = test_support::ReadFile("run.err");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(err.begin(), err.end()), fs::exists("out.dat")};
}

class RefusedKeyTest : public test_support::ScratchDir {};

// A refused key writes nothing. When another key would do, the message asks
// for one; when only the usual key is found back from the texts (every
// "h" before an "e", and more "he" than line ends: under every other key
// the key 91 below it gives the articles their lines as well, with more
// pairs), it says so.
TEST_F(RefusedKeyTest, SaysWhetherAnotherKeyWouldDo) {
  struct Case {
    const char* what;
    std::string line;
    unsigned key;
    const char* says;
  };
  // Under the usual key, text built with C5h + 91 reads its "h" as a
  // carriage return and its "e" as a line feed.
  const unsigned heAsLineEnd = (issue::kScrambleKey + 91) % 256;
  const Case cases[] = {
      {"one \"he\" a line, every \"h\" before an \"e\"", "the line", heAsLineEnd, "choose another key"},
      {"\"he\" over and over", "hehehehe", 0x3A, "no key but the usual C5h is read back from these texts"},
      {"\"he\" over and over, the key 91 above the usual one", "hehehehe", heAsLineEnd,
       "no key but the usual C5h is read back from these texts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyedBuild built = BuildFixtureWithKey(c.line, c.key);
    EXPECT_EQ(built.exitCode, 1);
    EXPECT_NE(built.message.find("key " + mkissue::Hex(c.key) + " would be read with key "), std::string::npos)
        << built.message;
    EXPECT_NE(built.message.find(c.says), std::string::npos) << built.message;
    EXPECT_FALSE(built.wrote);
  }
  const KeyedBuild usual = BuildFixtureWithKey("hehehehe", issue::kScrambleKey);
  EXPECT_EQ(usual.exitCode, 0) << usual.message;
  EXPECT_TRUE(usual.wrote);
}

}  // namespace
