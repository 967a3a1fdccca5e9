// Turns a parsed composition into a module: renders every instrument to a
// sample and lays the tracks of every pattern onto its channels.
#pragma once

#include <cstdint>
#include <vector>

#include "s3m.h"
#include "song.h"

namespace music {

// Throws SongError for faults that show only now (a transposed note out of
// range, a sample the format cannot hold).
S3mModule ComposeModule(const Song& song);

// The module file of a composition file: LoadSong, ComposeModule, WriteS3m.
std::vector<uint8_t> BuildModuleFile(const std::string& songPath);

}  // namespace music
