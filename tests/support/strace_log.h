// Test and benchmark support: the writes a program made, read from a log of
// `strace -y -e trace=read,write,wait4` (one process, no -f), and counted
// per answer. An answer starts at each read of the terminal that brought
// bytes (a key) and at each end of a child (a command's return); the writes
// before the first read are the first frame's. A write counts for the
// terminal when its descriptor is a terminal device; any other write (a
// file, a pipe) counts apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hs::test {

struct AnswerWrites {
    enum class Start { kProgram, kKey, kChildEnded };
    Start start = Start::kProgram;
    int terminal_writes = 0;
    size_t terminal_bytes = 0;
    int other_writes = 0;
};

// The answers of the log in order, the first frame's first.
std::vector<AnswerWrites> writes_per_answer(const std::string& log);

// The command line that runs argv under strace, writing the log to log_path.
std::vector<std::string> traced(const std::string& strace, const std::string& log_path,
                                const std::vector<std::string>& argv);

}  // namespace hs::test
