// The starter data file that --init writes: the demo keys, or no keys.
#pragma once

#include <cstddef>

namespace hs {

// The demo data file's bytes, built into the program.
extern const unsigned char kDemoDataFile[];
extern const size_t kDemoDataFile_size;

}  // namespace hs
