// Paths put together and taken apart in fixed buffers, with the root
// directory's one slash kept single: "/" and "name" make "/name".
#pragma once

#include <cstddef>

namespace hs {

// The path of name in directory into out. False (errno ENAMETOOLONG) when
// it does not fit in cap bytes.
bool join_path(char* out, size_t cap, const char* directory, const char* name);

// Splits path into its directory (no trailing slash but for "/") and its
// last name, which *name points to in path. False when it has no slash or
// is too long.
bool split_path(const char* path, char* directory, size_t cap, const char** name);

}  // namespace hs
