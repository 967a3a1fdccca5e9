#include "issue/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "data_file_image.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "scratch_dir.h"

namespace {

using test_support::DataFileImage;
using test_support::ImageEntry;
using test_support::Listing;
using test_support::NameField;
using test_support::PatternBytes;
using test_support::ReadFile;
using test_support::WriteFile;

namespace fs = std::filesystem;

const std::string kDataFile(issue::kDataFileName);

// The run-time error stop writes its line to the console, which is standard
// output; a death test reads standard error.
void ExpectRunError(const std::function<void()>& operation, int code) {
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        operation();
      },
      testing::ExitedWithCode(code), "Runtime error " + std::to_string(code) + " at");
}

class ExtractEntryTest : public test_support::ScratchDir {};

TEST_F(ExtractEntryTest, CopiesEveryByteWhateverTheChunking) {
  // Around the 65500-byte copy buffer: below, exactly one buffer (a full
  // chunk and an empty final one), just above, and two buffers.
  const std::vector<uint32_t> sizes = {0, 1, 65499, 65500, 65501, 131000, 131001};
  std::vector<ImageEntry> entries;
  for (size_t n = 0; n < sizes.size(); ++n)
    entries.push_back({NameField("file" + std::to_string(n) + ".bin"), PatternBytes(sizes[n], n)});
  WriteFile(kDataFile, DataFileImage(entries));

  for (size_t n = 0; n < sizes.size(); ++n) {
    SCOPED_TRACE("size " + std::to_string(sizes[n]));
    issue::ExtractEntry(kDataFile, static_cast<uint8_t>(n));
    const std::string name = "file" + std::to_string(n) + ".bin";
    ASSERT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(ReadFile(name), entries[n].bytes);
  }
}

