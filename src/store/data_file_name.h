// The data file's name: hopper.dat, or hopper. and an extension of at most
// four characters, from the command line, the ' key or --init.
#pragma once

#include <cstddef>

namespace hs {

// True when the text can be a data file extension: at most four characters,
// no path separator, not "." or "..", and not beginning with "exe" or "com"
// in any case (those name programs).
bool extension_allowed(const char* extension);

// "hopper.dat" for no or an empty extension, else "hopper." and the
// extension with its letters A-Z in lower case. The extension is one that
// extension_allowed accepts.
void data_file_name_for(const char* extension, char* name, size_t name_cap);

}  // namespace hs
