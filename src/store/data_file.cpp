#include "store/data_file.h"

#include <limits.h>
#include <string.h>  // explicit_bzero

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/file_layer.h"
#include "platform/files/rewrite_journal.h"
#include "platform/system/held_endings.h"
#include "store/codeword.h"
#include "store/data_file_format.h"
#include "store/data_file_name.h"
#include "store/data_file_rescue.h"

namespace hs {

namespace {

// How long a pass over the data file may take before its "PLEASE BE
// PATIENT" message is put on the terminal: long enough that an ordinary
// file never flashes it, short enough that a slow one is never silent.
constexpr int32_t kPatienceMs = 100;

// Shows the progress message once the pass has taken kPatienceMs.
class Patience {
  public:
    explicit Patience(Context& ctx) : ctx_(ctx), start_(ctx.platform.read_clock()) {}
    void check() {
        if (shown_) return;
        const int32_t now = ctx_.platform.read_clock();
        if (static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start_)) <
            kPatienceMs)
            return;
        ctx_.platform.show_now();
        shown_ = true;
    }

  private:
    Context& ctx_;
    int32_t start_;
    bool shown_ = false;
};

// The data file's bytes for the reader. It counts and sums them for the
// file's identity, notes the first read error, and shows the reading
// message when the pass takes long. A signal that ends the program is acted
// on between its reads: a load of a large file is no reason to put it off.
class FileSource : public ByteSource {
  public:
    FileSource(Context& ctx, FileLayer& files, int fd)
        : ctx_(ctx), files_(files), fd_(fd), patience_(ctx) {}
    ssize_t read_some(char* buffer, size_t size) override {
        if (error_) return -1;
        ctx_.platform.backend().answer_ending();
        const ssize_t n = files_.read(fd_, buffer, size);
        patience_.check();
        if (n < 0) {
            error_ = errno != 0 ? errno : EIO;
            return -1;
        }
        sum_.add(buffer, static_cast<size_t>(n));
        size_ += static_cast<uint64_t>(n);
        return n;
    }
    // Reads what the reader left, to the end, for the identity (and for a
    // read error further on).
    void read_rest() {
        char buffer[16 * 1024];
        while (read_some(buffer, sizeof buffer) > 0) {
        }
    }
    int error() const { return error_; }
    uint64_t size() const { return size_; }
    uint64_t checksum() const { return sum_.value(); }

  private:
    Context& ctx_;
    FileLayer& files_;
    int fd_;
    Patience patience_;
    Checksum sum_;
    uint64_t size_ = 0;
    int error_ = 0;
};

// The writing message from the start of a save, shown once the save (the
// wait for the lock and the look at the file on disk included) takes long.
class SaveProgress : public WriteProgress {
  public:
    explicit SaveProgress(Context& ctx) : ctx_(ctx), patience_(ctx) {}
    void started() override {
        if (started_) return;
        show_file_message(ctx_.console, "PLEASE BE PATIENT: writing the data file");
        started_ = true;
        patience_.check();
    }
    void step() override {
        if (started_) patience_.check();
    }

  private:
    Context& ctx_;
    Patience patience_;
    bool started_ = false;
};

// The host path of the data file in use; a name too long for the drive's
// root fails as the system would fail it.
void data_file_path(Context& ctx, char* out, size_t cap, const char* failing) {
    if (ctx.drives.host_root_file(ctx.state.data_file_name, out, cap)) return;
    char name[kHostFileNameCapacity];
    host_file_name(ctx.state.data_file_name, name, sizeof name);
    char why[256];
    std::snprintf(why, sizeof why, "%s %s: %s", failing, name, describe_error(ENAMETOOLONG));
    data_file_failure(ctx, why);
}

[[noreturn]] void path_failure(Context& ctx, const char* failing, const char* path,
                               const char* reason, const char* then = "",
                               const FailedSave& save = {}) {
    char why[PATH_MAX + 512];
    std::snprintf(why, sizeof why, "%s %s: %s%s", failing, path, reason, then);
    data_file_failure(ctx, why, save);
}

[[noreturn]] void load_failure(Context& ctx, const char* failing, const char* path, int error) {
    // The first run on a drive: the file is not there yet.
    char hint[64] = "";
    if (error == ENOENT) {
        char name[kHostFileNameCapacity];
        host_file_name(ctx.state.data_file_name, name, sizeof name);
        const bool plain = std::strcmp(name, "hopper.dat") == 0;
        std::snprintf(hint, sizeof hint, "; 'hopscotter --init%s%s' creates one", plain ? "" : " ",
                      plain ? "" : name + 7);
    }
    path_failure(ctx, failing, path, describe_error(error), hint);
}

