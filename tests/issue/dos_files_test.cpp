// The DOS file services as the program sees them: DOS error numbers, a read
// at the end of a file that succeeds with fewer bytes, names blind to case.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/run_error.h"
#include "scratch_dir.h"

namespace {

namespace files = platform::files;
namespace dos_error = platform::dos_error;

class DosFilesTest : public test_support::ScratchDir {};

TEST_F(DosFilesTest, ReadsWritesSeeksAndSizesThroughOneHandle) {
  files::Handle handle = -1;
  ASSERT_EQ(files::Create("Data.Bin", handle), 0);
  uint32_t done = 0;
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(files::Write(handle, bytes, 5, done), 0);
  EXPECT_EQ(done, 5u);
  ASSERT_EQ(files::Close(handle), 0);

  ASSERT_EQ(files::Open("DATA.BIN", files::Access::ReadWrite, handle), 0);
  uint32_t size = 0;
  ASSERT_EQ(files::Size(handle, size), 0);
  EXPECT_EQ(size, 5u);
  ASSERT_EQ(files::Seek(handle, 3), 0);
  uint8_t buffer[8] = {};
  // At the end of the file a read succeeds with what there is.
  EXPECT_EQ(files::Read(handle, buffer, 8, done), 0);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(files::Read(handle, buffer, 8, done), 0);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(files::Seek(handle, 10), 0);  // past the end is allowed, as in DOS
  EXPECT_EQ(files::Read(handle, buffer, 1, done), 0);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(files::Close(handle), 0);
  EXPECT_EQ(test_support::Listing("."), (std::set<std::string>{"Data.Bin"}));
}

TEST_F(DosFilesTest, ACreatedFileIsTheOneFileOfItsNameWhateverTheCase) {
  // Two spellings of one DOS name, as a host directory can hold them.
  std::ofstream("zelto#3.cfg") << "old";
  std::ofstream("Zelto#3.Cfg") << "older";
  files::Handle handle = -1;
  ASSERT_EQ(files::Create("ZELTO#3.CFG", handle), 0);
  uint32_t done = 0;
  ASSERT_EQ(files::Write(handle, "new", 3, done), 0);
  ASSERT_EQ(files::Close(handle), 0);
  EXPECT_EQ(test_support::Listing(".").size(), 1u) << "the file replaced both spellings";
  ASSERT_EQ(files::Open("zelto#3.cfg", files::Access::Read, handle), 0);
  char read[4] = {};
  ASSERT_EQ(files::Read(handle, read, 3, done), 0);
  EXPECT_STREQ(read, "new");
  files::Close(handle);
}

TEST_F(DosFilesTest, AnswersTheDosErrorNumbers) {
  std::filesystem::create_directory("folder");
  files::Handle handle = -1;
  EXPECT_EQ(files::Open("missing.dat", files::Access::Read, handle), dos_error::kFileNotFound);
  EXPECT_EQ(files::Open("folder", files::Access::Read, handle), dos_error::kAccessDenied);
  EXPECT_EQ(files::Open(std::string_view("a\0b", 3), files::Access::Read, handle), dos_error::kFileNotFound);
  EXPECT_EQ(files::Create("folder", handle), dos_error::kAccessDenied);
  EXPECT_EQ(files::Create("nowhere/file.txt", handle), dos_error::kPathNotFound);
  EXPECT_EQ(files::Create("", handle), dos_error::kPathNotFound);
  EXPECT_EQ(files::Delete("missing.dat"), dos_error::kFileNotFound);
  EXPECT_EQ(files::Delete("folder"), dos_error::kAccessDenied);
  constexpr int kInvalidHandle = 6;
  uint32_t done = 0;
  uint8_t byte = 0;
  EXPECT_EQ(files::Read(999, &byte, 1, done), kInvalidHandle);
  EXPECT_EQ(files::Write(999, &byte, 1, done), kInvalidHandle);
  EXPECT_EQ(files::Close(999), kInvalidHandle);
}

// Whatever stands under the name, Create makes a plain file of its own in
// the current directory and writes nothing anywhere else; opening for
// writing never goes through a link.
TEST_F(DosFilesTest, CreateNeverWritesThroughALinkAPipeOrASecondName) {
  namespace fs = std::filesystem;
  fs::create_directory("away");
  const std::vector<uint8_t> kept = {1, 2, 3};
  test_support::WriteFile("away/target", kept);
  const struct {
    const char* what;
    std::function<void()> setUp;
  } cases[] = {
      {"a link to a file elsewhere", [] { fs::create_symlink("away/target", "out.txt"); }},
      {"a link to nothing yet", [] { fs::create_symlink("away/new", "out.txt"); }},
      {"a link to a directory", [] { fs::create_directory_symlink("away", "out.txt"); }},
      {"a second name of a file", [] { fs::create_hard_link("away/target", "out.txt"); }},
      {"a named pipe", [] { ASSERT_EQ(mkfifo("out.txt", 0666), 0); }},
      {"a link under another case", [] { fs::create_symlink("away/target", "OUT.TXT"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    files::Handle handle = -1;
    ASSERT_EQ(files::Create("out.txt", handle), 0);
    uint32_t done = 0;
    ASSERT_EQ(files::Write(handle, "new", 3, done), 0);
    ASSERT_EQ(files::Close(handle), 0);
    const std::string name = fs::exists(fs::symlink_status("OUT.TXT")) ? "OUT.TXT" : "out.txt";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
    EXPECT_EQ(fs::hard_link_count(name), 1u);
    EXPECT_EQ(test_support::ReadFile(name), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(test_support::ReadFile("away/target"), kept);
    EXPECT_EQ(test_support::Listing("away"), (std::set<std::string>{"target"}));
    fs::remove(name);
  }
  fs::create_symlink("away/target", "linked.txt");
  files::Handle handle = -1;
  EXPECT_EQ(files::Open("linked.txt", files::Access::Write, handle), dos_error::kAccessDenied);
  EXPECT_EQ(files::Open("linked.txt", files::Access::ReadWrite, handle), dos_error::kAccessDenied);
  EXPECT_EQ(files::Open("linked.txt", files::Access::Read, handle), 0);
  files::Close(handle);
}

}  // namespace
