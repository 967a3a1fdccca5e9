// The run-time error stop's address: made from the failing call's file name
// and line, the same in every checkout.
#include <gtest/gtest.h>

#include "platform/run_error.h"

namespace {

using platform::CodePlace;
using platform::RunErrorAddress;

TEST(RunErrorTest, TheAddressNamesFileAndLineButNotTheFolder) {
  const uint32_t here = RunErrorAddress({"checkout-a/src/issue/data_file.cpp", 93});
  EXPECT_EQ(RunErrorAddress({"elsewhere/checkout-b/src/issue/data_file.cpp", 93}), here);
  EXPECT_EQ(RunErrorAddress({"data_file.cpp", 93}), here);
  EXPECT_NE(RunErrorAddress({"checkout-a/src/issue/data_file.cpp", 94}), here);
  EXPECT_NE(RunErrorAddress({"checkout-a/src/app/startup.cpp", 93}), here);
  // Offsets step by 7 per line, as code addresses would.
  EXPECT_EQ(RunErrorAddress({"data_file.cpp", 94}) - here, 7u);
}

// A place taken as a default argument is the caller's.
CodePlace PlaceOfCaller(CodePlace where = CodePlace::Here()) { return where; }

TEST(RunErrorTest, ADefaultPlaceIsTheCallersLine) {
  const unsigned line = __LINE__ + 1;
  const CodePlace place = PlaceOfCaller();
  EXPECT_EQ(place.line, line);
  EXPECT_NE(std::string_view(place.file).find("run_error_test.cpp"), std::string_view::npos);
}

}  // namespace
