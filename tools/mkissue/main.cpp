// mkissue: builds an issue data file from a manifest and inspects one.
//
// Exit status: 0 success, 1 a bad file (or problems found), 2 bad usage.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "codepage/code_page.h"
#include "issue/entry_name.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "issue_builder.h"
#include "issue_check.h"
#include "issue_export.h"
#include "issue_image.h"
#include "manifest.h"
#include "temporaries.h"
#include "text_source.h"

namespace {

namespace fs = std::filesystem;

// The first argument picks a row of the command table; the rest is sorted into positional values
// and options before that row's function runs. Each command function returns one of these
// statuses, which RunCommand and main hand back unchanged as the exit status. The commands that
// inspect load the image first and stop at 1 if that fails, while Build checks the output, reads
// and parses the manifest, lays out the image and writes it last, so that an earlier problem
// leaves the old file alone.
constexpr int kSuccess = 0;
constexpr int kBadFile = 1;
constexpr int kBadUsage = 2;

// Printed on stdout when help is asked for and on stderr when no command is given. The synopses
// here are repeated in the help texts of Commands(), so a change to a command's arguments has to
// be made in both.
constexpr const char* kOverview =
    "usage: mkissue COMMAND ...\n"
    "\n"
    "Builds and inspects the issue data file zelto#3.dat.\n"
    "\n"
    "  build MANIFEST [-o FILE] [--assets DIR] [--key N]   lay out an issue\n"
    "  list FILE                                           the directory\n"
    "  extract FILE INDEX|NAME [-o DIR]                    one embedded file\n"
    "  text FILE ENTRY [--raw]                             one text\n"
    "  check FILE                                          validate an issue\n"
    "  export FILE -o DIR                                  every piece, readable\n"
    "\n"
    "-o is also --output; a value may be joined: -oFILE, --output=FILE.\n"
    "'mkissue COMMAND --help' tells more, 'mkissue --version' the version.\n"
    "Exit status: 0 success, 1 a bad file or problems found, 2 bad usage.\n";

// One row of the command table. RunCommand reads the syntax from the row, so a command function
// gets only options that its row lists.
struct Command {
  const char* name;
  const char* help;
  // Called only once the number of positional values has been checked, so a command may use
  // positional[0] up to positionalCount - 1 without testing the size.
  int (*run)(const std::vector<std::string>& positional,
             const std::vector<std::pair<std::string, std::string>>& options);
  // An option with two names is listed as its short one: --output has become -o before this list
  // is searched, so an entry "--output" here would never match.
  std::vector<std::string> valueOptions;  // options that take a value
  // Options that stand alone. They reach the command paired with an empty value, and HasOption
  // finds them by name.
  std::vector<std::string> flagOptions;
  // The exact number wanted, not a minimum: one value too many is refused like one too few.
  size_t positionalCount;
};

// Returns the status as well as printing, so that a caller can report and leave in one statement.
// The message goes to stderr, which keeps stdout for a command's own output.
int UsageError(const std::string& message) {
  std::cerr << "mkissue: " << message << "\n(mkissue --help for usage)\n";
  return kBadUsage;
}

// The counterpart of UsageError for a command that was well formed but whose file or result was
// not; it leaves out the pointer to the help.
int FileError(const std::string& message) {
  std::cerr << "mkissue: " << message << "\n";
  return kBadFile;
}

// The last occurrence wins: after "-o a -o b" the value is b. The result is empty only when the
// option was not given at all, which is how callers know to use their default.
std::optional<std::string> OptionValue(const std::vector<std::pair<std::string, std::string>>& options,
                                       const std::string& name) {
  std::optional<std::string> value;
  for (const auto& [option, given] : options)
    if (option == name) value = given;
  return value;
}

bool HasOption(const std::vector<std::pair<std::string, std::string>>& options, const std::string& name) {
  return OptionValue(options, name).has_value();
}

// Digits only: an entry's index is never read as hex or octal.
std::optional<unsigned long> ParseDecimal(const std::string& text, unsigned long limit) {
  // Nine digits at most keep the conversion below from overflowing, even where unsigned long has
  // 32 bits: 999999999 still fits, so stoul cannot throw here.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // stoul works in base 10 by default, so "010" is 10 here, whereas ParseNumber makes it 8.
  const unsigned long value = std::stoul(text);
  if (value > limit) return std::nullopt;
  return value;
}

// Takes the C notations: "31", "0x1f" and "037" all give 31. Text that is no number, or one above
// the limit, gives nothing, and the caller words the error.
std::optional<unsigned long> ParseNumber(const std::string& text, unsigned long limit) {
  if (text.empty()) return std::nullopt;
  size_t used = 0;
  unsigned long value = 0;
  try {
    // Base 0 lets the prefix choose the base. stoul throws both when there is no number and when
    // the number is too large; the catch below turns either into an empty result.
    value = std::stoul(text, &used, 0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // stoul stops quietly at the first character it cannot use, so "12x" would pass as 12 if used
  // (2) were not compared with the length (3). It also accepts a sign and wraps a negative number
  // round, hence the test of the first character.
  if (used != text.size() || value > limit || text[0] == '-' || text[0] == '+') return std::nullopt;
  return value;
}

// Text for a terminal: control characters other than tab and the line
// ends (LF, CR LF) as "\xHH", so that a text cannot send the terminal a
// control sequence; --raw gives the bytes as they are.
std::string TerminalSafe(std::string_view text) { return codepage::EscapeControlBytes(text, true); }

// Prints the lines as they stand, without the "mkissue: " that UsageError and FileError put in
// front.
void PrintAll(std::ostream& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out << line << "\n";
}

// ------------------------------------------------------------------ build

int Build(const std::vector<std::string>& positional, const std::vector<std::pair<std::string, std::string>>& options) {
  const fs::path manifestPath = positional[0];
  const fs::path output = OptionValue(options, "-o").value_or(std::string(issue::kDataFileName));
  std::optional<fs::path> assets;
  // Left empty when the option is absent, so that ParseManifest can tell "no folder given" from a
  // folder; the manifest's own folder then serves.
  if (const auto dir = OptionValue(options, "--assets")) assets = *dir;
  uint8_t key = issue::kScrambleKey;
  if (const auto given = OptionValue(options, "--key")) {
    // The limit of 255 is what makes the cast to uint8_t below lose nothing.
    const auto value = ParseNumber(*given, 255);
    if (!value) return UsageError("--key takes a number from 0 to 255, not '" + *given + "'");
    key = static_cast<uint8_t>(*value);
  }

  std::string error;
  // A directory or a pipe at the output is refused before any work, and
  // before the comparison below would read it.
  if (const std::string problem = mkissue::OutputProblem(output); !problem.empty()) return FileError(problem);
  // Taken during the read itself, and handed to WriteFileSafely at the end so that the manifest
  // cannot be replaced by its own output, whatever path leads to it.
  mkissue::FileIdentity manifestIdentity;
  const std::optional<std::vector<uint8_t>> text =
      mkissue::ReadWholeFile(manifestPath, mkissue::kMaxManifestBytes, error, &manifestIdentity);
  if (!text) return FileError(error);
  // The view points into text, which therefore has to stay alive and unchanged while the manifest
  // is parsed.
  const mkissue::ManifestParse parse = mkissue::ParseManifest(
      std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), manifestPath, assets);
  // Stops before BuildIssue, which is thus never given a manifest that had problems.
  if (!parse.problems.empty()) {
    PrintAll(std::cerr, parse.problems);
    return kBadFile;
  }
  const mkissue::BuildResult result = mkissue::BuildIssue(parse.manifest, key);
  // Warnings are printed even when problems follow, and do not by themselves stop the write or
  // change the exit status.
  for (const std::string& warning : result.warnings) std::cerr << "warning: " << warning << "\n";
  if (!result.problems.empty()) {
    PrintAll(std::cerr, result.problems);
    std::cerr << "mkissue: " << output.string() << " not written\n";
    return kBadFile;
  }
  // An unchanged issue keeps its file and time, so builds that depend on it
  // do not run again.
  if (std::optional<std::vector<uint8_t>> existing = mkissue::ReadWholeFile(output, issue::kDataFileBytes, error);
      existing && *existing == result.image)
    return kSuccess;
  // Never over the manifest or a source.
  std::vector<mkissue::FileIdentity> read = result.sources;
  // Also reached when the old output is missing, unreadable or longer than a whole issue: the
  // comparison above then has nothing to compare, and its read error is dropped because the file
  // is about to be replaced anyway.
  read.push_back(manifestIdentity);
  if (!mkissue::WriteFileSafely(output, result.image, error, read)) return FileError(error);
  return kSuccess;
}

// -------------------------------------------------------------- inspecting

std::optional<mkissue::IssueImage> Load(const std::string& path) {
  std::string error;
  std::optional<mkissue::IssueImage> image = mkissue::LoadIssueImage(path, error);
  // The message is printed here and the returned status dropped, so callers return kBadFile
  // without a second message.
  if (!image) FileError(error);
  return image;
}

int List(const std::vector<std::string>& positional, const std::vector<std::pair<std::string, std::string>>&) {
  const std::optional<mkissue::IssueImage> image = Load(positional[0]);
  if (!image) return kBadFile;
  for (size_t n = 0; n < image->directory.size(); ++n) {
    const mkissue::DirectoryEntry& entry = image->directory[n];
    // The directory stores where an entry ends, not where it starts: with size 100 and end 350 the
    // offset shown is 250.
    const uint32_t offset = entry.end - entry.size;
    std::printf("%3zu  %-12s  %8u  %8u\n", n, issue::EscapedName(entry.name).c_str(), entry.size, offset);
  }
  return kSuccess;
}

int Extract(const std::vector<std::string>& positional,
            const std::vector<std::pair<std::string, std::string>>& options) {
  const std::optional<mkissue::IssueImage> image = Load(positional[0]);
  if (!image) return kBadFile;
  const std::string& wanted = positional[1];
  const auto& directory = image->directory;
  std::optional<size_t> index;
  // Digits up to 65535 are taken as an index, never as a name, so an entry whose name is such a
  // number is reached by its index. A larger number such as 70000 gives nothing here and is looked
  // up as a name.
  if (const auto number = ParseDecimal(wanted, 65535)) {
    if (*number >= directory.size())
      return UsageError("entry " + wanted + " does not exist: the directory has " + std::to_string(directory.size()));
    index = *number;
  } else {
    // The exact name first, then as DOS would find it, without regard to case.
    for (size_t n = 0; n < directory.size() && !index; ++n)
      if (directory[n].name == wanted) index = n;
    // Does nothing when the exact search has set index, since the loop condition tests it too.
    // Among names that differ only in case, the first in the directory is taken.
    for (size_t n = 0; n < directory.size() && !index; ++n)
      if (strcasecmp(directory[n].name.c_str(), wanted.c_str()) == 0) index = n;
    if (!index) return UsageError("no entry is named '" + wanted + "'");
  }
  const mkissue::DirectoryEntry& entry = directory[*index];
  // The name comes from the issue file and becomes part of the output path below, so it has to be
  // checked before the join: an absolute name, for one, would replace the folder instead of being
  // put under it.
  if (const std::string problem = mkissue::EntryNameProblem(entry.name); !problem.empty())
    return FileError("entry " + std::to_string(*index) + ": " + problem + ", not extracted");
  // The result is a view into the image's bytes, not a copy, so image has to live until the write
  // is done.
  const std::optional<std::span<const uint8_t>> bytes = mkissue::EntryBytes(*image, entry);
  if (!bytes)
    return FileError("entry " + std::to_string(*index) + " (" + issue::EscapedName(entry.name) +
                     ") lies outside the file");
  // The folder is made only after the entry's name and range have passed, so a refused entry
  // leaves no new directory behind.
  const fs::path folder = OptionValue(options, "-o").value_or(".");
  std::error_code code;
  fs::create_directories(folder, code);
  // The error code is tested, not the return value, because create_directories also returns false
  // when the folder already exists, which is no error.
  if (code) return FileError(folder.string() + ": cannot be made: " + code.message());
  const fs::path target = folder / entry.name;
  std::string error;
  // Passing the image's sources keeps an entry from being written over the issue it is read from.
  if (!mkissue::WriteFileSafely(target, *bytes, error, image->sources)) return FileError(error);
  std::cout << target.string() << "\n";
  return kSuccess;
}

int Text(const std::vector<std::string>& positional, const std::vector<std::pair<std::string, std::string>>& options) {
  const std::optional<mkissue::IssueImage> image = Load(positional[0]);
  if (!image) return kBadFile;
  // Keeps pointing into what TextSlots returns after the loop has ended, so that storage must
  // outlive the loop.
  const issue::TextSlot* slot = nullptr;
  for (const issue::TextSlot& candidate : issue::TextSlots())
    if (candidate.label == positional[1]) slot = &candidate;
  if (slot == nullptr)
    return UsageError("'" + positional[1] + "' is no text: editorial, scenenews or the number of a text entry");
  const issue::CatalogueEntry& entry = *slot->entry;
  // The key is not asked of the user but worked out from the stored text block as a whole, so an
  // issue built with another --key is read the same way.
  const uint8_t key = issue::ChooseScrambleKey(mkissue::StoredTextBlock(*image));
  const std::vector<uint8_t> plain = mkissue::PlainSlot(*image, entry, key);
  // A slot comes back short when the file ends inside it. This has to be ruled out first, because
  // the copy of shownCount bytes below does not check the length.
  if (plain.size() < entry.byteCount) return FileError(mkissue::SlotTitle(*slot) + ": cut off by the end of the file");

  if (HasOption(options, "--raw")) {
    // Written by length, so zero bytes in the slot go out like any others; neither the code page
    // nor control characters are changed.
    std::fwrite(plain.data(), 1, plain.size(), stdout);
  } else if (entry.kind == issue::EntryKind::AnsiText) {
    // Only the first shownCount bytes of a text-mode slot are printed; the rest of it is seen with
    // --raw.
    const std::string shown(plain.begin(), plain.begin() + entry.shownCount);
    std::cout << TerminalSafe(codepage::Cp866ToUtf8(shown));
  } else {
    // What can be read is printed before the lines are counted, so a damaged article is still
    // shown although the status is 1.
    std::cout << TerminalSafe(mkissue::SlotToSource(plain, entry.lineCount));
    // A whole article has lineCount lines and one more, the header line. With a lineCount of 40
    // and 38 lines found, the message says "only 38 of its 41 lines are there".
    const size_t lines = mkissue::SlotLines(plain, entry.lineCount).size();
    if (lines < size_t{entry.lineCount} + 1)
      return FileError(mkissue::SlotTitle(*slot) + ": only " + std::to_string(lines) + " of its " +
                       std::to_string(entry.lineCount + 1) + " lines are there");
  }
  return kSuccess;
}

int Check(const std::vector<std::string>& positional, const std::vector<std::pair<std::string, std::string>>&) {
  const std::optional<mkissue::IssueImage> image = Load(positional[0]);
  if (!image) return kBadFile;
  const mkissue::CheckReport report = mkissue::CheckIssue(*image);
  // All findings go to stdout, since they are what the command was asked for; only a failure to
  // load goes to stderr.
  for (const std::string& note : report.notes) std::cout << positional[0] << ": note: " << note << "\n";
  for (const std::string& warning : report.warnings) std::cout << positional[0] << ": warning: " << warning << "\n";
  for (const std::string& problem : report.problems) std::cout << positional[0] << ": " << problem << "\n";
  // Problems alone decide the status: an issue with notes or warnings still ends in "ok" and 0.
  if (!report.problems.empty()) {
    std::cout << positional[0] << ": " << report.problems.size() << " problem(s)\n";
    return kBadFile;
  }
  std::cout << positional[0] << ": ok\n";
  return kSuccess;
}

int Export(const std::vector<std::string>& positional,
           const std::vector<std::pair<std::string, std::string>>& options) {
  const std::optional<std::string> directory = OptionValue(options, "-o");
  // RunCommand counts positional values but knows no required options, so this one is tested here,
  // before the file is loaded.
  if (!directory) return UsageError("export: -o DIR says where the pieces go");
  const std::optional<mkissue::IssueImage> image = Load(positional[0]);
  if (!image) return kBadFile;
  const mkissue::ExportReport report = mkissue::ExportIssue(*image, *directory);
  for (const std::string& problem : report.problems) std::cerr << positional[0] << ": " << problem << "\n";
  // An export can fail part way with files already written, so the message tells whether anything
  // is there: with 12 files written it says "only 12 files exported".
  if (!report.problems.empty()) {
    if (report.written.empty()) return FileError(positional[0] + ": nothing exported");
    return FileError(positional[0] + ": only " + std::to_string(report.written.size()) +
                     " files exported, without index.html");
  }
  std::cout << report.written.size() << " files in " << *directory << "\n";
  return kSuccess;
}

// Built on the first call and kept for the rest of the run. Each row follows the field order of
// Command: name, help, function, options with a value, flags, number of positional values. An
// option missing from its row is refused before the function is called.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"build",
       "usage: mkissue build MANIFEST [-o FILE] [--assets DIR] [--key N]\n"
       "\n"
       "Lays out a complete issue data file (default zelto#3.dat) from MANIFEST:\n"
       "the header, the directory in the manifest's order, the embedded files and\n"
       "the text block with every text at its catalogue offset. Text sources are\n"
       "UTF-8, written in code page 866; ansi sources are raw bytes.\n"
       "\n"
       "  -o FILE       the file to write (also --output=FILE, -oFILE)\n"
       "  --assets DIR  look for the entry and ansi sources in DIR instead of\n"
       "                the manifest's folder\n"
       "  --key N       scramble the texts with key N (0..255) instead of the\n"
       "                usual one; the reader finds the key by itself, and a\n"
       "                key it would not find from these texts is refused\n"
       "\n"
       "Nothing is written when a source is missing, does not fit or breaks the\n"
       "text format; every problem is told with its file and line.\n",
       Build,
       {"-o", "--assets", "--key"},
       {},
       1},
      {"list",
       "usage: mkissue list FILE\n"
       "\n"
       "Prints the directory of an issue data file, one entry a line: index,\n"
       "name, size and offset in bytes.\n",
       List,
       {},
       {},
       1},
      {"extract",
       "usage: mkissue extract FILE INDEX|NAME [-o DIR]\n"
       "\n"
       "Writes one embedded file, chosen by its directory index (decimal) or its\n"
       "name, under its own name into DIR (default the current directory; made\n"
       "if need be). Nothing is written over a directory, a link, a pipe or the\n"
       "issue itself.\n",
       Extract,
       {"-o"},
       {},
       2},
      {"text",
       "usage: mkissue text FILE ENTRY [--raw]\n"
       "\n"
       "Prints one text unscrambled. ENTRY is a catalogue number (1..31, of an\n"
       "article or a text-mode text), 'editorial' or 'scenenews'. Articles come\n"
       "out in their source form, UTF-8 with the header line first; text-mode\n"
       "texts as the bytes shown, in UTF-8. Control characters other than tab\n"
       "and the line ends come out as \\xHH.\n"
       "\n"
       "  --raw  the whole slot as stored, in code page 866, unscrambled\n",
       Text,
       {},
       {"--raw"},
       2},
      {"check",
       "usage: mkissue check FILE\n"
       "\n"
       "Validates an issue data file against the catalogue: the directory's\n"
       "entries, names, sizes and offsets, the pictures' GIF layout, the music\n"
       "modules, and that every text holds its lines, each ended by a carriage\n"
       "return and no wider than the viewer. Prints what is wrong; exit status 1\n"
       "if anything is.\n",
       Check,
       {},
       {},
       1},
      {"export",
       "usage: mkissue export FILE -o DIR\n"
       "\n"
       "Writes the whole issue into DIR as files to read without the reader,\n"
       "after checking it as 'check' does:\n"
       "  every article as UTF-8 text under its save name, as the reader's S key\n"
       "  saves it (title, author, the lines without their colour codes);\n"
       "  the two text-mode screens as grpinfo1/grpinfo2 .ans (the bytes shown),\n"
       "  .txt (the rendered characters in UTF-8) and .png (the reader's terminal\n"
       "  and font, every row);\n"
       "  the pictures as their GIF and as PNG in the colours the reader shows;\n"
       "  the two music modules as .s3m;\n"
       "  index.html, listing everything in the main menu's order.\n"
       "Files of the same names in DIR are replaced.\n",
       Export,
       {"-o"},
       {},
       1},
  };
  return commands;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// --output is the long name of -o.
