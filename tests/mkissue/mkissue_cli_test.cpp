// mkissue as its users run it: on the fixture issue and on damaged copies.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "fixture_issue.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

RunResult Mkissue(const std::vector<std::string>& arguments) {
  std::string command = Quoted(MKISSUE_PATH);
  for (const std::string& argument : arguments) {
    command += ' ';
    command += Quoted(argument);
  }
  command += " >run.out 2>run.err";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText("run.out"), ReadText("run.err")};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kIssue = "zelto#3.dat";

// Puts `plain` over the first characters of the credits' first line in the
// issue file.
void OverwriteCreditsFirstLine(std::string_view plain) {
  std::vector<uint8_t> issue = ReadFile(kIssue);
  uint8_t* slot = &issue[issue::kTextBlockBase + issue::CatalogueEntryNumber(26).offset];
  while (*slot != issue::Scramble(issue::kScrambleKey, 10)) ++slot;
  for (const char c : plain) *++slot = issue::Scramble(issue::kScrambleKey, static_cast<uint8_t>(c));
  WriteFile(kIssue, issue);
}
// In a picture of the reader's layout: the first byte of the image data,
// after the minimum code size and the first sub-block's length.
constexpr size_t kFirstDataByte = 793;

void AppendToManifest(const fixture::FixtureIssue& sources, const std::string& lines) {
  std::ofstream(sources.manifest, std::ios::app) << lines;
}

class MkissueTest : public test_support::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    sources_ = fixture::WriteFixtureIssue("src");
  }
  RunResult BuildFixture(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {
        "build", sources_.manifest.string(), "--assets", sources_.assets.string(), "-o", kIssue};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Mkissue(arguments);
  }

  fixture::FixtureIssue sources_;
};

TEST_F(MkissueTest, BuildsAnIssueThatChecksCleanAndGivesItsPartsBack) {
  const RunResult build = BuildFixture();
  ASSERT_EQ(build.status, 0) << build.err;
  const std::vector<uint8_t> issue = ReadFile(kIssue);
  EXPECT_EQ(issue.size(), issue::kDataFileBytes);

  const RunResult check = Mkissue({"check", kIssue});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, std::string(kIssue) + ": ok\n");

  // The directory: the files back to back behind eight entries.
  const RunResult list = Mkissue({"list", kIssue});
  ASSERT_EQ(list.status, 0) << list.err;
  std::istringstream lines(list.out);
  uint32_t expectedOffset = issue::DirectoryEntryOffset(8);
  for (size_t n = 0; n < 8; ++n) {
    size_t index;
    std::string name;
    uint32_t size, offset;
    ASSERT_TRUE(lines >> index >> name >> size >> offset) << list.out;
    EXPECT_EQ(index, n);
    EXPECT_EQ(name, n < 7 ? std::string(issue::kRequiredEntries[n].name) : "extra.bin");
    EXPECT_EQ(size, fs::file_size(sources_.assets / name));
    EXPECT_EQ(offset, expectedOffset);
    expectedOffset += size;
  }
  std::string more;
  EXPECT_FALSE(lines >> more);

  fs::create_directory("out");
  ASSERT_EQ(Mkissue({"extract", kIssue, "4", "-o", "out"}).status, 0);
  EXPECT_EQ(ReadFile("out/loft.s3m"), ReadFile(sources_.assets / "loft.s3m"));
  ASSERT_EQ(Mkissue({"extract", kIssue, "EXTRA.BIN", "-o", "out"}).status, 0);
  EXPECT_EQ(ReadFile("out/extra.bin"), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

  // Texts come out as they went in.
  const RunResult c = Mkissue({"text", kIssue, "14"});
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out, ReadText("src/texts/c--.txt"));
  EXPECT_EQ(Mkissue({"text", kIssue, "editorial"}).out, ReadText("src/texts/editoral.txt"));
  const RunResult ansi = Mkissue({"text", kIssue, "31", "--raw"});
  const std::vector<uint8_t> shown = ReadFile(sources_.assets / "grpinfo31.ans");
  ASSERT_EQ(ansi.out.size(), issue::CatalogueEntryNumber(31).byteCount);
  EXPECT_EQ(ansi.out.substr(0, shown.size()), std::string(shown.begin(), shown.end()));
}

