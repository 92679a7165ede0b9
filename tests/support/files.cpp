#include "support/files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hs::test {

namespace {

// The state directory of every program the tests run, in process or as a
// child ($XDG_STATE_HOME, which children inherit): a temporary one of the
// test run's own, so that no test touches the state of whoever runs them.
// It goes when the test process ends; a forked child that ends leaves it.
class TestStateHome {
  public:
    TestStateHome() {
        char pattern[] = "/tmp/hs-state-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        setenv("XDG_STATE_HOME", path_.c_str(), 1);
    }
    ~TestStateHome() {
        if (getpid() != owner_) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    pid_t owner_ = getpid();
};

TestStateHome state_home;

}  // namespace

std::string test_state_directory() {
    const std::string path = state_home.path() + "/hopscotter";
    mkdir(path.c_str(), 0700);  // for a test to look into before the program has made it
    return path;
}

std::vector<std::string> safety_copies() {
    const std::string state = test_state_directory();
    std::vector<std::string> copies;
    for (const std::string& name : file_names(state))
        if (name.rfind("rewrite-", 0) == 0) copies.push_back(state + "/" + name);
    return copies;
}

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/hs-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner permissions are put back first, or remove_all could not empty a directory a test had
    // locked. Errors go to ec, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> file_names(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(directory))
        names.push_back(e.path().filename());
    // directory_iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace hs::test
