// Test support: host paths as the kernel resolves them, for comparing where
// the program's process or its commands are with where a test expects them
// (temporary directories may sit behind symbolic links, /tmp among them).
#pragma once

#include <string>

namespace hs::test {

// The path with every link and dot resolved; for a path that cannot be
// resolved, a text that says so and can match no real path.
std::string real_path(const std::string& path);

// The test process's current directory, resolved the same way.
std::string process_directory();

}  // namespace hs::test
