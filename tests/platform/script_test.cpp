#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/harness/script.h"
#include "platform_fixture.h"

namespace {

class ScriptTest : public PlatformTest {
 protected:
  std::string Write(const std::string& text) {
    // ctest runs the cases side by side: each writes a file of its own.
    path =
        ::testing::TempDir() + "/zelto_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".script";
    std::ofstream(path) << text;
    return path;
  }
  std::string path;
};

TEST_F(ScriptTest, CommandsTakeEffectAfterTheirWaits) {
  std::string error;
  ASSERT_TRUE(platform::LoadScript(
      Write("move 100 200  # comment\nwait 3\nkeydown Esc\nwait 2\nkeyup Esc\nclick left\n"), error))
      << error;
  platform::MouseReset();
  platform::WaitForRetrace();  // first retrace: the commands before the first wait
  EXPECT_EQ(platform::machine.mouseX, 100);
  EXPECT_EQ(platform::machine.mouseY, 199);  // clamped to the driver's range in text mode
  platform::WaitForRetrace();
  platform::WaitForRetrace();
  EXPECT_NE(platform::machine.port60, 1);
  platform::WaitForRetrace();
  EXPECT_EQ(platform::machine.port60, 1);
  ASSERT_EQ(platform::machine.keyBuffer.size(), 1u);
  EXPECT_EQ(platform::machine.keyBuffer.front().character, 27);
  platform::WaitForRetrace();
  platform::WaitForRetrace();
  EXPECT_EQ(platform::machine.port60, 129);
  EXPECT_EQ(platform::machine.buttons, 1);  // the click holds for one frame
  platform::WaitForRetrace();
  EXPECT_EQ(platform::machine.buttons, 0);
  EXPECT_EQ(platform::machine.closeRequests, 1);  // a played-out headless script closes the window
}

TEST_F(ScriptTest, ExtendedKeysAndTypedText) {
  std::string error;
  ASSERT_TRUE(platform::LoadScript(Write("key Right\ntype Hi Ж\n"), error)) << error;
  platform::WaitForRetrace();
  EXPECT_EQ(platform::TakeKey(), 0);
  EXPECT_EQ(platform::TakeKey(), 77);
  EXPECT_EQ(platform::TakeKey(), 'H');
  EXPECT_EQ(platform::TakeKey(), 'i');
  EXPECT_EQ(platform::TakeKey(), ' ');
  EXPECT_EQ(platform::TakeKey(), 0x86);  // code page 866
}

struct BadScript {
  const char* text;
  const char* message;
};

TEST_F(ScriptTest, BadLinesAreReportedWithTheirNumber) {
  const BadScript cases[] = {
      {"wait 1\nfly away\n", ":2: unknown command 'fly'"},
      {"key Hyper\n", ":1: unknown key 'Hyper'"},
      {"move 10\n", ":1: move needs X and Y"},
      {"press middle\n", ":1: press needs left or right"},
      {"wait 2 3\n", ":1: unexpected '3'"},
  };
  for (const BadScript& c : cases) {
    std::string error;
    EXPECT_FALSE(platform::LoadScript(Write(c.text), error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(platform::LoadScript("no/such/script", error));
}

// A line may be as long as the format allows and no longer; what is not a
// file (a directory, an endless device) is refused at once, and a pipe is
// read like a file.
TEST_F(ScriptTest, LinesAreBoundedAndOnlyFilesAndPipesAreScripts) {
  const std::string longest = "type " + std::string(platform::kScriptLineLimit - 5, 'x');
  std::string error;
  EXPECT_TRUE(platform::LoadScript(Write(longest + "\r\nwait 1\n"), error)) << error;
  EXPECT_FALSE(platform::LoadScript(Write("wait 1\n" + longest + "x\n"), error));
  EXPECT_NE(error.find(":2: a line longer than 4096 bytes"), std::string::npos) << error;
  EXPECT_FALSE(platform::LoadScript("/dev/zero", error));
  EXPECT_NE(error.find("/dev/zero is not a file"), std::string::npos) << error;
  EXPECT_FALSE(platform::LoadScript(::testing::TempDir(), error));
  EXPECT_NE(error.find(" is a directory"), std::string::npos) << error;

  const std::string fifo = ::testing::TempDir() + "/zelto_script_fifo";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo) << "wait 2\nkey Esc\n"; });
  EXPECT_TRUE(platform::LoadScript(fifo, error)) << error;
  writer.join();
  std::remove(fifo.c_str());
}

}  // namespace
