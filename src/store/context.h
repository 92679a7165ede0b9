// The one context of a run: the platform, the key store, the interface
// state and the few program-wide values. Created once at start; every
// operation works on it and nothing is allocated after start-up. It sits
// with the store, below the screen, the operations and the shell, which all
// take it.
#pragma once

#include <limits.h>

#include <cstring>

#include "platform/files/cd_file.h"
#include "platform/files/file_layer.h"
#include "platform/files/state_file.h"
#include "platform/platform.h"
#include "platform/system/secret_memory.h"
#include "store/answer_history.h"
#include "store/data_file_format.h"
#include "store/key_store.h"

namespace hs {

// Where a string prompt's edit stands (the line editor sets it).
enum InputStatus { kEditing = 0, kAccepted = 1, kCancelled = 2 };

constexpr int kDefaultCodewordMax = 12;

// The built-in default codeword, in its buffer.
inline char* default_codeword_in(SecretBuffer& secrets) {
    static_assert(kDefaultCodewordMax < SecretBuffer::kSize);
    constexpr char kBuiltIn[] = "hopper";
    static_assert(sizeof kBuiltIn <= kDefaultCodewordMax + 1);
    std::memcpy(secrets.data(), kBuiltIn, sizeof kBuiltIn);
    return secrets.data();
}

// What the data file in use holds as far as the program knows: the image it
// last read or wrote, and the file on disk as it was then. Unsaved changes
// are told by comparing with the image; a file that someone else has
// written since, by comparing with the file.
struct SavedImage {
    char bytes[kDataFileImageMax];
    size_t length = 0;
    bool valid = false;
    FileIdentity disk;
};

// The answers given at the parameter prompts (answer_file.h): the history
// the fields bring back, and the file that keeps it from one run to the
// next, read when a field first asks and written after every command.
struct ParameterAnswers {
    // HOPSCOTTER_HISTORY=off keeps none: nothing is read or written.
    bool kept = true;
    // The file; empty when there is none, and the answers last for the run.
    char path[PATH_MAX] = {};
    AnswerHistory history;
    // The file as it was when last read or written; another version was
    // written by another copy of the program since.
    FileStamp stamp;
    bool read = false;
    // Answers the file does not hold yet: each write adds them to what the
    // file holds by then, so that copies of the program running at once
    // keep each other's; the oldest go when there are more than this.
    static constexpr int kUnsavedMax = 500;
    KeptAnswer unsaved[kUnsavedMax];
    int unsaved_count = 0;
    // The file's bytes, as read or to be written.
    char text[kAnswerFileMax];
};

// What Ctrl+F looked for last, for an empty entry to look for again.
constexpr int kFindTextMax = 20;
struct FindState {
    char text[kFindTextMax + 1] = {};
    // Where the key found last stands in the order of the search (0-449);
    // -1 when the last search found none.
    int last_found = -1;
};

struct Context {
    explicit Context(Platform& p)
        : platform(p), console(p.console()), keyboard(p.keyboard()), drives(p.drives()) {}

    Platform& platform;
    Console& console;
    Keyboard& keyboard;
    Drives& drives;

    KeyStore store{};
    InterfaceState state{};
    InputStatus input_status = kEditing;
    // The text that stands for an empty codeword entry (kDefaultCodewordMax
    // characters at most), held where no core file can show it.
    SecretBuffer secrets;
    char* const default_codeword = default_codeword_in(secrets);
    // The file layer the data file and the answers are read and written
    // through (file_layer); null means the real one.
    FileLayer* files = nullptr;
    // Called by the key reader after every key, once the information window
    // is current and empty; for checks in tests and fuzzing.
    void (*key_observer)(Context&) = nullptr;
    SavedImage saved;
    // The rescue copy of the run's unsaved changes: a run tries one at most,
    // so that a signal at the failure message writes no second.
    struct Rescue {
        bool tried = false;
        // Where the copy went; empty when none was written.
        char path[PATH_MAX] = {};
        // A save in place that failed once the file was being rewritten:
        // the file may be half written, and its new contents are whole in
        // this safety copy (empty otherwise).
        char safety_copy[PATH_MAX] = {};
    } rescue;
    // The lock of a save in progress (FileLayer::lock_directory). A save
    // that fails lets go of it before its message waits for a key, so that
    // other copies can save meanwhile.
    FileLock save_lock;
    // A directory key (in auto mode too) or Ins has moved the user: the
    // shell follows only then.
    bool hopped = false;
    // Where the directory the user leaves in goes for the shell function
    // (--cd-file); null without one.
    CdFile* cd_file = nullptr;
    // The one line on standard error that says why the run ends has been
    // kept; a signal that comes after it adds none.
    bool ending_noted = false;
    // Scratch for one file image being written or compared.
    char image[kDataFileImageMax];
    // A load reads into these copies and keeps them only when the whole
    // file could be read.
    KeyStore loading_store{};
    InterfaceState loading_state{};
    ParameterAnswers answers;
    FindState find;
};

// The file layer a run reads and writes its files through.
inline FileLayer& file_layer(Context& ctx) {
    return ctx.files ? *ctx.files : system_file_layer();
}

}  // namespace hs
