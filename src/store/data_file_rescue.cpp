// Rescue copies of unsaved changes, and the ways a run ends with status 255:
// the failure message on the screen and one line on standard error.
#include "store/data_file_rescue.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/files/state_directory.h"
#include "platform/system/settings.h"
#include "platform/text/shell_word.h"
#include "store/codeword.h"
#include "store/data_file_format.h"

namespace hs {

namespace {

constexpr int kRescueNumbers = 1000;

// The store's image in ctx.image, of the given length, holds something
// that the data file does not.
bool unsaved(const Context& ctx, size_t length) {
    return ctx.saved.valid &&
           (length != ctx.saved.length || std::memcmp(ctx.image, ctx.saved.bytes, length) != 0);
}

size_t format_store(Context& ctx) {
    return format_data_file(ctx.store, ctx.state, ctx.image, sizeof ctx.image);
}

// The image of the store for a rescue copy, in ctx.image: its length, or 0
// when it holds nothing unsaved. The comparison takes the codeword as it is
// held (one that the file holds in the clear is no change); the copy takes
// it sealed where it can be. A codeword that cannot be sealed stays in the
// clear, as the data file had it: the copy must lock as the file did.
size_t unsaved_image(Context& ctx) {
    size_t length = format_store(ctx);
    if (!unsaved(ctx, length)) return 0;
    const bool in_the_clear =
        ctx.state.codeword[0] != '\0' && !is_stored_codeword(ctx.state.codeword);
    if (in_the_clear && seal_codeword(ctx.state)) length = format_store(ctx);
    return length;
}

// The image in ctx.image, of the given length, as the contents of a copy.
class ImageContents : public RescueContents {
  public:
    ImageContents(const char* image, size_t length) : image_(image), length_(length) {}
    bool write(FileLayer& files, int fd, const char* path) override {
        return files.write_durably(fd, path, image_, length_);
    }

