/*
 * Turns an strace log into counts of writes, one entry per answer. Each line is parsed into a
 * Call; a terminal read or a wait4 with a positive result opens a new entry, and a write that
 * succeeded is added to the latest one. Lines that do not parse and calls that failed change
 * nothing.
 */
#include "support/strace_log.h"

#include <cstdlib>
#include <sstream>

namespace hs::test {

namespace {

struct Call {
    std::string name;  // read, write, wait4
    std::string path;  // the descriptor's file, as -y shows it
    long result = -1;
};

// "write(1</dev/pts/3>, "..."..., 12)    = 12": the call's name, its first
// argument's path and the result after the last " = ". False for the lines
// that are no finished call (signals, the exit, a call cut short).
bool parse_call(const std::string& line, Call& call) {
    const size_t paren = line.find('(');
    // The data shown in a call may itself hold " = ", so the last one is taken as the mark before
    // the result.
    const size_t equals = line.rfind(" = ");
    if (paren == std::string::npos || equals == std::string::npos || equals < paren) return false;
    call.name = line.substr(0, paren);
    const size_t open = line.find('<', paren);
    const size_t comma = line.find(',', paren);
    // A '<' after the first comma belongs to a later argument, so path then stays empty. With no
    // comma, npos is the largest value and the test still holds.
    if (open != std::string::npos && open < comma) {
        const size_t close = line.find('>', open);
        call.path = line.substr(open + 1, close == std::string::npos ? 0 : close - open - 1);
    }
    const char* result = line.c_str() + equals + 3;
    char* end = nullptr;
    // "-1 EAGAIN (...)" gives -1, as strtol stops at the blank; "?" has no digits, leaves end at
    // result and makes the line count as unfinished.
    call.result = std::strtol(result, &end, 10);
    return end != result;
}

bool is_terminal(const std::string& path) {
    return path.rfind("/dev/pts/", 0) == 0 || path.rfind("/dev/tty", 0) == 0;
}

}  // namespace

std::vector<AnswerWrites> writes_per_answer(const std::string& log) {
    // One kProgram entry is there from the start, so back() is valid before the first key.
    std::vector<AnswerWrites> answers(1);
    std::istringstream lines(log);
    std::string line;
    Call call;
    while (std::getline(lines, line)) {
        call = {};
        if (!parse_call(line, call)) continue;
        if (call.name == "read" && is_terminal(call.path) && call.result > 0) {
            answers.push_back({.start = AnswerWrites::Start::kKey});
        } else if (call.name == "wait4" && call.result > 0) {
            answers.push_back({.start = AnswerWrites::Start::kChildEnded});
        } else if (call.name == "write" && call.result >= 0) {
            AnswerWrites& a = answers.back();
            if (is_terminal(call.path)) {
                ++a.terminal_writes;
                a.terminal_bytes += static_cast<size_t>(call.result);
            } else {
                ++a.other_writes;
            }
        }
    }
    return answers;
}

std::vector<std::string> traced(const std::string& strace, const std::string& log_path,
                                const std::vector<std::string>& argv) {
    // The "--" ends strace's own options, so dashes in argv are left to the program.
    std::vector<std::string> line = {strace, "-y",     "-e", "trace=read,write,wait4",
                                     "-o",   log_path, "--"};
    line.insert(line.end(), argv.begin(), argv.end());
    return line;
}

}  // namespace hs::test
