#include "shell/text_form_commands.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files/text_files.h"
#include "platform/system/secret_memory.h"
#include "platform/system/tty_prompt.h"
#include "platform/text/host_text.h"
#include "platform/text/visible_text.h"
#include "shell/command_line.h"
#include "store/codeword.h"
#include "store/data_file.h"
#include "store/data_file_name.h"

namespace hs {

namespace {

// A codeword typed on the terminal as the program's field takes it: in
// code page 437, converted as typed text is. False when it holds a
// character that cannot be typed there, which no codeword can then match.
bool codeword_entry(const char* typed, char* entry, size_t cap) {
    return host_text_to_cp437(typed, locale_is_utf8(), entry, cap) == HostText::kConverted;
}

// A line on standard error that names the user's file or quotes its text,
// which may hold control characters: they show as text, as on every other
// line of the program.
void say_visibly(const std::string& line) {
    write_visible_line(STDERR_FILENO, line.c_str());
}

const char* plural(int n, const char* one, const char* many) {
    return n == 1 ? one : many;
}

}  // namespace

bool read_data_file(Context& ctx) {
    // The reader's failure path says what went wrong and ends the program;
    // here that end comes back as ProgramEnded.
    try {
        // The load fills working copies and moves them into the context only after a complete
        // read, so a failed read leaves the store and state as they were.
        load_data_file(ctx);
        return true;
    } catch (const ProgramEnded&) {
        return false;
    }
}

int pass_lock(Context& ctx) {
    if (ctx.state.lock_flag == 0) return kTextCommandDone;
    char name[kHostFileNameCapacity];
    host_file_name(ctx.state.data_file_name, name, sizeof name);
    // The codeword in the clear reaches no core file, and does not outlive
    // the question.
    const SecretsHeld held;
    char prompt[96], typed[256], entry[sizeof typed];
    const WipeOnExit wipe_typed(typed, sizeof typed), wipe_entry(entry, sizeof entry);
    std::snprintf(prompt, sizeof prompt, "Codeword for %s: ", name);
    const SecretStatus status = read_secret(prompt, typed, sizeof typed);
    if (status == SecretStatus::kNoTerminal) {
        std::fprintf(stderr,
                     "hopscotter: %s is locked, and there is no terminal to ask for its codeword "
                     "on; nothing written\n",
                     name);
        return kWrongUsage;
    }
    bool freed = false;
    if (status == SecretStatus::kRead) {
        if (codeword_entry(typed, entry, sizeof entry))
            freed = entry_frees_lock(ctx.state, entry, ctx.default_codeword);
    }
    if (!freed) {
        std::fprintf(stderr, "hopscotter: %s; nothing written\n",
                     status == SecretStatus::kRead ? "wrong codeword" : "no codeword given");
        return kTextCommandFailed;
    }
    return kTextCommandDone;
}

bool export_text(Context& ctx, std::string& text) {
    // Sealing works on a copy, so the context keeps its codeword as loaded. Until it is sealed the
    // copy may hold the codeword in the clear, hence the wipe on both ways out.
    InterfaceState shown = ctx.state;
    const WipeOnExit wipe(shown.codeword, sizeof shown.codeword);
    if (!seal_codeword(shown)) {
        std::fprintf(stderr, "hopscotter: the codeword's digest could not be made\n");
        return false;
    }
    text = format_text_form(ctx.store, shown, ctx.state.data_file_name);
    return true;
}

void print_errors(const char* file, const std::vector<TextFormError>& errors) {
    for (const TextFormError& e : errors)
        say_visibly(std::string(file)
                        .append(":")
                        .append(std::to_string(e.line))
                        .append(": ")
                        .append(e.what));
}

int write_text_form(Context& ctx, const TextForm& form, const char* path, bool new_file) {
    // The counts need the old store, so they are taken before the form replaces it below.
    const KeyChanges changes = count_key_changes(ctx.store, form.store);
    const bool colours = !(ctx.state.colors == form.colors);
    // A new file is written even when the form adds no key, because the file itself is then the
    // change.
    if (!new_file && !colours && changes.added == 0 && changes.changed == 0 &&
        changes.removed == 0) {
        std::printf("hopscotter: no changes\n");
        return kTextCommandDone;
    }
    // save_data_file formats the file from the context, so the whole form has to be in place
    // before the call.
    ctx.store = form.store;
    ctx.state.colors = form.colors;
    ctx.state.lock_flag = form.lock_flag;
    std::memcpy(ctx.state.codeword, form.codeword, sizeof ctx.state.codeword);
    try {
        save_data_file(ctx);
    } catch (const ProgramEnded&) {
        // The safety copy is named only when a save in place failed after the rewriting began;
        // after other failures the file is as it was.
        if (ctx.rescue.safety_copy[0])
            std::fprintf(stderr,
                         "hopscotter: %s was not saved and may be half written; the new "
                         "contents are whole in %s\n",
                         path, ctx.rescue.safety_copy);
        else
            std::fprintf(stderr, "hopscotter: nothing written to %s\n", path);
        return kTextCommandFailed;
    }
    // One key added and two changed reads "1 key added, 2 changed, 0 removed". A new file had no
    // earlier colours, so their change is not mentioned for it.
    std::printf("hopscotter: wrote %s: %d %s added, %d changed, %d removed%s\n", path,
                changes.added, plural(changes.added, "key", "keys"), changes.changed,
                changes.removed, colours && !new_file ? ", colours changed" : "");
    return kTextCommandDone;
}

int export_data_file(Context& ctx, const CommandLine& command) {
    char path[PATH_MAX];
    if (!name_data_file(ctx, command, path, sizeof path)) return kWrongUsage;
    if (!read_data_file(ctx)) return kTextCommandFailed;
    std::string text;
    if (!export_text(ctx, text)) return kTextCommandFailed;
    // fwrite may only fill the buffer, so a full disk can show first at the flush. The flush
    // stands first in the test below so that it runs even after a short write.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written) {
        std::fprintf(stderr, "hopscotter: the text could not be written: %s\n",
                     std::strerror(errno));
        return kTextCommandFailed;
    }
    return kTextCommandDone;
}

int import_data_file(Context& ctx, const CommandLine& command) {
    char path[PATH_MAX];
    if (!name_data_file(ctx, command, path, sizeof path)) return kWrongUsage;
    const char* text_file = command.text_file;
    const char* shown_name = std::strcmp(text_file, "-") == 0 ? "(standard input)" : text_file;
    std::string text, why;
    if (!read_text_file(text_file, kTextFormReadMax, text, why)) {
        say_visibly(
            std::string("hopscotter: cannot read ").append(shown_name).append(": ").append(why));
        return kTextCommandFailed;
    }
    // A data file that is not there yet is made, with the lock line of the
    // text: there is no lock to keep. Any file that may be there is read,
    // and its lock kept.
    const bool new_file = begin_new_data_file(ctx);
    if (!new_file && !read_data_file(ctx)) return kTextCommandFailed;
    if (const int status = pass_lock(ctx); status != kTextCommandDone) return status;

    const auto form = std::make_unique<TextForm>();
    const std::vector<TextFormError> errors =
        parse_text_form(text, new_file ? nullptr : &ctx.state, *form);
    if (!errors.empty()) {
        print_errors(shown_name, errors);
        std::fprintf(stderr, "hopscotter: nothing written\n");
        return kTextCommandFailed;
    }
    return write_text_form(ctx, *form, path, new_file);
}

}  // namespace hs
