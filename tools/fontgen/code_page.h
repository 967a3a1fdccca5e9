// The character set of the program's 8x16 fonts: which Unicode character
// each of the 256 codes shows.
#pragma once

#include <array>
#include <vector>

namespace fontgen {

// ASCII at 20h..7Eh, the reader's code page 866 at 80h..FFh (Cyrillic
// letters, shading and box drawing, and code page 437's mathematical symbols
// at F0h..FFh), the PC pictograms of code page 437 at 01h..1Fh and the house
// at 7Fh. Code 0 is the empty glyph (0 here).
const std::array<char32_t, 256>& PcCharacterSet();

// Other characters a font may use for the same shape, tried in order when it
// lacks the character itself (some fonts file the PC's pointing triangles
// under the geometric shapes).
std::vector<char32_t> StandInsFor(char32_t character);

}  // namespace fontgen