TEST_F(MkissueTest, BuildsTheSameBytesEveryTimeAndWithAnyKey) {
  ASSERT_EQ(BuildFixture().status, 0);
  const std::vector<uint8_t> first = ReadFile(kIssue);
  ASSERT_EQ(BuildFixture().status, 0);
  EXPECT_EQ(ReadFile(kIssue), first);

  const RunResult other = BuildFixture({"--key", "0x3A"});
  ASSERT_EQ(other.status, 0) << other.err;
  const std::vector<uint8_t> rekeyed = ReadFile(kIssue);
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + issue::kTextBlockBase, rekeyed.begin()));
  EXPECT_NE(rekeyed, first);
  const RunResult check = Mkissue({"check", kIssue});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(Contains(check.out, "note: the texts are scrambled with key 3Ah")) << check.out;
  EXPECT_EQ(Mkissue({"text", kIssue, "26"}).out, ReadText("src/texts/credits.txt"));
}

TEST_F(MkissueTest, RefusesWhatDoesNotFitAndWritesNothing) {
  const struct {
    const char* what;
    std::function<void(const fixture::FixtureIssue&)> damage;
    std::string message;
  } cases[] = {
      {"embedded files past the text block",
       [](const fixture::FixtureIssue& sources) {
         WriteFile(sources.assets / "big.bin", std::vector<uint8_t>(issue::kTextBlockBase, 0));
         AppendToManifest(sources, "entry big.bin\n");
       },
       "big.bin (1168334 bytes) would end at"},
      {"a name over 12 characters",
       [](const fixture::FixtureIssue& sources) { AppendToManifest(sources, "entry thirteen.char\n"); },
       "fixture.manifest:40: name 'thirteen.char' is 13 characters long, at most 12"},
      {"a text over its slot",
       [](const fixture::FixtureIssue&) {
         // 25 lines of 70 characters and their line ends pass 823 bytes on the 12th.
         std::string source = "ZELTO#3 credits.txt\n";
         for (int n = 0; n < 25; ++n) source += std::string(70, 'x') + "\n";
         std::ofstream("src/texts/credits.txt") << source;
       },
       "src/texts/credits.txt:13: the text passes its slot of 823 bytes on this line"},
      {"an ANSI text not of its shown length",
       [](const fixture::FixtureIssue& sources) {
         std::ofstream(sources.assets / "grpinfo30.ans", std::ios::app) << "x";
       },
       "grpinfo30.ans: 32693 bytes, text 30 shows exactly 32692"},
      {"a picture of another layout",
       [](const fixture::FixtureIssue& sources) {
         std::vector<uint8_t> gif = fixture::Picture(3, 2);
         gif[790] = 0x80;
         WriteFile(sources.assets / "face.gif", gif);
       },
       "face.gif: the image has a local colour table"},
      {"a missing source", [](const fixture::FixtureIssue&) { fs::remove("src/texts/www.txt"); },
       "src/texts/www.txt: cannot be read"},
      {"a directory as a source",
       [](const fixture::FixtureIssue&) {
         fs::remove("src/texts/www.txt");
         fs::create_directory("src/texts/www.txt");
       },
       "src/texts/www.txt: is a directory"},
      {"the data file's own name on an extra entry",
       [](const fixture::FixtureIssue& sources) {
         WriteFile(sources.assets / "ZELTO#3.DAT", {1, 2, 3});
         AppendToManifest(sources, "entry ZELTO#3.DAT\n");
       },
       "fixture.manifest:40: name 'ZELTO#3.DAT' is the data file's own"},
      {"a picture the reader cannot decode",
       [](const fixture::FixtureIssue& sources) {
         std::vector<uint8_t> gif = fixture::Picture(3, 2);
         gif[kFirstDataByte] = gif[kFirstDataByte + 1] = 0;  // no clear code first
         WriteFile(sources.assets / "image.gif", gif);
       },
       "image.gif: the image data is broken: the reader's decoder stops after 0 of its 2 rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("src");
    sources_ = fixture::WriteFixtureIssue("src");
    c.damage(sources_);
    const RunResult build = BuildFixture();
    EXPECT_EQ(build.status, 1);
    EXPECT_TRUE(Contains(build.err, c.message)) << build.err;
    EXPECT_FALSE(fs::exists(kIssue));
  }
}

TEST_F(MkissueTest, ChecksFindWhatWouldBreakTheReader) {
  ASSERT_EQ(BuildFixture().status, 0);
  const std::vector<uint8_t> good = ReadFile(kIssue);
  const issue::CatalogueEntry& credits = issue::CatalogueEntryNumber(26);
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string message;
  } cases[] = {
      {"a short file", [](std::vector<uint8_t>& f) { f.pop_back(); }, "the file is 1329641 bytes"},
      {"a lost carriage return",
       [&](std::vector<uint8_t>& f) {
         uint8_t* slot = &f[issue::kTextBlockBase + credits.offset];
         while (*slot != issue::Scramble(issue::kScrambleKey, 13)) ++slot;
         *slot = issue::Scramble(issue::kScrambleKey, 'x');
       },
       "text 26 (credits.txt): 25 lines end with a carriage return, the viewer needs 26"},
      {"a renamed entry", [](std::vector<uint8_t>& f) { f[issue::DirectoryEntryOffset(4)] = 'X'; },
       "entry 4 (Xoft.s3m): the reader opens this entry as 'loft.s3m'"},
      {"the data file's name on a fixed entry",
       [](std::vector<uint8_t>& f) { std::copy_n("zelto#3.dat ", 12, &f[issue::DirectoryEntryOffset(0)]); },
       "entry 0 (zelto#3.dat): the reader opens this entry as 'zltlogo.gif'"},
      {"a control sequence in a name", [](std::vector<uint8_t>& f) { f[issue::DirectoryEntryOffset(7) + 2] = 0x1B; },
       "entry 7 (ex\\x1Bra.bin): name 'ex\\x1Bra.bin' must be a plain file name"},
      {"an unsafe name", [](std::vector<uint8_t>& f) { f[issue::DirectoryEntryOffset(7) + 5] = '/'; },
       "entry 7 (extra/bin): name 'extra/bin' must be a plain file name"},
      {"an entry inside the text block",
       [](std::vector<uint8_t>& f) { f[issue::DirectoryEntryOffset(7) + issue::kEntryEndField + 2] = 0x20; },
       "past 1168334 where the text block starts"},
      {"overlapping entries",
       [](std::vector<uint8_t>& f) { f[issue::DirectoryEntryOffset(1) + issue::kEntrySizeField] += 2; },
       "entry 1 (face.gif): overlaps entry 0 (zltlogo.gif)"},
      {"the data file's own name on an extra entry",
       [](std::vector<uint8_t>& f) { std::copy_n("ZELTO#3.DAT ", 12, &f[issue::DirectoryEntryOffset(7)]); },
       "entry 7 (ZELTO#3.DAT): name 'ZELTO#3.DAT' is the data file's own"},
      {"broken picture data",
       [](std::vector<uint8_t>& f) {
         const size_t logoStart = issue::DirectoryEntryOffset(8);
         f[logoStart + kFirstDataByte] = f[logoStart + kFirstDataByte + 1] = 0;
       },
       "entry 0 (zltlogo.gif): the image data is broken: the reader's decoder stops after 0 of its 2 rows"},
      {"a picture with an extension block",
       [](std::vector<uint8_t>& f) {
         const size_t faceStart = issue::DirectoryEntryOffset(8) + fixture::Picture(3, 2).size();
         f[faceStart + 781] = 0x21;
       },
       "entry 1 (face.gif): the image must follow the colour table directly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = good;
    c.damage(damaged);
    WriteFile(kIssue, damaged);
    const RunResult check = Mkissue({"check", kIssue});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(Contains(check.out, c.message)) << check.out;
  }
}

TEST_F(MkissueTest, CheckWarnsAboutBytesTheFontDrawsAsAnotherSymbol) {
  ASSERT_EQ(BuildFixture().status, 0);
  OverwriteCreditsFirstLine("\xF1");
  const RunResult check = Mkissue({"check", kIssue});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(Contains(check.out, "warning: text 26 (credits.txt) line 1 column 1: byte F1h shows as '±'"))
      << check.out;
}

TEST_F(MkissueTest, ToolsPrintNamesEscapedAndCheckIssuesWithoutOurHeader) {
  ASSERT_EQ(BuildFixture().status, 0);
  std::vector<uint8_t> issueBytes = ReadFile(kIssue);
  issueBytes[issue::DirectoryEntryOffset(7) + 2] = 0x1B;
  WriteFile(kIssue, issueBytes);
  const RunResult list = Mkissue({"list", kIssue});
  EXPECT_TRUE(Contains(list.out, "ex\\x1Bra.bin")) << list.out;
  EXPECT_FALSE(Contains(list.out, "\x1b"));

  // Another builder's header: the reader never reads it, so the issue is
  // fine as far as the seven entries go.
  std::fill_n(issueBytes.begin(), issue::kHeaderBytes, uint8_t{'?'});
  WriteFile(kIssue, issueBytes);
  const RunResult check = Mkissue({"check", kIssue});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(Contains(check.out, "note: no mkissue header")) << check.out;
}

bool IsLink(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

// What the tool leaves of its temporaries: nothing.
bool HoldsTemporaries(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".mkissue-")) return true;
  return false;
}