constexpr const char* kCannotWrite = "cannot write data file";
constexpr const char* kCannotOpen = "cannot open data file";

// The identity of a file known not to be there: no real file has it (a
// real one has an inode, and even an empty one a checksum other than 0),
// so any file found there at the next save is someone else's.
constexpr FileIdentity kNoFile = {.known = true};

// A rewrite in place that a killed run left unfinished (rewrite_journal.h)
// is completed before the file is read or replaced, and said in one line.
// A writer that still holds the file past the wait, and a rewrite that
// cannot be completed, fail the load or save: the file may be half written.
// path is the file a write goes to (write_target).
void finish_unfinished_rewrite(Context& ctx, FileLayer& files, const char* path,
                               const char* failing, const FailedSave& save = {}) {
    char journal[PATH_MAX];
    switch (finish_interrupted_rewrite(files, path, journal, sizeof journal)) {
        case RewriteRecovery::kNone:
            return;
        case RewriteRecovery::kCompleted: {
            char line[PATH_MAX + 128];
            std::snprintf(line, sizeof line,
                          "hopscotter: %s was half written by a save that was killed; that save "
                          "has now been completed",
                          path);
            ctx.platform.backend().note_for_exit(line);
            return;
        }
        case RewriteRecovery::kBusy:
            path_failure(ctx, failing, path, describe_error(kLockedByAnother), "", save);
        case RewriteRecovery::kFailed: {
            char then[PATH_MAX + 128];
            std::snprintf(then, sizeof then,
                          " (a save that was killed left it half written, and it could not be "
                          "completed from %s)",
                          journal);
            path_failure(ctx, failing, path, describe_error(errno), then, save);
        }
    }
}

// The bytes of the file at path, read anew for each place tried, as the
// contents of a rescue copy.
class FileContents : public RescueContents {
  public:
    explicit FileContents(const char* path) : path_(path) {}
    bool write(FileLayer& files, int fd, const char* to) override {
        const int from = files.open_read(path_);
        // The new file is closed and removed again, with the reason.
        if (from < 0)
            return files.write_durably(fd, to, "", 0, {.failed = errno != 0 ? errno : EIO});
        const bool copied = files.copy_durably(from, fd, to);
        const int err = errno;
        files.close(from);
        errno = err;
        return copied;
    }

  private:
    const char* path_;
};

// When the file on disk is no longer what this run last read or wrote,
// someone else has written it (another copy of the program, an editor): the
// save would replace that version, so it is kept as a rescue copy first,
// and standard error names it at the end. A version that cannot be kept
// stops the save.
void keep_replaced_version(Context& ctx, FileLayer& files, const char* path, const FailedSave& save,
                           WriteProgress& progress) {
    if (!ctx.saved.disk.known) return;
    FileIdentity now;
    if (!files.identify(path, &now, &progress)) {
        if (errno == ENOENT) return;  // nothing there to replace
        path_failure(ctx, kCannotWrite, path, describe_error(errno), "", save);
    }
    if (now == ctx.saved.disk) return;
    char kept[PATH_MAX];
    FileContents version(path);
    if (!write_rescue_file(ctx, version, kept, sizeof kept))
        path_failure(ctx, kCannotWrite, path, describe_error(errno),
                     " (another program had changed it, and its version could not be kept)", save);
    char line[2 * PATH_MAX + 128];
    std::snprintf(line, sizeof line,
                  "hopscotter: %s had been changed by another program; that version is kept in %s",
                  path, kept);
    ctx.platform.backend().note_for_exit(line);
}

// The lock of a save, from the look at the file to its replacement
// (FileLayer::lock_directory). Another copy that holds it past the wait is
// reported as the failure of the save. Where no lock can be had at all (a
// directory that may not be read, a file system without locks) the save
// goes on as it did before there were locks.
class SaveLock {
  public:
    SaveLock(Context& ctx, FileLayer& files, const char* path, WriteProgress& progress,
             const FailedSave& save)
        : ctx_(ctx), files_(files) {
        if (files.lock_directory(ctx.save_lock, path, &progress) == LockOutcome::kBusy)
            path_failure(ctx, kCannotWrite, path, describe_error(kLockedByAnother), "", save);
    }
    ~SaveLock() {
        if (ctx_.save_lock.held()) files_.unlock(ctx_.save_lock);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

  private:
    Context& ctx_;
    FileLayer& files_;
};

}  // namespace

