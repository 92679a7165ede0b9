// Test support: a run's context with drive C on a directory, outside the
// main loop: one copy of the program, whose saves and loads a test calls
// itself. Two of them on one directory are two copies on one data file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/scripted_backend.h"
#include "store/context.h"
#include "support/files.h"

namespace hs::test {

struct Copy {
    std::string root;
    std::unique_ptr<ScriptedBackend> backend = std::make_unique<ScriptedBackend>();
    std::unique_ptr<Platform> platform = std::make_unique<Platform>(*backend);
    std::unique_ptr<Context> ctx = std::make_unique<Context>(*platform);
    std::string start_dir;

    explicit Copy(const std::string& directory);
    ~Copy();

    std::string path() const { return root + "/hopper.dat"; }
    // Runs a save; the status it ended with, or -1 when it returned.
    int save();
    // Loads the data file as it is; the status the load ended with, or -1
    // when it returned.
    int load();
    void change_key_a(const char* description);
    std::string notes() const { return backend->exit_notes(); }
    std::vector<std::string> files() const { return file_names(root); }
};

struct OwnDirectory {
    TempDir dir;
};

// A copy on a temporary drive C of its own.
struct Drive : OwnDirectory, Copy {
    Drive() : Copy(dir.path()) {}
};

}  // namespace hs::test
