// The text form of a data file, for people and their editors: the colours,
// the lock line and every key that holds anything, grouped by pane and
// page, one key a line, in UTF-8.
//
//     header_background = 7
//     lock = free
//
//     [directory page 0]
//     F1  PROJECTS             | \projects
//
//     [operation page 0]
//     A   LIST DIRECTORY       | ls -la | less
//     B   "  CENTRED  "        | "echo ""hi"" "
//
// A key line is the key's name, its description, a bar and its contents.
// Blanks around a text do not count; a text that begins or ends with a
// blank (or the no-break space 255) or begins with a double quote, and a
// description that holds a bar, is written in double quotes with every
// quote inside doubled. Nothing else is special: backslashes, $, #, = and
// bars in contents stand for themselves. Every byte is written as the
// character it shows on screen (control bytes as their CP437 symbols, 255
// as the no-break space), so the text holds no control characters. Lines
// that begin with # are comments.
//
// Both directions are pure: no I/O, no global state, so the reader can be
// fuzzed. Reading never trusts its input: every error is reported with its
// line, and nothing is taken from a text that has any.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/key_store.h"

namespace hs {

// One thing wrong with a text form, at its line (counted from 1).
struct TextFormError {
    int line;
    std::string what;
};

// What a text form holds, ready to be written as a data file.
struct TextForm {
    // Every key the text lists has its texts with their line ends, as the
    // reader gives them back from a written file; a key not listed is a
    // bare line end in both texts.
    KeyStore store{};
    // A colour the text leaves out takes its default, as for a data file
    // without a colour line.
    ColorScheme colors = kDefaultColors;
    // The lock of the data file to write: the data file's own when one was
    // given to the reader, else the text's lock line.
    int lock_flag = 0;
    char codeword[kCodewordCapacity] = {};
};

// The text form of a store and state. file_name (code page 437, as the
// program holds it) goes into the opening comment, in UTF-8 as every text. The codeword field is
// written as it is held: the caller turns a codeword in the clear into its digest first, so that no
// text shows it.
std::string format_text_form(const KeyStore& store, const InterfaceState& state,
                             const char* file_name);

// Reads a text form into out. data_file is the state of the data file the
// text is to replace, or null for a new one. With one, the lock line must
// be the data file's (the lock cannot be changed here), and a colour
// outside its range stands only when the data file holds it already (only a
// file edited by other means does), so that every data file comes back as
// it was; without one, the lock line is taken as it stands and every colour
// must be in its range. Returns the errors in the order of their lines;
// out is to be used only when there are none.
std::vector<TextFormError> parse_text_form(std::string_view text, const InterfaceState* data_file,
                                           TextForm& out);

// How many keys a change adds (empty before, not after), changes and
// removes (not empty before, empty after). A key is empty when both its
// texts are, line ends aside.
struct KeyChanges {
    int added = 0;
    int changed = 0;
    int removed = 0;
};
KeyChanges count_key_changes(const KeyStore& before, const KeyStore& after);

}  // namespace hs
