// The backend of the commands that run without the screen.
#include "platform/command_line_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace hs {
namespace {

// What the backend writes on standard error while f runs.
template <typename F>
std::string standard_error_of(F&& f) {
    FILE* file = std::tmpfile();
    if (!file) return "(no file)";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);
    f();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text(1 << 20, '\0');
    const ssize_t n = pread(fileno(file), text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::fclose(file);
    return text;
}

// A line goes out at once, in its visible form and whole, however long its
// visible form grows.
TEST(CommandLineBackend, AKeptLineGoesToStandardErrorAtOnceAndWhole) {
    CommandLineBackend backend;
    const std::string path(5000, '\x01');
    std::string shown;
    for (size_t i = 0; i < path.size(); ++i) shown += "\\x01";
    const std::string out = standard_error_of([&] {
        backend.note_for_exit(("kept in /" + path).c_str());
        backend.note_for_exit("the next");
    });
    EXPECT_EQ(out, "kept in /" + shown + "\nthe next\n");
}

}  // namespace
}  // namespace hs
