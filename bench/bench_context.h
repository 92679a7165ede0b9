// A program context on the scripted backend with drive C mapped onto a
// host directory, for running the program's own code in-process.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/scripted_backend.h"
#include "store/context.h"

namespace bench {

struct BenchContext {
    std::unique_ptr<hs::ScriptedBackend> backend = std::make_unique<hs::ScriptedBackend>();
    std::unique_ptr<hs::Platform> platform = std::make_unique<hs::Platform>(*backend);
    std::unique_ptr<hs::Context> ctx = std::make_unique<hs::Context>(*platform);

    // Maps drive C onto dir, makes it current and names the data file.
    bool open(const std::string& dir, const char* data_file_name = "hopper.dat");
};

}  // namespace bench
