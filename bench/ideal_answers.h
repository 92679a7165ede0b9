// The least a terminal must be sent for each answer, found from the
// program's own cell model: the program runs in-process on a scripted
// keyboard, the screen model is taken each time it waits for a key, and
// two models in a row are compared. What differs must be sent: one cursor
// move for each run of changed cells in a row (an unchanged gap is written
// over when that is shorter than a move), the UTF-8 glyphs of the changed
// cells, a colour change wherever the colour changes, and the cursor's
// visibility and position when they change.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// Runs the program's loop over the data file in drive_dir/hopper.dat with
// the keys (scripted-backend notation, e.g. "<PgUp>?;") and returns the
// ideal byte count of each frame: [0] the first frame drawn on a blank
// terminal, then one figure for each key the program answered with a wait
// for the next key. Empty when the program could not be run.
std::vector<size_t> ideal_answer_bytes(const std::string& drive_dir, const std::string& keys);

}  // namespace bench