TEST_F(ExtractEntryTest, NamesLoseOnlyTheirTrailingBlanks) {
  WriteFile(kDataFile, DataFileImage({{"abcdefgh.ijk", {1, 2, 3}}, {"a b.txt     ", {4}}}));
  issue::ExtractEntry(kDataFile, 0);
  issue::ExtractEntry(kDataFile, 1);
  EXPECT_EQ(Listing("."), (std::set<std::string>{kDataFile, "abcdefgh.ijk", "a b.txt"}));
  EXPECT_EQ(ReadFile("abcdefgh.ijk"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ExtractEntryTest, ReplacesAnExistingFileEntirely) {
  WriteFile(kDataFile, DataFileImage({{NameField("loft.s3m"), {7, 8}}, {NameField("face.gif"), {9}}}));
  WriteFile("loft.s3m", PatternBytes(5000, 1));
  // DOS names are blind to case: the file written under another case is
  // the same file and is overwritten, not joined by a second one.
  WriteFile("FACE.GIF", PatternBytes(5000, 2));

  issue::ExtractEntry(kDataFile, 0);
  issue::ExtractEntry("ZELTO#3.DAT", 1);

  EXPECT_EQ(ReadFile("loft.s3m"), (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(ReadFile("FACE.GIF"), (std::vector<uint8_t>{9}));
  EXPECT_EQ(Listing("."), (std::set<std::string>{kDataFile, "loft.s3m", "FACE.GIF"}));
}

TEST_F(ExtractEntryTest, RefusesNamesOutsideTheCurrentDirectoryBeforeCreatingAnything) {
  fs::create_directory("sub");
  const std::vector<std::string> fields = {
      "            ", ".           ", "..          ", "../escape   ",
      "sub/inner   ", "sub\\inner   ", std::string("ab\0cd.txt   ", 12), "/zelto.txt  "};
  for (const std::string& field : fields) {
    SCOPED_TRACE("name field '" + field + "'");
    WriteFile(kDataFile, DataFileImage({{field, {1, 2, 3}}}));
    ExpectRunError([] { issue::ExtractEntry(kDataFile, 0); }, platform::dos_error::kPathNotFound);
    EXPECT_EQ(Listing("."), (std::set<std::string>{kDataFile, "sub"}));
    EXPECT_TRUE(Listing("sub").empty());
    EXPECT_FALSE(fs::exists("../escape"));
  }
}

TEST_F(ExtractEntryTest, FileFailuresStopWithTheirDosErrorNumber) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    int code;
  };
  const auto writeImage = [](std::vector<uint8_t> image) { WriteFile(kDataFile, image); };
  const std::vector<Case> cases = {
      {"no data file", [] {}, platform::dos_error::kFileNotFound},
      {"entry ends past the file's end",
       [&] {
         std::vector<uint8_t> image = DataFileImage({{NameField("a.bin"), PatternBytes(100, 0)}});
         image.pop_back();
         writeImage(image);
       },
       platform::dos_error::kDiskRead},
      {"entry size beyond its end",
       [&] {
         std::vector<uint8_t> image = DataFileImage({{NameField("a.bin"), PatternBytes(100, 0)}});
         test_support::PutUint32(image, issue::kHeaderBytes + issue::kEntrySizeField, 1000000);
         writeImage(image);
       },
       platform::dos_error::kDiskRead},
      {"directory shorter than the index",
       [&] { writeImage(std::vector<uint8_t>(issue::DirectoryEntryOffset(0) + 5, ' ')); },
       platform::dos_error::kDiskRead},
      {"output name is a directory",
       [&] {
         writeImage(DataFileImage({{NameField("a.bin"), {1}}}));
         fs::create_directory("a.bin");
       },
       platform::dos_error::kAccessDenied},
      {"disk full",
       [&] {
         writeImage(DataFileImage({{NameField("a.bin"), PatternBytes(10, 0)}}));
         fs::create_symlink("/dev/full", "a.bin");
       },
       platform::dos_error::kDiskWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("a.bin");
    fs::remove(kDataFile);
    c.setUp();
    ExpectRunError([] { issue::ExtractEntry(kDataFile, 0); }, c.code);
  }
}

class TextFileTest : public test_support::ScratchDir {
 protected:
  // A data file whose text block holds `plain` at relative offset 1000.
  void WriteIssueWithText(const std::vector<uint8_t>& plain, uint8_t key, size_t blockBytes) {
    std::vector<uint8_t> block(blockBytes, 0);
    std::copy(plain.begin(), plain.end(), block.begin() + kTextAt);
    issue::ScrambleBytes(block, key);
    WriteFile(kDataFile, DataFileImage({{NameField("a.bin"), {1}}}, block));
  }
  static constexpr uint32_t kTextAt = 1000;
};

TEST_F(TextFileTest, ReadsAndUnscramblesWithoutTouchingTheRestOfTheBuffer) {
  const std::vector<uint8_t> plain = {'h', 'e', 'a', 'd', 13, 10, 'l', 'i', 'n', 'e', 13, 10, 0, 255};
  WriteIssueWithText(plain, issue::kScrambleKey, issue::kTextBlockBytes);
  issue::OpenIssueDataFile();

  std::vector<uint8_t> buffer(64, 0xEE);
  issue::ReadText(issue::dataFile, buffer, kTextAt, static_cast<uint16_t>(plain.size()));
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin()));
  EXPECT_TRUE(std::all_of(buffer.begin() + plain.size(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));

  std::vector<uint8_t> untouched(16, 0x5A);
  issue::ReadText(issue::dataFile, untouched, kTextAt, 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0x5A));
}

TEST_F(TextFileTest, ReadsTextsOfAnIssueBuiltWithAnotherKey) {
  std::vector<uint8_t> plain;
  for (int line = 0; line < 20; ++line) plain.insert(plain.end(), {'t', 'e', 'x', 't', 13, 10});
  for (const uint8_t key : {issue::kScrambleKey, uint8_t{0x3A}, uint8_t{0}}) {
    SCOPED_TRACE("key " + std::to_string(key));
    WriteIssueWithText(plain, key, issue::kTextBlockBytes);
    issue::OpenIssueDataFile();
    EXPECT_EQ(issue::dataFile.scrambleKey, key);
    std::vector<uint8_t> buffer(plain.size());
    issue::ReadText(issue::dataFile, buffer, kTextAt, static_cast<uint16_t>(plain.size()));
    EXPECT_EQ(buffer, plain);
  }
}

TEST_F(TextFileTest, ReadingPastTheEndStopsWithError100) {
  const std::vector<uint8_t> plain(100, 'x');
  WriteIssueWithText(plain, issue::kScrambleKey, kTextAt + plain.size());
  issue::OpenIssueDataFile();
  std::vector<uint8_t> buffer(200);
  issue::ReadText(issue::dataFile, buffer, kTextAt, 100);  // exactly to the end: fine
  ExpectRunError([&] { issue::ReadText(issue::dataFile, buffer, kTextAt, 101); },
                 platform::dos_error::kDiskRead);
  ExpectRunError([&] { issue::ReadText(issue::dataFile, buffer, kTextAt + 5000, 1); },
                 platform::dos_error::kDiskRead);
}

TEST_F(TextFileTest, OpeningAMissingDataFileStopsWithError2) {
  ExpectRunError([] { issue::OpenIssueDataFile(); }, platform::dos_error::kFileNotFound);
}

class FileNameTest : public test_support::ScratchDir {};

TEST_F(FileNameTest, FileExistsOnlyForPlainFilesWhateverTheCase) {
  WriteFile("zelto#3.cfg", {1});
  WriteFile("MIXED.Txt", {1});
  fs::create_directory("folder");
  EXPECT_TRUE(issue::FileExists("zelto#3.cfg"));
  EXPECT_TRUE(issue::FileExists("ZELTO#3.CFG"));
  EXPECT_TRUE(issue::FileExists("mixed.txt"));
  EXPECT_FALSE(issue::FileExists("folder"));
  EXPECT_FALSE(issue::FileExists("FOLDER"));
  EXPECT_FALSE(issue::FileExists("missing.txt"));
  EXPECT_FALSE(issue::FileExists(""));
}

TEST_F(FileNameTest, DeleteFileRemovesWhateverTheCase) {
  WriteFile("zltlogo.gif", {1});
  WriteFile("FACE.GIF", {1});
  issue::DeleteFile("zltlogo.gif");
  issue::DeleteFile("face.gif");
  EXPECT_TRUE(Listing(".").empty());
}

TEST_F(FileNameTest, DeleteFileStopsOnAMissingNameOrADirectory) {
  fs::create_directory("folder");
  ExpectRunError([] { issue::DeleteFile("missing.gif"); }, platform::dos_error::kFileNotFound);
  ExpectRunError([] { issue::DeleteFile("folder"); }, platform::dos_error::kAccessDenied);
  EXPECT_TRUE(fs::is_directory("folder"));
}

}  // namespace