std::string OptionName(const std::string& given) { return given == "--output" ? "-o" : given; }

// Goes through the arguments from left to right and returns at the first error or request for
// help, so whichever comes first decides the outcome.
int RunCommand(const Command& command, const std::vector<std::string>& arguments) {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument are too short to be options and count as positional values.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      positional.push_back(argument);
      continue;
    }
    // Everything after the first "--" is positional, which is how a file whose name begins with a
    // dash can be given.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Help is answered before the positional values are counted, so "mkissue extract --help" works
    // without a file.
    if (argument == "--help" || argument == "-h") {
      std::cout << command.help;
      return kSuccess;
    }
    // A value joined to its option: --name=VALUE, or -oVALUE.
    const size_t equals = argument.find('=');
    // Splits at the first equals sign only: "--output=a=b" becomes -o with the value "a=b". Flags
    // are not looked up here, so "--raw=1" is an unknown option.
    if (argument.starts_with("--") && equals != std::string::npos) {
      const std::string name = OptionName(argument.substr(0, equals));
      if (!Contains(command.valueOptions, name))
        return UsageError(std::string(command.name) + ": unknown option " + argument.substr(0, equals));
      options.emplace_back(name, argument.substr(equals + 1));
      continue;
    }
    // The first two characters are the option and the rest its value: "-oout.dat" gives -o and
    // "out.dat". A bare "-o" has length 2 and goes on to the next test.
    if (argument[1] != '-' && argument.size() > 2 && Contains(command.valueOptions, argument.substr(0, 2))) {
      options.emplace_back(argument.substr(0, 2), argument.substr(2));
      continue;
    }
    if (Contains(command.valueOptions, OptionName(argument))) {
      if (i + 1 >= arguments.size()) return UsageError(argument + " needs a value");
      // Takes the next argument whatever it looks like and steps over it, so in "-o --help" the
      // value is "--help" and no help is shown.
      options.emplace_back(OptionName(argument), arguments[++i]);
    } else if (Contains(command.flagOptions, argument)) {
      options.emplace_back(argument, "");
    } else if (argument.size() > 1 && argument[0] == '-') {
      return UsageError(std::string(command.name) + ": unknown option " + argument);
    } else {
      positional.push_back(argument);
    }
  }
  // The same help as for --help, but on stderr and with status 2, because here it stands for an
  // error.
  if (positional.size() != command.positionalCount) {
    std::cerr << command.help;
    return kBadUsage;
  }
  return command.run(positional, options);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so that it is in place before any command can create a temporary file.
  mkissue::RemoveTemporariesOnSignals();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    std::cerr << kOverview;
    return kBadUsage;
  }
  // Looked for only in first place; after a command name, --help is RunCommand's and shows that
  // command's own text.
  if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
    std::cout << kOverview;
    return kSuccess;
  }
  if (arguments[0] == "--version") {
    std::cout << "mkissue " << ZELTO_VERSION << "\n";
    return kSuccess;
  }
  // The name has to match in full, with no abbreviations. The command's name is dropped, so
  // RunCommand sees only what follows it.
  for (const Command& command : Commands())
    if (arguments[0] == command.name) return RunCommand(command, {arguments.begin() + 1, arguments.end()});
  return UsageError("unknown command '" + arguments[0] + "'");
}
