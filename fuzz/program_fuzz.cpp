// The whole program on arbitrary keystrokes, through the scripted backend
// with commands recorded instead of run, on temporary drives C and D. Each
// input byte is a keystroke; a 0 byte takes the next byte as a scan code.
// After every key read the information window must be current and empty,
// the pages and pane in range; whenever the program ends with status 0
// after a save, the data file must be whole.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/scripted_backend.h"
#include "shell/program.h"
#include "store/data_file_format.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "program: %s\n", what);
    std::abort();
}

std::string drive_c, drive_d, start_dir;

const char* kStartFile = "0\t\r\nDIR ONE\r\n";

void prepare_drives() {
    if (drive_c.empty()) {
        char c[] = "/tmp/hs-fuzz-c-XXXXXX", d[] = "/tmp/hs-fuzz-d-XXXXXX",
             state[] = "/tmp/hs-fuzz-state-XXXXXX";
        drive_c = mkdtemp(c);
        drive_d = mkdtemp(d);
        start_dir = std::filesystem::current_path();
        setenv("TMPDIR", drive_c.c_str(), 1);  // rescue copies stay where they are cleaned up
        // The keys an Esc keeps, and the safety copies of rewrites, never in
        // the home of whoever fuzzes.
        setenv("XDG_STATE_HOME", mkdtemp(state), 1);
    }
    for (const auto* dir : {&drive_c, &drive_d})
        for (const auto& e : std::filesystem::directory_iterator(*dir))
            std::filesystem::remove_all(e.path());
    std::filesystem::create_directories(drive_c + "/sub/deeper");
    std::filesystem::create_directories(drive_d + "/other");
    // Directory keys and operation keys with parameters on page 0, and a
    // second data file to switch to.
    std::string file = "0\t\r\n";
    for (int i = 0; i < 450; ++i)
        file += (i == 0 ? "LIST" : i == 36 ? "SUB" : "") + std::string("\r\n");
    for (int i = 0; i < 450; ++i) {
        const char* contents = i == 0    ? "echo $ $"
                               : i == 1  ? "a$b$c$d$e$f$"
                               : i == 36 ? "\\sub\\deeper"
                               : i == 37 ? "D:\\other"
                               : i == 38 ? "..\\..\\.."
                                         : "";
        file += contents + std::string("\r\n");
    }
    file += "7\t0\t0\t7";
    std::ofstream(drive_c + "/hopper.dat", std::ios::binary) << file;
    std::ofstream(drive_c + "/hopper.bak", std::ios::binary) << kStartFile;
}

void after_key(hs::Context& ctx) {
    const hs::Console& con = ctx.console;
    if (con.window_top() != 1 || con.window_left() != 3 || con.window_bottom() != 1 ||
        con.window_right() != 73)
        fail("information window not current after a key");
    for (int c = 3; c <= 73; ++c)
        if (con.cell(1, c).ch != ' ') fail("information window not empty after a key");
    if (con.cursor_row() != 1 || con.cursor_col() != 3)
        fail("text position not at row 1, column 3");
    const hs::InterfaceState& s = ctx.state;
    if (s.directory_page < 0 || s.directory_page > 9 || s.operation_page < 0 ||
        s.operation_page > 9)
        fail("page out of range");
    if (s.active_pane != hs::kDirectoryPane && s.active_pane != hs::kOperationPane)
        fail("pane out of range");
    if (s.auto_mode && (s.auto_option_key < 0 || s.auto_option_key > 35))
        fail("auto option key out of range");
}

void check_written_file() {
    std::ifstream in(drive_c + "/hopper.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t lines = 1;
    for (char c : bytes) lines += c == '\n';
    if (lines != 902) fail("saved data file does not have 902 lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_drives();
    static hs::ScriptedBackend backend;
    static hs::Platform platform(backend);
    static hs::Context* ctx = nullptr;
    delete ctx;
    ctx = new hs::Context(platform);
    backend.clear_keys();
    platform.drives().unmap_all();
    platform.drives().map_drive('C', drive_c.c_str());
    platform.drives().map_drive('D', drive_d.c_str());
    platform.drives().choose_start_drive(drive_c.c_str());
    for (size_t i = 0; i < size && i < 400; ++i) {
        if (data[i] == 0 && i + 1 < size) {
            backend.push_key(hs::Keystroke{0, data[i + 1]});
            ++i;
        } else {
            backend.push_key(hs::Keystroke{data[i], 0});
        }
    }
    ctx->key_observer = after_key;
    try {
        hs::run_program(*ctx);
    } catch (const hs::ProgramEnded& e) {
        if (e.status == 0) check_written_file();
    } catch (const hs::KeysExhausted&) {
    }
    if (chdir(start_dir.c_str()) != 0) fail("cannot return to the start directory");
    return 0;
}