void plain_screen_in_root(Context& ctx) {
    ctx.drives.change_directory("\\");
    ctx.console.select_background_color(0);
    ctx.console.select_text_color(7);
    ctx.console.select_whole_screen();
    ctx.console.clear_window();
}

void load_data_file(Context& ctx) {
    FileLayer& files = file_layer(ctx);
    char path[PATH_MAX];
    data_file_path(ctx, path, sizeof path, kCannotOpen);
    // What a killed save left beside the file is not looked for here: the
    // next save removes it. A rewrite in place that it left unfinished is
    // completed first.
    char target[PATH_MAX];
    if (write_target(path, target, sizeof target))  // else the read says why
        finish_unfinished_rewrite(ctx, files, target, kCannotOpen);
    const int fd = files.open_read(path);
    if (fd < 0) load_failure(ctx, kCannotOpen, path, errno);
    show_file_message(ctx.console, "PLEASE BE PATIENT: reading the data file");
    const FileIdentity opened = identify_open_file(fd);
    FileSource source(ctx, files, fd);
    ctx.loading_store = ctx.store;
    ctx.loading_state = ctx.state;
    parse_data_file(source, ctx.loading_store, ctx.loading_state);
    source.read_rest();
    files.close(fd);
    if (source.error()) {
        explicit_bzero(ctx.loading_state.codeword, sizeof ctx.loading_state.codeword);
        load_failure(ctx, "cannot read data file", path, source.error());
    }

    ctx.store = ctx.loading_store;
    ctx.state.lock_flag = ctx.loading_state.lock_flag;
    std::memcpy(ctx.state.codeword, ctx.loading_state.codeword, sizeof ctx.state.codeword);
    ctx.state.colors = ctx.loading_state.colors;
    explicit_bzero(ctx.loading_state.codeword, sizeof ctx.loading_state.codeword);
    remember_saved_image(ctx);
    ctx.saved.disk = opened;
    ctx.saved.disk.size = source.size();
    ctx.saved.disk.checksum = source.checksum();
}

bool begin_new_data_file(Context& ctx) {
    char path[PATH_MAX];
    data_file_path(ctx, path, sizeof path, kCannotOpen);
    errno = 0;
    if (file_layer(ctx).exists(path, nullptr) || errno != ENOENT) return false;
    remember_saved_image(ctx);
    ctx.saved.disk = kNoFile;
    return true;
}

void save_data_file(Context& ctx) {
    // A signal that comes meanwhile lets the save finish.
    const signals::EndingsHeld hold;
    FileLayer& files = file_layer(ctx);
    char link[PATH_MAX];
    data_file_path(ctx, link, sizeof link, kCannotWrite);
    char path[PATH_MAX];
    if (!write_target(link, path, sizeof path))
        path_failure(ctx, kCannotWrite, link, describe_error(errno));
    unsigned mode = 0600;
    if (files.exists(path, &mode) && !files.writable(path))
        path_failure(ctx, kCannotWrite, path, describe_error(EACCES));
    // The file never holds a codeword in the clear.
    if (!seal_codeword(ctx.state))
        path_failure(ctx, kCannotWrite, path, "no digest of the codeword could be made");
    // The image serves the rescue copy too, should the save fail.
    const size_t length = format_data_file(ctx.store, ctx.state, ctx.image, sizeof ctx.image);
    const FailedSave failed{length};

    SaveProgress progress(ctx);
    progress.started();
    const SaveLock lock(ctx, files, path, progress, failed);
    finish_unfinished_rewrite(ctx, files, path, kCannotWrite, failed);
    keep_replaced_version(ctx, files, path, failed, progress);
    SaveOutcome outcome;
    if (!files.replace_file(path, ctx.image, length, mode, &progress, &outcome))
        path_failure(ctx, kCannotWrite, path, describe_error(outcome.error), "",
                     FailedSave{length, outcome.safety_copy[0] ? outcome.safety_copy : nullptr});
    std::memcpy(ctx.saved.bytes, ctx.image, length);
    ctx.saved.length = length;
    ctx.saved.valid = true;
    ctx.saved.disk = outcome.written;
}

}  // namespace hs
