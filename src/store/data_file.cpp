#include "store/data_file.h"

#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>

#include "platform/file_layer.h"
#include "store/codeword.h"
#include "store/data_file_format.h"

namespace hs {

namespace {

FileLayer& files_of(Context& ctx) {
    return ctx.files ? *ctx.files : system_file_layer();
}

class FileSource : public ByteSource {
  public:
    FileSource(FileLayer& files, int fd) : files_(files), fd_(fd) {}
    ssize_t read_some(char* buffer, size_t size) override { return files_.read(fd_, buffer, size); }

  private:
    FileLayer& files_;
    int fd_;
};

void show_progress(Context& ctx, const char* text) {
    ctx.console.select_window(13, 21, 13, 61);
    ctx.console.write_text(text);
}

// The host path of the data file in use. A data file that is a symbolic
// link is written at the link's target, so the link stays a link.
bool data_file_path(Context& ctx, char* out, size_t cap, bool follow_link) {
    if (!ctx.drives.host_root_file(ctx.state.data_file_name, out, cap)) return false;
    if (follow_link) {
        char target[PATH_MAX];
        if (::realpath(out, target) && std::strlen(target) < cap) std::strcpy(out, target);
    }
    return true;
}

void announce_write(void* data) {
    show_progress(*static_cast<Context*>(data), "PLEASE BE PATIENT: writing the data file");
}

}  // namespace

void plain_screen_in_root(Context& ctx) {
    ctx.drives.change_directory("\\");
    ctx.console.select_background_color(0);
    ctx.console.select_text_color(7);
    ctx.console.select_window(1, 1, kScreenRows, kScreenCols);
    ctx.console.clear_window();
}

void remember_saved_image(Context& ctx) {
    ctx.saved.length =
        format_data_file(ctx.store, ctx.state, ctx.saved.bytes, sizeof ctx.saved.bytes);
    ctx.saved.valid = true;
}

bool has_unsaved_changes(Context& ctx) {
    if (!ctx.saved.valid) return false;
    const size_t n = format_data_file(ctx.store, ctx.state, ctx.image, sizeof ctx.image);
    return n != ctx.saved.length || std::memcmp(ctx.image, ctx.saved.bytes, n) != 0;
}

void load_data_file(Context& ctx) {
    FileLayer& files = files_of(ctx);
    char path[PATH_MAX];
    const int fd = data_file_path(ctx, path, sizeof path, false) ? files.open_read(path) : -1;
    if (fd < 0) {
        if (!ctx.saved.valid) {
            // The first run on a drive: say where the file was looked for.
            char line[PATH_MAX + 160];
            const char* name = ctx.state.data_file_name;
            const bool plain = std::strcmp(name, "hopper.dat") == 0;
            std::snprintf(
                line, sizeof line,
                "hopscotter: cannot open data file %s; 'hopscotter --init%s%s' creates one", path,
                plain ? "" : " ", plain ? "" : name + 7);
            ctx.platform.backend().note_for_exit(line);
        }
        data_file_failure(ctx, "the data file could not be read");
    }
    show_progress(ctx, "PLEASE BE PATIENT: reading the data file");
    FileSource source(files, fd);
    parse_data_file(source, ctx.store, ctx.state);
    files.close(fd);
    remember_saved_image(ctx);
}

void save_data_file(Context& ctx) {
    FileLayer& files = files_of(ctx);
    char path[PATH_MAX];
    constexpr const char* why = "the data file could not be written";
    if (!data_file_path(ctx, path, sizeof path, true)) data_file_failure(ctx, why);
    unsigned mode = 0600;
    if (files.exists(path, &mode) && !files.writable(path)) data_file_failure(ctx, why);
    // The file never holds a codeword in the clear.
    if (!seal_codeword(ctx.state)) data_file_failure(ctx, why);
    const size_t length = format_data_file(ctx.store, ctx.state, ctx.image, sizeof ctx.image);
    if (!files.replace_file(path, ctx.image, length, mode, announce_write, &ctx))
        data_file_failure(ctx, why);
    std::memcpy(ctx.saved.bytes, ctx.image, length);
    ctx.saved.length = length;
    ctx.saved.valid = true;
}

bool write_rescue_copy(Context& ctx, char* out, size_t out_cap) {
    if (!has_unsaved_changes(ctx)) return false;
    FileLayer& files = files_of(ctx);
    seal_codeword(ctx.state);
    const size_t length = format_data_file(ctx.store, ctx.state, ctx.image, sizeof ctx.image);
    const char* tmp = std::getenv("TMPDIR");
    const char* places[3] = {ctx.drives.current_drive() >= 0 ? ctx.drives.host_root() : nullptr,
                             tmp && tmp[0] == '/' ? tmp : nullptr, "/tmp"};
    for (const char* dir : places) {
        if (!dir) continue;
        for (int n = 1; n < 1000; ++n) {
            char path[PATH_MAX];
            if (std::snprintf(path, sizeof path, "%s/hopper.rescue.%d", dir, n) >=
                static_cast<int>(sizeof path))
                break;
            const int fd = files.create_exclusive(path, 0600);
            if (fd < 0) {
                if (files.exists(path, nullptr)) continue;
                break;
            }
            if (!files.write_durably(fd, path, ctx.image, length)) break;
            std::snprintf(out, out_cap, "%s", path);
            return true;
        }
    }
    return false;
}

void data_file_failure(Context& ctx, const char* why) {
    char rescue[PATH_MAX];
    const bool rescued = write_rescue_copy(ctx, rescue, sizeof rescue);
    ctx.console.select_window(13, 21, 13, 61);
    ctx.console.write_text("FILE ACCESS ERROR: cannot open data file");
    ctx.keyboard.read_char();
    ctx.console.select_window(1, 1, 25, 80);
    ctx.console.clear_window();
    if (rescued) {
        char line[PATH_MAX + 128];
        std::snprintf(line, sizeof line, "hopscotter: %s; the unsaved changes were written to %s",
                      why, rescue);
        ctx.platform.backend().note_for_exit(line);
    } else if (has_unsaved_changes(ctx)) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "hopscotter: %s; the unsaved changes could not be written anywhere", why);
        ctx.platform.backend().note_for_exit(line);
    }
    ctx.platform.end_program(255);
}

}  // namespace hs
