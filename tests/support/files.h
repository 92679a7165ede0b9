// Test support: temporary directories and whole files read and written in
// one call.
#pragma once

#include <string>
#include <vector>

namespace hs::test {

// A temporary directory, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// The program's state directory in every test: $XDG_STATE_HOME/hopscotter,
// where $XDG_STATE_HOME is a temporary directory that the tests' support
// sets at start for the whole test run (and for the programs it starts).
// It is made if it is not there yet.
std::string test_state_directory();

// The safety copies of rewrites in place in that directory (their paths),
// which a rewrite that is done leaves none of.
std::vector<std::string> safety_copies();

// The names of the entries of a directory, sorted.
std::vector<std::string> file_names(const std::string& directory);

}  // namespace hs::test
