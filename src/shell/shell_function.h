// The shell function that lets the user's shell follow the program to the
// directory it was left in (--shell SHELL [--cmd NAME]). A program cannot
// change its parent's directory, so the function runs the program with
// --cd-file on a fresh private file and changes the shell's own directory to
// what the program wrote there.
#pragma once

#include <cstdio>

namespace hs {

enum class Shell { kBash, kZsh, kFish };

// The shells the function is written for, as they are named in messages.
inline constexpr const char* kKnownShells = "bash, zsh or fish";

// The shell of that name; false for any other.
bool find_shell(const char* name, Shell* shell);

// Whether name can name the function: the shell evaluates what is printed,
// so only letters, digits, '_' and '-' (not first, nor a digit first), and
// none of the shells' own words or the commands the function itself calls.
bool usable_function_name(const char* name);

// Writes the code that defines the function to out, and flushes it; false
// when it did not all get there (errno says why).
bool write_shell_function(Shell shell, const char* name, std::FILE* out);

// The name the function has unless --cmd gives another.
inline constexpr const char* kDefaultFunctionName = "hop";

}  // namespace hs