  private:
    const char* image_;
    size_t length_;
};

// Writes the image in ctx.image as the run's one rescue copy.
void write_rescue_image(Context& ctx, size_t length) {
    ctx.rescue.tried = true;
    char path[sizeof ctx.rescue.path];
    ImageContents contents(ctx.image, length);
    if (write_rescue_file(ctx, contents, path, sizeof path))
        std::memcpy(ctx.rescue.path, path, sizeof path);
}

// Where the run's rescue copy went, into out; false when none was written.
bool rescue_copy_path(const Context& ctx, char* out, size_t cap) {
    if (ctx.rescue.path[0] == '\0') return false;
    std::snprintf(out, cap, "%s", ctx.rescue.path);
    return true;
}

// The end of an ending's line: where the unsaved changes went. Writes the
// rescue copy first, of the image a failed save had made when it gives one.
// Empty when nothing is unsaved.
void rescue_part(Context& ctx, const FailedSave& save, char* out, size_t cap) {
    out[0] = '\0';
    const size_t length = save.image_length == 0            ? unsaved_image(ctx)
                          : unsaved(ctx, save.image_length) ? save.image_length
                                                            : 0;
    if (length == 0) return;
    if (!ctx.rescue.tried) write_rescue_image(ctx, length);
    char rescue[sizeof ctx.rescue.path];
    if (rescue_copy_path(ctx, rescue, sizeof rescue))
        std::snprintf(out, cap, "; the unsaved changes were written to %s", rescue);
    else
        std::snprintf(out, cap, "; the unsaved changes could not be written anywhere");
}

void note_ending(Context& ctx, const char* what, const char* rescued) {
    char line[3 * sizeof ctx.rescue.path + 256];
    std::snprintf(line, sizeof line, "hopscotter: %s%s", what, rescued);
    ctx.platform.backend().note_for_exit(line);
    ctx.ending_noted = true;
}

}  // namespace

void show_file_message(Console& console, const char* text) {
    console.select_window(13, 21, 13, 61);
    console.write_text(text);
}

bool write_rescue_file(Context& ctx, RescueContents& contents, char* path, size_t cap) {
    FileLayer& files = file_layer(ctx);
    const char* spare[2];
    const int spares = spare_directories(spare);
    const char* home = read_setting("HOME");
    const char* places[] = {ctx.drives.current_drive() >= 0 ? ctx.drives.host_root() : nullptr,
                            spare[0], spares > 1 ? spare[1] : nullptr,
                            home && home[0] == '/' ? home : nullptr};
    int error = ENAMETOOLONG;
    for (size_t i = 0; i < std::size(places); ++i) {
        const char* dir = places[i];
        if (!dir) continue;
        bool tried_before = false;
        for (size_t j = 0; j < i; ++j) tried_before |= places[j] && !std::strcmp(places[j], dir);
        if (tried_before) continue;
        for (int n = 1; n < kRescueNumbers; ++n) {
            if (std::snprintf(path, cap, "%s/hopper.rescue.%d", dir, n) >= static_cast<int>(cap))
                break;
            const int fd = files.create_exclusive(path, 0600);
            if (fd < 0) {
                error = errno;
                if (files.exists(path, nullptr)) continue;  // taken: the next number
                break;
            }
            if (contents.write(files, fd, path)) return true;
            // Written only in part (a full drive): another number would not
            // fare better, the next place may.
            error = errno;
            break;
        }
    }
    errno = error;  // why the last place took no copy
    return false;
}

void remember_saved_image(Context& ctx) {
    ctx.saved.length =
        format_data_file(ctx.store, ctx.state, ctx.saved.bytes, sizeof ctx.saved.bytes);
    ctx.saved.valid = true;
}

bool has_unsaved_changes(Context& ctx) {
    return unsaved(ctx, format_store(ctx));
}

bool write_rescue_copy(Context& ctx, char* out, size_t out_cap) {
    if (!ctx.rescue.tried) {
        const size_t length = unsaved_image(ctx);
        if (length == 0) return false;
        write_rescue_image(ctx, length);
    }
    return rescue_copy_path(ctx, out, out_cap);
}

void data_file_failure(Context& ctx, const char* why, const FailedSave& save) {
    char what[2 * sizeof ctx.rescue.path + 128];
    std::snprintf(what, sizeof what, "%s", why);
    if (const char* safety_copy = save.safety_copy) {
        // The safety copy lies in $TMPDIR or /tmp, often a tmpfs that the
        // next boot empties: the unsaved changes still get a rescue copy of
        // their own, in the drive's root where it can go.
        std::snprintf(ctx.rescue.safety_copy, sizeof ctx.rescue.safety_copy, "%s", safety_copy);
        std::snprintf(what, sizeof what,
                      "%s (the file may be half written; its new contents are whole in %s)", why,
                      safety_copy);
    }
    // The line is kept before the message waits for its key: a signal that
    // ends the run there leaves it, and no second rescue copy.
    if (!ctx.ending_noted) {
        char rescued[sizeof ctx.rescue.path + 64];
        rescue_part(ctx, save, rescued, sizeof rescued);
        note_ending(ctx, what, rescued);
    }
    if (ctx.save_lock.held()) file_layer(ctx).unlock(ctx.save_lock);
    show_file_message(ctx.console, "FILE ACCESS ERROR: cannot open data file");
    // A key pressed after the message: not the scan code still owed by an
    // arrow that ended the help, which would end the run unseen.
    ctx.keyboard.read_answer_key();
    ctx.console.select_whole_screen();
    ctx.console.clear_window();
    ctx.platform.end_program(255);
}

void refuse_extension(Context& ctx, const char* extension) {
    char why[512];
    std::snprintf(why, sizeof why, "refused extension '%s'", extension);
    data_file_failure(ctx, why);
}

void keep_left_unsaved(Context& ctx) {
    const size_t length = unsaved_image(ctx);
    if (length == 0) return;
    char directory[PATH_MAX], path[PATH_MAX];
    const bool named = make_state_directory(directory, sizeof directory) &&
                       std::snprintf(path, sizeof path, "%s/left-unsaved.dat", directory) <
                           static_cast<int>(sizeof path);
    const int made_error = named ? 0 : errno;
    SaveOutcome outcome;
    char line[3 * PATH_MAX + 256];
    if (named && file_layer(ctx).replace_file(path, ctx.image, length, 0600, nullptr, &outcome)) {
        char data_file[PATH_MAX], shown_path[PATH_MAX], shown_data_file[PATH_MAX];
        if (!ctx.drives.host_root_file(ctx.state.data_file_name, data_file, sizeof data_file))
            std::snprintf(data_file, sizeof data_file, "%s", ctx.state.data_file_name);
        shell_word(path, shown_path, sizeof shown_path);
        shell_word(data_file, shown_data_file, sizeof shown_data_file);
        std::snprintf(line, sizeof line,
                      "hopscotter: left without saving; the changed keys are kept in %s "
                      "(to bring them back: cp %s %s)",
                      shown_path, shown_path, shown_data_file);
    } else if (named) {
        std::snprintf(line, sizeof line,
                      "hopscotter: left without saving; the changed keys could not be kept in "
                      "%s: %s",
                      path, describe_error(outcome.error));
    } else {
        std::snprintf(line, sizeof line,
                      "hopscotter: left without saving; the changed keys could not be kept in a "
                      "state directory: %s",
                      describe_error(made_error));
    }
    ctx.platform.backend().note_for_exit(line);
}

void note_signal_ending(Context& ctx, const char* what) {
    if (ctx.ending_noted) return;
    char rescued[sizeof ctx.rescue.path + 64];
    rescue_part(ctx, FailedSave{}, rescued, sizeof rescued);
    if (rescued[0]) note_ending(ctx, what, rescued);
}

}  // namespace hs
