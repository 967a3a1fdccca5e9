#include "issue/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "data_file_image.h"
#include "issue/catalogue.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "platform/run_error.h"
#include "scratch_dir.h"
#include "text_block.h"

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

// The fixed name of each entry the reader uses; free names beyond them.
std::string EntryName(size_t index) {
  if (index < issue::kRequiredEntries.size()) return std::string(issue::kRequiredEntries[index].name);
  return "file" + std::to_string(index) + ".bin";
}

class ExtractEntryTest : public test_support::ScratchDir {};

TEST_F(ExtractEntryTest, CopiesEveryByteWhateverTheChunking) {
  // Around the 65500-byte copy buffer: below, exactly one buffer (a full
  // chunk and an empty final one), just above, and two buffers.
  const std::vector<uint32_t> sizes = {0, 1, 65499, 65500, 65501, 131000, 131001, 3};
  std::vector<ImageEntry> entries;
  for (size_t n = 0; n < sizes.size(); ++n) entries.push_back({NameField(EntryName(n)), PatternBytes(sizes[n], n)});
  WriteFile(kDataFile, DataFileImage(entries));

  for (size_t n = 0; n < sizes.size(); ++n) {
    SCOPED_TRACE("size " + std::to_string(sizes[n]));
    issue::ExtractEntry(kDataFile, static_cast<uint8_t>(n));
    const std::string name = EntryName(n);
    ASSERT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(ReadFile(name), entries[n].bytes);
  }
}