TEST_F(MkissueTest, NeverWritesThroughALinkNorIntoAPipe) {
  ASSERT_EQ(BuildFixture().status, 0);
  WriteFile("victim", {'k', 'e', 'e', 'p'});
  const std::vector<uint8_t> victim = ReadFile("victim");
  const std::vector<uint8_t> face = ReadFile(sources_.assets / "face.gif");
  for (const char* folder : {"planted", "linked", "piped", "exported", "built"}) fs::create_directory(folder);
  // The name the tool once wrote its temporary under.
  fs::create_symlink("../victim", "planted/face.gif.part");
  fs::create_symlink("../victim", "linked/face.gif");
  ASSERT_EQ(mkfifo("piped/face.gif", 0600), 0);
  fs::create_symlink("../victim", "exported/index.html");
  fs::create_symlink("../victim", "built/zelto#3.dat");
  ASSERT_EQ(mkfifo("built/fifo.dat", 0600), 0);

  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"extract", kIssue, "face.gif", "-o", "planted"}, 0, ""},
      {{"extract", kIssue, "face.gif", "-o", "linked"}, 1, "linked/face.gif: is a symbolic link"},
      {{"extract", kIssue, "face.gif", "-o", "piped"}, 1, "piped/face.gif: is not a regular file"},
      {{"export", kIssue, "-o", "exported"}, 1, "exported/index.html: is a symbolic link"},
      {{"build", sources_.manifest.string(), "--assets", sources_.assets.string(), "-o", "built/zelto#3.dat"},
       1,
       "built/zelto#3.dat: is a symbolic link"},
      {{"build", sources_.manifest.string(), "--assets", sources_.assets.string(), "-o", "built/fifo.dat"},
       1,
       "built/fifo.dat: is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const RunResult run = Mkissue(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_FALSE(Contains(run.err, ".part") || Contains(run.err, ".mkissue-")) << run.err;
    EXPECT_EQ(ReadFile("victim"), victim);
  }
  EXPECT_EQ(ReadFile("planted/face.gif"), face);
  EXPECT_FALSE(IsLink("planted/face.gif"));
  EXPECT_TRUE(IsLink("planted/face.gif.part"));
  EXPECT_TRUE(IsLink("linked/face.gif"));
  EXPECT_TRUE(fs::is_fifo("piped/face.gif"));
  // A refused export writes none of its pieces.
  EXPECT_EQ(std::distance(fs::directory_iterator("exported"), fs::directory_iterator()), 1);
  for (const char* folder : {"planted", "linked", "piped", "exported", "built"})
    EXPECT_FALSE(HoldsTemporaries(folder)) << folder;
}

