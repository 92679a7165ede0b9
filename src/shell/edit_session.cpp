// --edit: the data file as text in the user's own editor, checked when the
// editor ends and written only when it holds no errors; as crontab -e does,
// errors are shown with their lines and the user may edit again or give up.
#include <limits.h>

#include <cstdio>
#include <memory>

#include "platform/files/text_files.h"
#include "platform/system/editor.h"
#include "platform/system/held_endings.h"
#include "platform/system/tty_prompt.h"
#include "platform/text/shell_word.h"
#include "shell/command_line.h"
#include "shell/text_form_commands.h"
#include "store/data_file_name.h"

namespace hs {

namespace {

// "Edit again? [y/n]" until the answer is one of them; the end of the
// input gives up.
bool edit_again() {
    for (;;) {
        char answer[64];
        if (!ask_line("Edit again? [y/n] ", answer, sizeof answer)) {
            std::fputc('\n', stderr);
            return false;
        }
        const char* p = answer;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == 'y' || *p == 'Y') return true;
        if (*p == 'n' || *p == 'N') return false;
    }
}

constexpr char kKeepNote[] =
    "hopscotter: ended by a signal while the editor had the keys; the text is kept in %s "
    "(to write it to the data file: hopscotter --import %s%s)\n";

// A signal that ends the program while the editor has the file (the editor
// may run on, and the user save there) keeps the file, and a line says how
// to have its text written. The words are sized so that the line always
// fits what is kept of it: a path of any length that only needs its quotes
// is whole, only a longer word is cut.
void keep_edits_on_signal(PrivateTempFile& temp, const CommandLine& command) {
    char extension[64] = "";
    char file[(PrivateTempFile::kKeepNoteMax - sizeof kKeepNote - sizeof extension) / 2];
    static_assert(sizeof file >= PATH_MAX + 2, "a path in its quotes is whole");
    shell_word(temp.path(), file, sizeof file);
    if (command.argument) {
        extension[0] = ' ';
        shell_word(command.argument, extension + 1, sizeof extension - 1);
    }
    char note[PrivateTempFile::kKeepNoteMax];
    std::snprintf(note, sizeof note, kKeepNote, file, file, extension);
    temp.keep_on_signal(note);
}

}  // namespace

int edit_data_file(Context& ctx, const CommandLine& command) {
    char path[PATH_MAX];
    if (!name_data_file(ctx, command, path, sizeof path)) return kWrongUsage;
    if (!read_data_file(ctx)) return kTextCommandFailed;
    if (const int status = pass_lock(ctx); status != kTextCommandDone) return status;
    std::string text, why;
    if (!export_text(ctx, text)) return kTextCommandFailed;

    // The temporary file goes when this function ends, on every way out.
    PrivateTempFile temp;
    char name[kHostFileNameCapacity];
    host_file_name(ctx.state.data_file_name, name, sizeof name);
    if (!temp.create(name, text, why)) {
        std::fprintf(stderr, "hopscotter: %s\n", why.c_str());
        return kTextCommandFailed;
    }
    const auto form = std::make_unique<TextForm>();
    keep_edits_on_signal(temp, command);
    for (;;) {
        std::string editor;
        const int status = run_editor(temp.path(), editor);
        if (status != 0) {
            if (editor.empty())
                std::fprintf(stderr, "hopscotter: no editor found: set VISUAL or EDITOR");
            else if (status < 0)
                std::fprintf(stderr, "hopscotter: the editor %s could not be started",
                             editor.c_str());
            else
                std::fprintf(stderr, "hopscotter: the editor %s ended with status %d",
                             editor.c_str(), status);
            std::fprintf(stderr, "; nothing written\n");
            return kTextCommandFailed;
        }
        std::string edited;
        if (!read_text_file(temp.path(), kTextFormReadMax, edited, why)) {
            std::fprintf(stderr, "hopscotter: cannot read %s: %s; nothing written\n", temp.path(),
                         why.c_str());
            return kTextCommandFailed;
        }
        if (edited == text) {
            std::printf("hopscotter: no changes\n");
            return kTextCommandDone;
        }
        const std::vector<TextFormError> errors = parse_text_form(edited, &ctx.state, *form);
        if (errors.empty()) {
            // What the editor left is written now, or kept in a rescue copy
            // should the write fail; a signal waits for that, and the file
            // can go.
            const signals::EndingsHeld hold;
            temp.keep_on_signal(nullptr);
            return write_text_form(ctx, *form, path, false);
        }
        print_errors(temp.path(), errors);
        if (!edit_again()) {
            std::fprintf(stderr, "hopscotter: nothing written\n");
            return kTextCommandFailed;
        }
    }
}

}  // namespace hs
