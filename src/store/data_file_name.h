// The data file's name: hopper.dat, or hopper. and an extension of at most
// four characters, from the command line, the ' key or --init.
#pragma once

#include <cstddef>

#include "store/key_store.h"

namespace hs {

// True when the text can be a data file extension: at most four characters,
// no path separator, not "." or "..", and not beginning with "exe" or "com"
// in any case (those name programs).
bool extension_allowed(const char* extension);

// "hopper.dat" for no or an empty extension, else "hopper." and the
// extension with its letters A-Z in lower case. The extension is one that
// extension_allowed accepts.
void data_file_name_for(const char* extension, char* name, size_t name_cap);

// A name as the system has it, for what the user reads: the program holds
// names in code page 437, the drive's files are named in UTF-8 (at most
// three bytes a character).
constexpr size_t kHostFileNameCapacity = 3 * kDataFileNameCapacity;
void host_file_name(const char* name, char* out, size_t cap);

}  // namespace hs