TEST_F(MkissueTest, DirectoriesAndEndlessInputsAreRefusedWithTheirReason) {
  ASSERT_EQ(BuildFixture().status, 0);
  fs::create_directory("folder");
  const std::vector<std::vector<std::string>> runs = {
      {"list", "folder"},
      {"check", "folder"},
      {"text", "folder", "14"},
      {"extract", "folder", "1"},
      {"export", "folder", "-o", "out"},
      {"build", "folder"},
      {"build", sources_.manifest.string(), "--assets", sources_.assets.string(), "-o", "folder"},
  };
  for (const auto& arguments : runs) {
    const RunResult run = Mkissue(arguments);
    EXPECT_EQ(run.status, 1) << testing::PrintToString(arguments);
    EXPECT_TRUE(Contains(run.err, "folder: is a directory")) << run.err;
  }
  const RunResult zeros = Mkissue({"list", "/dev/zero"});
  EXPECT_EQ(zeros.status, 1);
  EXPECT_TRUE(Contains(zeros.err, "/dev/zero: more than 1329642 bytes")) << zeros.err;
}

TEST_F(MkissueTest, WritesOnlyEntriesTheReaderWouldAndNeverOverWhatItReads) {
  // A build over its own manifest or one of its sources.
  for (const fs::path& source : {sources_.manifest, fs::path("src/texts/www.txt"), sources_.assets / "face.gif"}) {
    const std::vector<uint8_t> before = ReadFile(source);
    const RunResult build = BuildFixture({"-o", source.string()});
    EXPECT_EQ(build.status, 1);
    EXPECT_TRUE(Contains(build.err, source.string() + ": is a file this run reads")) << build.err;
    EXPECT_EQ(ReadFile(source), before);
  }
  ASSERT_EQ(BuildFixture().status, 0);
  // The issue under the name of its own entry 7, extracted beside itself.
  fs::copy_file(kIssue, "extra.bin");
  const std::vector<uint8_t> copy = ReadFile("extra.bin");
  const RunResult self = Mkissue({"extract", "extra.bin", "7"});
  EXPECT_EQ(self.status, 1);
  EXPECT_TRUE(Contains(self.err, "extra.bin: is a file this run reads, not written over")) << self.err;
  EXPECT_EQ(ReadFile("extra.bin"), copy);

  std::vector<uint8_t> renamed = ReadFile(kIssue);
  std::copy_n("zelto#3.dat ", 12, &renamed[issue::DirectoryEntryOffset(7)]);
  WriteFile(kIssue, renamed);
  const RunResult own = Mkissue({"extract", kIssue, "7"});
  EXPECT_EQ(own.status, 1);
  EXPECT_TRUE(Contains(own.err, "is the data file's own")) << own.err;
  EXPECT_EQ(ReadFile(kIssue), renamed);

  // Indexes are decimal: "0x1" is a name, "010" is ten.
  EXPECT_EQ(Mkissue({"extract", kIssue, "0x1"}).status, 2);
  const RunResult ten = Mkissue({"extract", kIssue, "010"});
  EXPECT_EQ(ten.status, 2);
  EXPECT_TRUE(Contains(ten.err, "entry 010 does not exist")) << ten.err;
  EXPECT_EQ(Mkissue({"extract", kIssue, "04"}).out, "./loft.s3m\n");

  // A folder that is not there yet is made.
  const RunResult deep = Mkissue({"extract", kIssue, "face.gif", "-o", "new/deeper"});
  EXPECT_EQ(deep.status, 0) << deep.err;
  EXPECT_EQ(ReadFile("new/deeper/face.gif"), ReadFile(sources_.assets / "face.gif"));
}

