// Feeds arbitrary bytes to the game file reader: every input must end in a result or a
// stream error, never a crash, a hang or an allocation far beyond its size.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "resources/Game_File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bk::CStream file(data, size);
  bk::GameFile game;
  try {
    bk::ReadGameFile(file, game);
  } catch (const bk::StreamError&) {
  }
  return 0;
}
