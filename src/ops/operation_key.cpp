#include "ops/operation_key.h"

#include <cstdio>
#include <cstring>

#include "screen/line_editor.h"
#include "screen/main_screen.h"
#include "store/answer_file.h"

namespace hs {

namespace {

constexpr const char* kReturnPrompt = "<< PRESS ANY KEY TO RETURN >>";

// Puts the entry in place of the '$' at dollar: the text after the '$',
// terminator included, moves so that it starts right after the entry. The
// buffer always has room, since five 50-character entries in a 50-character
// command fill 295 of its 296 bytes; should an entry not fit all the same,
// only as much of it goes in as the buffer holds.
void replace_parameter(char* buffer, size_t capacity, char* dollar, const char* entry) {
    const size_t used = std::strlen(buffer) + 1;  // with the terminator
    size_t entry_len = std::strlen(entry);
    if (used - 1 + entry_len > capacity) entry_len = capacity + 1 - used;
    char* tail = dollar + 1;
    std::memmove(dollar + entry_len, tail, std::strlen(tail) + 1);
    std::memcpy(dollar, entry, entry_len);
}

// After a command that failed, how it ended, on a line of its own between
// its output and the return prompt: the output may have stopped in the
// middle of a line.
void report_failure(Console& console, const CommandEnd& end) {
    if (!end.failed()) return;
    char line[96];
    if (end.how == CommandEnd::kExited) {
        std::snprintf(line, sizeof line, "hopscotter: the command ended with exit status %d",
                      end.number);
    } else if (const char* name = signal_description(end.number)) {
        std::snprintf(line, sizeof line, "hopscotter: the command was ended by signal %d (%s)",
                      end.number, name);
    } else {
        std::snprintf(line, sizeof line, "hopscotter: the command was ended by signal %d",
                      end.number);
    }
    console.start_line();
    console.write_stream(line);
    console.write_stream("\r\n");
}

// The answers given earlier to one parameter of a command line, for its
// field. The command line is the key's contents as they are when it runs:
// a key programmed anew starts afresh, and two keys that hold the same
// share them.
class ParameterRecall : public EarlierAnswers {
  public:
    ParameterRecall(const AnswerHistory* history, const char* command, int parameter)
        : history_(history), command_(command), parameter_(parameter) {}
    // Asked only when there is a history: the field has none otherwise.
    const char* answer(int age) const override {
        return history_->recall(command_, parameter_, age);
    }

  private:
    const AnswerHistory* history_;
    const char* command_;
    int parameter_;
};

}  // namespace

void run_operation_key(Context& ctx, int key_index) {
    char command[kContentsMax + 1];
    text_without_line_end(current_record(ctx.store, ctx.state, key_index).contents, command,
                          sizeof command);
    char buffer[kCommandBufferSize];
    std::memcpy(buffer, command, sizeof command);
    const AnswerHistory* earlier = std::strchr(command, '$') ? earlier_answers(ctx) : nullptr;

    // Every search starts at the beginning: the text before the first '$'
    // holds none, so a '$' typed into an entry is asked for in its turn.
    char entries[kMaxParameters][kContentsMax + 1];
    const char* given[kMaxParameters];
    int count = 0;
    for (; count < kMaxParameters; ++count) {
        char* dollar = std::strchr(buffer, '$');
        if (!dollar) break;
        show_message(ctx.console, "%c) PARAMETER #%d? ", key_character(key_index), count + 1);
        char* entry = entries[count];
        entry[0] = '\0';
        const ParameterRecall recall(earlier, command, count + 1);
        edit_line(ctx, kContentsMax, entry, false, earlier ? &recall : nullptr);
        ctx.console.clear_window();
        if (ctx.input_status == kCancelled) {
            ctx.console.write_text("COMMAND CANCELED");
            return;
        }
        replace_parameter(buffer, sizeof buffer, dollar, entry);
        given[count] = entry;
    }

    ctx.console.select_whole_screen();
    ctx.console.clear_window();
    // A line it refuses runs nothing, and the screen stays empty.
    report_failure(ctx.console, ctx.platform.run_command(buffer));
    for (const char* p = kReturnPrompt; *p; ++p) ctx.console.write_char(static_cast<uint8_t>(*p));
    // The answers are kept while the user reads what the command wrote.
    keep_answers(ctx, command, given, count);
    // One key, whatever it is, taken whole: nothing of an arrow turns up
    // later as a typed character in some prompt.
    ctx.keyboard.read_answer_key();
    redraw_screen(ctx.console, ctx.store, ctx.state);
}

}  // namespace hs
