// zelto-s3m: builds a Scream Tracker 3 module from a .song composition.
//   zelto-s3m INPUT.song OUTPUT.s3m
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

#include "compose.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zelto-s3m INPUT.song OUTPUT.s3m\n";
    return 2;
  }
  try {
    const std::vector<uint8_t> bytes = music::BuildModuleFile(argv[1]);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      out.close();
      std::remove(argv[2]);
      std::cerr << argv[2] << ": cannot write the module\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
