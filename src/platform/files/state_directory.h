// Where the program keeps what it holds besides the data files: the
// journals of rewrites in place and the keys left by an Esc. The XDG base
// directory rule decides the place: $XDG_STATE_HOME/hopscotter when that is
// an absolute path, else $HOME/.local/state/hopscotter.
#pragma once

#include <cstddef>

namespace hs {

// The state directory's path into out. False (errno ENOENT) when neither
// variable names an absolute directory, or ENAMETOOLONG.
bool state_directory(char* out, size_t cap);

// The same, and the directory is made (mode 0700, with the directories
// above it that are missing) when it is not there yet. False, errno saying
// why, when it cannot be made or what is there is no directory.
bool make_state_directory(char* out, size_t cap);

// Makes the directory at path (mode 0700) unless it is there. False, errno
// saying why, when it cannot be made or what is there is no directory.
bool make_private_directory(const char* path);

// Makes every directory on the way to the file at path (an absolute path)
// that is not there yet, each with mode 0700. False, errno saying why, when
// one cannot be made or a name on the way is no directory.
bool make_private_directories(const char* path);

}  // namespace hs
