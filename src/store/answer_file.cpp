#include "store/answer_file.h"

#include <limits.h>

#include <cstring>

#include "platform/files/file_layer.h"
#include "platform/files/state_directory.h"
#include "platform/files/state_file.h"

namespace hs {

namespace {

// How long a write waits for another copy of the program to finish its own;
// one that holds the lock longer has stopped, and the answers wait for the
// next write.
constexpr int kLockWaitMs = 1000;

// Takes what the file at path holds now, with the answers it does not hold
// yet added again. A file that cannot be read or is no history leaves the
// history as it was, which holds them already.
void take_file(Context& ctx, const char* path) {
    ParameterAnswers& a = ctx.answers;
    a.read = true;
    a.stamp = file_stamp(path);
    const ssize_t n = read_whole_file(file_layer(ctx), path, a.text, sizeof a.text);
    if (n < 0 || !a.history.read_text(a.text, static_cast<size_t>(n)).history) return;
    for (int i = 0; i < a.unsaved_count; ++i) {
        const KeptAnswer& u = a.unsaved[i];
        a.history.add(u.command, u.parameter, u.text);
    }
}

void note_unsaved(ParameterAnswers& a, const char* command, int parameter, const char* text) {
    if (a.unsaved_count == ParameterAnswers::kUnsavedMax) {
        std::memmove(a.unsaved, a.unsaved + 1, sizeof a.unsaved - sizeof a.unsaved[0]);
        --a.unsaved_count;
    }
    KeptAnswer& u = a.unsaved[a.unsaved_count++];
    u.parameter = static_cast<uint8_t>(parameter);
    std::strcpy(u.command, command);
    std::strcpy(u.text, text);
}

}  // namespace

// The file is replaced with the history and the answers it did not hold. A
// link is followed, so that a file kept elsewhere stays there.
void write_unsaved_answers(Context& ctx) {
    ParameterAnswers& a = ctx.answers;
    if (!a.kept || a.path[0] == '\0' || a.unsaved_count == 0) return;
    char path[PATH_MAX];
    if (!write_target(a.path, path, sizeof path) || !make_private_directories(path)) return;
    const StateFileLock lock(path, kLockWaitMs);
    if (!lock.held()) return;
    // A file that no one has written since the run read it is in the
    // history already.
    if (!a.read || !(file_stamp(path) == a.stamp)) take_file(ctx, path);
    const size_t length = a.history.write_text(a.text);
    if (!file_layer(ctx).replace_file(path, a.text, length, 0600, nullptr, nullptr)) return;
    a.unsaved_count = 0;
    a.stamp = file_stamp(path);
}

const AnswerHistory* earlier_answers(Context& ctx) {
    ParameterAnswers& a = ctx.answers;
    if (!a.kept) return nullptr;
    if (a.path[0] != '\0' && (!a.read || !(file_stamp(a.path) == a.stamp))) take_file(ctx, a.path);
    a.read = true;  // without a file, the run's answers are all there is
    return &a.history;
}

void keep_answers(Context& ctx, const char* command, const char* const answers[], int count) {
    ParameterAnswers& a = ctx.answers;
    if (!a.kept) return;
    // What the file holds is taken under the write's lock, before these.
    for (int i = 0; i < count; ++i)
        if (a.history.add(command, i + 1, answers[i]) && a.path[0] != '\0')
            note_unsaved(a, command, i + 1, answers[i]);
    // Answers a write could not take before go with these.
    write_unsaved_answers(ctx);
}

}  // namespace hs
