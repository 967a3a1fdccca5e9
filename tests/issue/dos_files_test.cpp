// The DOS file services as the program sees them: DOS error numbers, a read
// at the end of a file that succeeds with fewer bytes, names blind to case.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/platform.h"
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

}  // namespace