TEST_F(ExtractEntryTest, NamesLoseOnlyTheirTrailingBlanks) {
  std::vector<ImageEntry> entries;
  for (size_t n = 0; n < issue::kRequiredEntries.size(); ++n) entries.push_back({NameField(EntryName(n)), {}});
  entries.push_back({"abcdefgh.ijk", {1, 2, 3}});
  entries.push_back({"a b.txt     ", {4}});
  WriteFile(kDataFile, DataFileImage(entries));
  issue::ExtractEntry(kDataFile, 7);
  issue::ExtractEntry(kDataFile, 8);
  EXPECT_EQ(Listing("."), (std::set<std::string>{kDataFile, "abcdefgh.ijk", "a b.txt"}));
  EXPECT_EQ(ReadFile("abcdefgh.ijk"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ExtractEntryTest, ReplacesAnExistingFileEntirely) {
  WriteFile(kDataFile, DataFileImage({{NameField("zltlogo.gif"), {7, 8}}, {NameField("face.gif"), {9}}}));
  WriteFile("zltlogo.gif", PatternBytes(5000, 1));
  // DOS names are blind to case: the file written under another case is
  // the same file and is overwritten, not joined by a second one.
  WriteFile("FACE.GIF", PatternBytes(5000, 2));

  issue::ExtractEntry(kDataFile, 0);
  issue::ExtractEntry("ZELTO#3.DAT", 1);

  EXPECT_EQ(ReadFile("zltlogo.gif"), (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(ReadFile("FACE.GIF"), (std::vector<uint8_t>{9}));
  EXPECT_EQ(Listing("."), (std::set<std::string>{kDataFile, "zltlogo.gif", "FACE.GIF"}));
}

TEST_F(ExtractEntryTest, RefusesAnyNameButTheFixedOneBeforeCreatingAnything) {
  fs::create_directory("sub");
  WriteFile("keep.txt", {4, 5, 6});
  // Entry 0 must be "zltlogo.gif" in any case; entry 7, beyond the fixed
  // ones, any name that stays here and is not the data file's.
  const std::vector<std::string> fields = {"            ",
                                           ".           ",
                                           "..          ",
                                           "../escape   ",
                                           "sub/inner   ",
                                           "sub\\inner   ",
                                           std::string("ab\0cd.txt   ", 12),
                                           "/zelto.txt  ",
                                           "\x1b[2Jx.gif   ",
                                           "tab\tname.gif",
                                           "zelto#3.dat ",
                                           "ZELTO#3.DAT ",
                                           "keep.txt    ",
                                           "face.gif    ",
                                           "zltlogo.gif\x01"};
  for (const uint8_t index : {uint8_t{0}, uint8_t{7}}) {
    for (const std::string& field : fields) {
      if (index == 7 && (field == "keep.txt    " || field == "face.gif    ")) continue;  // fine beyond 0..6
      SCOPED_TRACE("entry " + std::to_string(index) + " named '" + field + "'");
      std::vector<ImageEntry> entries(8, {NameField("other.bin"), {}});
      entries[index] = {field, {1, 2, 3}};
      const std::vector<uint8_t> image = DataFileImage(entries);
      WriteFile(kDataFile, image);
      ExpectRunError([index] { issue::ExtractEntry(kDataFile, index); }, platform::dos_error::kPathNotFound);
      EXPECT_EQ(Listing("."), (std::set<std::string>{kDataFile, "sub", "keep.txt"}));
      EXPECT_EQ(ReadFile(kDataFile), image);
      EXPECT_EQ(ReadFile("keep.txt"), (std::vector<uint8_t>{4, 5, 6}));
      EXPECT_TRUE(Listing("sub").empty());
      EXPECT_FALSE(fs::exists("../escape"));
    }
  }
  // The fixed name in another case is the same name to DOS.
  WriteFile(kDataFile, DataFileImage({{NameField("ZltLogo.GIF"), {1, 2, 3}}}));
  issue::ExtractEntry(kDataFile, 0);
  EXPECT_EQ(ReadFile("ZltLogo.GIF"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ExtractEntryTest, ReplacesALinkInsteadOfWritingThroughIt) {
  // What the links point at lies outside the current directory.
  const fs::path outside = path() / "outside";
  fs::create_directory(outside);
  fs::create_directory("work");
  fs::current_path("work");
  WriteFile(outside / "victim", {9, 9, 9});
  WriteFile(kDataFile,
            DataFileImage(
                {{NameField("zltlogo.gif"), {1, 2}}, {NameField("face.gif"), {3}}, {NameField("deepsp.gif"), {4}}}));
  fs::create_symlink(outside / "victim", "zltlogo.gif");
  fs::create_symlink(outside / "nothing-yet", "face.gif");
  fs::create_hard_link(outside / "victim", "deepsp.gif");
  for (uint8_t index = 0; index < 3; ++index) issue::ExtractEntry(kDataFile, index);
  EXPECT_EQ(ReadFile(outside / "victim"), (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_EQ(Listing(outside), (std::set<std::string>{"victim"}));
  for (const char* name : {"zltlogo.gif", "face.gif", "deepsp.gif"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
    EXPECT_EQ(fs::hard_link_count(name), 1u);
  }
  EXPECT_EQ(ReadFile("zltlogo.gif"), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(ReadFile("deepsp.gif"), (std::vector<uint8_t>{4}));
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
         std::vector<uint8_t> image = DataFileImage({{NameField("zltlogo.gif"), PatternBytes(100, 0)}});
         image.pop_back();
         writeImage(image);
       },
       platform::dos_error::kDiskRead},
      {"entry size beyond its end",
       [&] {
         std::vector<uint8_t> image = DataFileImage({{NameField("zltlogo.gif"), PatternBytes(100, 0)}});
         test_support::PutUint32(image, issue::kHeaderBytes + issue::kEntrySizeField, 1000000);
         writeImage(image);
       },
       platform::dos_error::kDiskRead},
      {"directory shorter than the index",
       [&] { writeImage(std::vector<uint8_t>(issue::DirectoryEntryOffset(0) + 5, ' ')); },
       platform::dos_error::kDiskRead},
      {"output name is a directory",
       [&] {
         writeImage(DataFileImage({{NameField("zltlogo.gif"), {1}}}));
         fs::create_directory("zltlogo.gif");
       },
       platform::dos_error::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("zltlogo.gif");
    fs::remove(kDataFile);
    c.setUp();
    ExpectRunError([] { issue::ExtractEntry(kDataFile, 0); }, c.code);
  }
}

// Read into memory, an entry gives the bytes extracting it writes and makes
// no file; whatever makes extracting stop makes the read answer false
// without a stop, and without touching a file of the entry's name.
TEST_F(ExtractEntryTest, ReadingIntoMemoryGivesTheBytesOrFalseWhereExtractingStops) {
  const std::vector<uint8_t> good = DataFileImage({{NameField("zltlogo.gif"), PatternBytes(131001, 1)}});
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> image;  // empty: no data file
    bool read;
  };
  const std::vector<Case> cases = {
      {"a whole entry", [&] { return good; }, true},
      {"no data file", [] { return std::vector<uint8_t>{}; }, false},
      {"entry ends past the file's end",
       [&] {
         std::vector<uint8_t> image = good;
         image.pop_back();
         return image;
       },
       false},
      {"entry size beyond its end",
       [&] {
         std::vector<uint8_t> image = good;
         test_support::PutUint32(image, issue::kHeaderBytes + issue::kEntrySizeField, 0xFFFFFFF0);
         return image;
       },
       false},
      {"not the entry's name",
       [] {
         return DataFileImage({{NameField("other.gif"), {1}}});
       },
       false},
      {"directory shorter than the index", [] { return std::vector<uint8_t>(issue::DirectoryEntryOffset(0) + 5, ' '); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(kDataFile);
    if (const std::vector<uint8_t> image = c.image(); !image.empty()) WriteFile(kDataFile, image);
    WriteFile("zltlogo.gif", {9, 9});  // the reader's own file of that name stays as it is
    std::vector<uint8_t> bytes;
    EXPECT_EQ(issue::TryReadEntry(kDataFile, 0, bytes), c.read);
    if (c.read) {
      EXPECT_EQ(bytes, PatternBytes(131001, 1));
    }
    EXPECT_EQ(ReadFile("zltlogo.gif"), (std::vector<uint8_t>{9, 9}));
  }
}

class TextFileTest : public test_support::ScratchDir {
 protected:
  // A data file whose text block holds `plain` at relative offset 1000.
  void WriteIssueWithText(const std::vector<uint8_t>& plain, uint8_t key, size_t blockBytes) {
    std::vector<uint8_t> block(blockBytes, 0);
    std::copy(plain.begin(), plain.end(), block.begin() + kTextAt);
    issue::ScrambleBytes(block, key);
    WriteFile(kDataFile, DataFileImage({{NameField("zltlogo.gif"), {1}}}, block));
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

// The key is chosen when the file is opened, so whatever is read first, a
// text-mode screen included, reads with it.
TEST_F(TextFileTest, TheKeyIsChosenOnOpeningSoATextModeScreenReadFirstReadsRight) {
  std::vector<uint8_t> plain = test_support::CatalogueTextBlock("a quiet word of text, with no such pair in it");
  const issue::CatalogueEntry& members = issue::CatalogueEntryNumber(30);
  ASSERT_EQ(members.kind, issue::EntryKind::AnsiText);
  const std::string_view ansiRow = "\x1b[1;33mMEMBERS\x1b[0m of the group\r\n";
  for (uint32_t n = 0; n < members.byteCount; ++n) plain[members.offset + n] = ansiRow[n % ansiRow.size()];
  const auto slice = [&](const issue::CatalogueEntry& entry) {
    return std::vector<uint8_t>(plain.begin() + entry.offset, plain.begin() + entry.offset + entry.byteCount);
  };
  for (const uint8_t key : {issue::kScrambleKey, uint8_t{0x3A}, uint8_t{0}}) {
    SCOPED_TRACE("key " + std::to_string(key));
    std::vector<uint8_t> stored = plain;
    issue::ScrambleBytes(stored, key);
    WriteFile(kDataFile, DataFileImage({{NameField("zltlogo.gif"), {1}}}, stored));
    issue::OpenIssueDataFile();
    EXPECT_EQ(issue::dataFile.scrambleKey, key);
    for (const issue::CatalogueEntry* entry : {&members, &issue::EditorialText()}) {
      std::vector<uint8_t> buffer(entry->byteCount);
      issue::ReadText(issue::dataFile, buffer, entry->offset, entry->byteCount);
      EXPECT_EQ(buffer, slice(*entry));
    }
  }
}

TEST_F(TextFileTest, ReadingPastTheEndStopsWithError100) {
  const std::vector<uint8_t> plain(100, 'x');
  WriteIssueWithText(plain, issue::kScrambleKey, kTextAt + plain.size());
  issue::OpenIssueDataFile();
  std::vector<uint8_t> buffer(200);
  issue::ReadText(issue::dataFile, buffer, kTextAt, 100);  // exactly to the end: fine
  ExpectRunError([&] { issue::ReadText(issue::dataFile, buffer, kTextAt, 101); }, platform::dos_error::kDiskRead);
  ExpectRunError([&] { issue::ReadText(issue::dataFile, buffer, kTextAt + 5000, 1); }, platform::dos_error::kDiskRead);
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
