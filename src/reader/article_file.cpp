#include "reader/article_file.h"

#include <algorithm>

#include "platform/dos_files.h"
#include "reader/article_text.h"

namespace reader {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kIndent = "   ";
constexpr size_t kRuleBytes = 72;
constexpr char kRuleByte = '\xF7';

}  // namespace

std::string SavedArticle(std::string_view author, std::string_view title, uint16_t lineCount) {
  const std::string rule(kRuleBytes, kRuleByte);
  std::string file;
  const auto line = [&file](std::string_view text) {
    file += text;
    file += kLineEnd;
  };
  line(std::string("Article by : ") + std::string(author));
  line(std::string("Name: ") + std::string(title));
  line(kSaveBanner);
  line(rule);
  line("");
  const auto lastLine = std::min(lineCount, kLastLineSlot);
  for (uint16_t n = 1; n <= lastLine; ++n) line(std::string(kIndent) + FileLine(LineSlotText(n)));
  line("");
  line(rule);
  line("");
  return file;
}

void SaveArticle(std::string_view fileName, std::string_view author, std::string_view title, uint16_t lineCount) {
  const std::string bytes = SavedArticle(author, title, lineCount);
  platform::files::Handle handle = -1;
  platform::StopOnDosError(platform::files::Create(fileName, handle));
  uint32_t done = 0;
  platform::StopOnDosError(platform::files::Write(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), done));
  if (done != bytes.size()) platform::RunError(platform::dos_error::kDiskWrite);
  platform::StopOnDosError(platform::files::Close(handle));
}

}  // namespace reader
