#include "manifest.h"

#include <gtest/gtest.h>

#include "issue/layout.h"

namespace {

namespace fs = std::filesystem;

// A manifest that names the seven entries and every text.
std::string CompleteManifest(const std::string& extraLines = "") {
  std::string text;
  for (const issue::RequiredEntry& entry : issue::kRequiredEntries) text += "entry " + std::string(entry.name) + "\n";
  text += extraLines;
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const bool isAnsi = slot.entry->kind == issue::EntryKind::AnsiText;
    text +=
        std::string(isAnsi ? "ansi " : "text ") + std::string(slot.label) + " src/" + std::string(slot.label) + "\n";
  }
  return text;
}

bool HasProblem(const mkissue::ManifestParse& parse, const std::string& part) {
  for (const std::string& problem : parse.problems)
    if (problem.find(part) != std::string::npos) return true;
  return false;
}

TEST(ManifestTest, ResolvesSourcesAgainstTheManifestOrTheAssetsFolder) {
  const std::string text = "# comment\n\n" + CompleteManifest("entry extra.bin   other/x.bin\n");
  const mkissue::ManifestParse plain = mkissue::ParseManifest(text, "issue/demo.manifest", std::nullopt);
  ASSERT_TRUE(plain.problems.empty()) << plain.problems[0];
  const mkissue::Manifest& manifest = plain.manifest;
  ASSERT_EQ(manifest.entries.size(), 8u);
  EXPECT_EQ(manifest.entries[0].name, "zltlogo.gif");
  EXPECT_EQ(manifest.entries[0].source, fs::path("issue/zltlogo.gif"));
  EXPECT_EQ(manifest.entries[7].source, fs::path("issue/other/x.bin"));
  ASSERT_EQ(manifest.texts.size(), issue::TextSlots().size());
  EXPECT_EQ(manifest.texts[0].slot->label, "editorial");
  EXPECT_EQ(manifest.texts[0].source, fs::path("issue/src/editorial"));

  // Binary sources (entries and text-mode texts) come from the assets folder.
  const mkissue::ManifestParse assets = mkissue::ParseManifest(text, "issue/demo.manifest", fs::path("gen"));
  ASSERT_TRUE(assets.problems.empty());
  EXPECT_EQ(assets.manifest.entries[0].source, fs::path("gen/zltlogo.gif"));
  for (const mkissue::ManifestText& item : assets.manifest.texts) {
    const bool isAnsi = item.slot->entry->kind == issue::EntryKind::AnsiText;
    EXPECT_EQ(item.source.parent_path(), fs::path(isAnsi ? "gen/src" : "issue/src")) << item.slot->label;
  }
}

TEST(ManifestTest, RefusesBadItemsNamingTheLine) {
  const struct {
    const char* what;
    std::string text;
    std::string problem;
  } cases[] = {
      {"unknown item", CompleteManifest("picture x.gif\n"), "m.manifest:8: unknown item 'picture'"},
      {"name over 12", CompleteManifest("entry abcdefghi.jkl\n"),
       "m.manifest:8: name 'abcdefghi.jkl' is 13 characters long, at most 12"},
      {"a path as name", CompleteManifest("entry ../x.bin\n"),
       "m.manifest:8: name '../x.bin' must be a plain file name"},
      {"same name in another case", CompleteManifest("entry LOFT.S3M\n"),
       "m.manifest:8: name 'LOFT.S3M' is already the name on line 5"},
      {"text given twice", CompleteManifest("text 14 again.txt\n"), "text 14 is already given on line"},
      {"no such text", CompleteManifest("text 27 x.txt\n"), "m.manifest:8: '27' is no text of the catalogue"},
      {"article as ansi", CompleteManifest("ansi 14 x.txt\n"), "m.manifest:8: text 14 is an article: use 'text'"},
      {"too many fields", CompleteManifest("entry a.bin b c\n"), "m.manifest:8: expected: entry NAME [SOURCE]"},
      {"entries out of order", "entry face.gif\n" + CompleteManifest(),
       "m.manifest:1: entry 0 must be 'zltlogo.gif', not 'face.gif'"},
      {"texts missing", "entry zltlogo.gif\n", "m.manifest: no source for text 14 (c--.txt)"},
      {"entries missing", "entry zltlogo.gif\n", "m.manifest: entry 6 must be 'image.gif', it is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const mkissue::ManifestParse parse = mkissue::ParseManifest(c.text, "m.manifest", std::nullopt);
    EXPECT_TRUE(HasProblem(parse, c.problem)) << (parse.problems.empty() ? "no problem" : parse.problems[0]);
  }
}

}  // namespace
