// Test support: the program's command line read from words, as the shell
// hands them over after the program's name.
#pragma once

#include <vector>

#include "shell/command_line.h"

namespace hs::test {

// parse_command_line over "hopscotter" and the words.
CommandLine command_line_of(std::vector<const char*> words);

}  // namespace hs::test
