// Test support: parts of a test run in a forked child process, for what
// belongs to the whole process (its privileges, its signal handling, its
// environment) and must not reach the other tests. The child's answer comes
// back as text through a pipe; gtest assertions inside the body are not
// seen by the parent, so the body says what it found and the test checks
// that.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace hs::test {

struct ChildResult {
    std::string text;  // what the body returned, as far as it came through
    int status;        // how the child ended, as waitpid gives it
};

// Runs the body in a child process; nothing when no child could be made.
std::optional<ChildResult> run_in_child(const std::function<std::string()>& body);

// The same in a child whose address space has room for little more than
// it maps already: too little for a codeword's digest (yescrypt takes
// megabytes). "!no VmSize" when the limit could not be worked out.
std::optional<ChildResult> run_short_of_memory(const std::function<std::string()>& body);

// Runs the body in a child process without root's privileges (as nobody,
// user and group 65534, when the tests run as root) and gives back the text
// it returns; nothing when the child could not drop its privileges.
std::optional<std::string> unprivileged(const std::function<std::string()>& body);

}  // namespace hs::test
