// The layout of the issue data file "zelto#3.dat", shared by the reader and
// by mkissue, which builds and inspects such files.
//
//   0        30 bytes   header (ours; the reader never looks at it)
//   30+20n   20 bytes   directory entry n: name (12, blank padded), size, end
//   ...                 the embedded files, found only through their entries
//   1168334  161308     the scrambled text block, to the end of the file
//
// Every number in the file is unsigned little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace issue {

inline constexpr std::string_view kDataFileName = "zelto#3.dat";

inline constexpr uint32_t kHeaderBytes = 30;
inline constexpr uint32_t kDirectoryEntryBytes = 20;
inline constexpr uint32_t kEntryNameBytes = 12;
inline constexpr uint32_t kEntrySizeField = 12;  // offsets inside an entry
inline constexpr uint32_t kEntryEndField = 16;

inline constexpr uint32_t kTextBlockBase = 1168334;
inline constexpr uint32_t kTextBlockBytes = 161308;
inline constexpr uint32_t kDataFileBytes = kTextBlockBase + kTextBlockBytes;

// How many bytes of the text block a data file of `fileSize` bytes holds.
inline constexpr uint32_t TextBlockBytesIn(uint32_t fileSize) {
  if (fileSize <= kTextBlockBase) return 0;
  return fileSize - kTextBlockBase < kTextBlockBytes ? fileSize - kTextBlockBase : kTextBlockBytes;
}

// Extraction copies through one heap buffer of this size.
inline constexpr uint32_t kCopyBufferBytes = 65500;

inline constexpr uint32_t DirectoryEntryOffset(uint32_t index) { return kHeaderBytes + kDirectoryEntryBytes * index; }

// The header that mkissue writes: a signature that also stops DOS "type"
// (Ctrl-Z), the format version and the number of directory entries.
inline constexpr std::string_view kHeaderSignature = "ZELTO#3 ISSUE DATA FILE\x1a";
inline constexpr uint32_t kHeaderVersionField = 24;     // 16-bit
inline constexpr uint32_t kHeaderEntryCountField = 26;  // 16-bit
inline constexpr uint16_t kFormatVersion = 1;
static_assert(kHeaderSignature.size() == kHeaderVersionField);
static_assert(kHeaderEntryCountField + 2 <= kHeaderBytes);

// The directory entries the reader opens by index. Each user extracts the
// file and then opens and deletes it under this fixed name, so the names in
// the directory must be exactly these.
enum class EmbeddedKind : uint8_t { Picture, Module };
struct RequiredEntry {
  std::string_view name;
  EmbeddedKind kind;
};
inline constexpr std::array<RequiredEntry, 7> kRequiredEntries = {{
    {"zltlogo.gif", EmbeddedKind::Picture},  // 0: logo, shown at start-up
    {"face.gif", EmbeddedKind::Picture},     // 1: main-menu picture
    {"deepsp.gif", EmbeddedKind::Picture},   // 2: gallery
    {"twintow.gif", EmbeddedKind::Picture},  // 3: gallery
    {"loft.s3m", EmbeddedKind::Module},      // 4: first music track
    {"happy.s3m", EmbeddedKind::Module},     // 5: second music track
    {"image.gif", EmbeddedKind::Picture},    // 6: gallery
}};
inline constexpr uint8_t kLogoPictureEntry = 0;
inline constexpr uint8_t kMenuPictureEntry = 1;
inline constexpr uint8_t kFirstModuleEntry = 4;
inline constexpr uint8_t kSecondModuleEntry = 5;

}  // namespace issue
