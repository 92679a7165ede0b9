// Test support: a small file system of a test's own, to fill up for real:
// a tmpfs of a few kilobytes, mounted in a child process with a mount
// namespace of its own, so that nothing of it can outlast the test or be
// seen by anyone else. Mounting needs root; where the system refuses, the
// test is skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace hs::test {

// Runs body in a child process on a tmpfs of the given size, mounted on a
// new directory whose path body gets, and gives back the text body
// returns; nothing when no such file system could be mounted.
std::optional<std::string> on_small_tmpfs(
    size_t bytes, const std::function<std::string(const std::string&)>& body);

// Fills the file system that holds the directory, with one file there,
// until it takes no more.
void fill_up(const std::string& directory);

}  // namespace hs::test