TEST_F(MkissueTest, TextSendsNoControlSequenceToTheTerminal) {
  ASSERT_EQ(BuildFixture().status, 0);
  OverwriteCreditsFirstLine("\x1b]0;owned\a\x1b[2J");
  const RunResult text = Mkissue({"text", kIssue, "26"});
  EXPECT_TRUE(Contains(text.out, "\\x1B]0;owned\\x07\\x1B[2J")) << text.out;
  EXPECT_FALSE(Contains(text.out, "\x1b") || Contains(text.out, "\a"));
  // The raw slot stays raw: it is for files.
  EXPECT_TRUE(Contains(Mkissue({"text", kIssue, "26", "--raw"}).out, "\x1b]0;owned"));
}

TEST_F(MkissueTest, UsageErrorsExitWith2AndHelpWith0) {
  ASSERT_EQ(BuildFixture().status, 0);
  const std::vector<std::vector<std::string>> misuse = {
      {},
      {"frobnicate"},
      {"build"},
      {"build", sources_.manifest.string(), "--key", "256"},
      {"list", kIssue, "extra"},
      {"check", kIssue, "--verbose"},
      {"text", kIssue, "27"},
      {"text", kIssue, "32"},
      {"extract", kIssue, "8"},
      {"extract", kIssue, "nothing.bin"},
      {"extract", kIssue, "1", "-o"},
      {"extract", kIssue, "1", "--out=dir"},
      {"extract", kIssue, "1", "--raw=yes"},
      {"list", "--output=x", kIssue},
  };
  for (const auto& arguments : misuse) {
    const RunResult run = Mkissue(arguments);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
    EXPECT_FALSE(run.err.empty());
  }
  for (const std::string command : {"build", "list", "extract", "text", "check"}) {
    const RunResult help = Mkissue({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: mkissue " + command)) << help.out;
  }
  EXPECT_EQ(Mkissue({"--help"}).status, 0);
  const RunResult version = Mkissue({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "mkissue " ZELTO_VERSION "\n");
  // A file that is not there is a bad file, not bad usage.
  EXPECT_EQ(Mkissue({"list", "missing.dat"}).status, 1);
  EXPECT_EQ(Mkissue({"check", "missing.dat"}).status, 1);
}

// -o has a long name, and a value may be joined to either; "--" ends the
// options.
TEST_F(MkissueTest, OptionValuesComeInEveryUsualForm) {
  ASSERT_EQ(BuildFixture().status, 0);
  const std::vector<std::vector<std::string>> forms = {
      {"extract", kIssue, "4", "-o", "a"},       {"extract", kIssue, "4", "-oa"},
      {"extract", kIssue, "4", "--output", "a"}, {"extract", kIssue, "4", "--output=a"},
      {"extract", "--output=a", kIssue, "4"},
  };
  for (const auto& arguments : forms) {
    fs::remove_all("a");
    const RunResult run = Mkissue(arguments);
    EXPECT_EQ(run.status, 0) << testing::PrintToString(arguments) << run.err;
    EXPECT_EQ(ReadFile("a/loft.s3m"), ReadFile(sources_.assets / "loft.s3m")) << testing::PrintToString(arguments);
  }
  fs::copy_file(kIssue, "-odd.dat");
  EXPECT_EQ(Mkissue({"list", "--", "-odd.dat"}).status, 0);
  const RunResult key = BuildFixture({"--key=77", "--output=keyed.dat"});
  EXPECT_EQ(key.status, 0) << key.err;
  EXPECT_TRUE(fs::is_regular_file("keyed.dat"));
}

// Building over a file keeps its mode, and nothing of the write is left.
TEST_F(MkissueTest, ARebuiltFileKeepsItsMode) {
  ASSERT_EQ(BuildFixture().status, 0);
  ASSERT_EQ(::chmod(kIssue, 0600), 0);
  ASSERT_EQ(BuildFixture({"--key", "77"}).status, 0);  // other bytes: written anew
  struct stat info {};
  ASSERT_EQ(::stat(kIssue, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::chmod(kIssue, 0640), 0);
  ASSERT_EQ(BuildFixture().status, 0);
  ASSERT_EQ(::stat(kIssue, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  for (const auto& entry : fs::directory_iterator("."))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".mkissue-")) << entry.path();
}

}  // namespace
