/*
 * Calls a save or a load directly on one context and turns the ProgramEnded it may throw into a
 * plain status, with a key queued beforehand.
 */
#include "support/copy_of_program.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "store/data_file.h"

namespace hs::test {

Copy::Copy(const std::string& directory)
    : root(directory), start_dir(std::filesystem::current_path()) {
    ctx->drives.map_drive('C', root.c_str());
    ctx->drives.choose_start_drive(root.c_str());
    std::strcpy(ctx->state.data_file_name, "hopper.dat");
}

Copy::~Copy() {
    std::error_code ignored;  // a child without the right to go back ends anyway
    std::filesystem::current_path(start_dir, ignored);
}

int Copy::save() {
    backend->push_keys("x");  // the key the failure message waits for
    try {
        save_data_file(*ctx);
    } catch (const ProgramEnded& e) {
        return e.status;
    }
    return -1;
}

int Copy::load() {
    backend->push_keys("x");
    try {
        load_data_file(*ctx);
    } catch (const ProgramEnded& e) {
        return e.status;
    }
    return -1;
}

void Copy::change_key_a(const char* description) {
    // The size leaves room for kDescriptionMax characters, the line end and the terminating null;
    // a longer description is cut there and loses its line end.
    std::snprintf(ctx->store.pages[0][0].description, kDescriptionMax + 2, "%s\n", description);
}

}  // namespace hs::test
