// Writes the module of the meter test from dumps: at speed 3 and the
// slowest tempo (32, a tick of 78 ms, longer than a retrace), a note at
// volume 40 on a one-shot sample that ends within its third tick, the
// volume column 10 at row 6 (tick 18), and a jump back to row 0 after row 7.
#include <fstream>
#include <iostream>

#include "s3m.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ended_note_module FILE.s3m\n";
    return 2;
  }
  music::S3mModule m;
  m.title = "ENDED NOTE";
  m.initialSpeed = 3;
  m.initialTempo = 32;
  m.channels = 1;
  music::S3mSample s;
  s.name = "tone";
  s.dosName = "TONE.SMP";
  for (int i = 0; i < 2000; ++i) s.pcm.push_back(static_cast<int16_t>(i % 20 < 10 ? 100 : -100));
  m.samples.push_back(s);
  music::S3mPattern p{};
  p.rows[0][0].note = 0x40;  // C-4
  p.rows[0][0].instrument = 1;
  p.rows[0][0].volume = 40;
  p.rows[6][0].volume = 10;
  p.rows[7][0].command = music::EffectCommand('B');
  m.patterns.push_back(p);
  m.orders = {0};
  const std::vector<uint8_t> bytes = music::WriteS3m(m);
  std::ofstream(argv[1], std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return 0;
}
