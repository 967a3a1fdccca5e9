// PNG previews of the pictures as the reader shows them.
#pragma once

#include <string>

namespace art {

// Writes logo, menu (labels, a lit label, lit buttons, text, pointer),
// article page, label font sheet and gallery previews into `directory`.
// `fontPath` is an 8x16 console font for the article text. Returns an
// error message, empty on success.
std::string WritePreviews(const std::string& directory, const std::string& fontPath);

}  // namespace art
