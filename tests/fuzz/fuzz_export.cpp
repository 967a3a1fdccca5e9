// mkissue export of any issue file (in the form of issue_file_input.h) into
// a folder of the scratch directory. An export either writes every piece,
// the index last, or reports its problems having written nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "issue_export.h"
#include "issue_file_input.h"
#include "issue_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int firstFreeHandle = fuzz::EnterScratchDirectory();
  const fuzz::IssueFileInput input = fuzz::SplitIssueFileInput(data, size);
  std::string error;
  const std::optional<mkissue::IssueImage> image =
      mkissue::ParseIssueImage(fuzz::WholeIssueFile(input), "fuzz.dat", error);
  if (!image) return 0;
  const mkissue::ExportReport report = mkissue::ExportIssue(*image, "out");
  if (report.problems.empty()) {
    if (report.written.empty() || report.written.back() != "index.html") std::abort();
    for (const std::string& name : report.written)
      if (!std::filesystem::is_regular_file(std::filesystem::path("out") / name)) std::abort();
  } else if (!report.written.empty() || std::filesystem::exists("out")) {
    std::abort();
  }
  fuzz::CleanUp(firstFreeHandle);
  return 0;
}
