// Writes the text form of a data file (see text_form.h).
#include <cstdio>
#include <cstring>

#include "platform/text/cp437.h"
#include "store/text_form.h"
#include "store/text_form_syntax.h"

namespace hs {

namespace tf = text_form;

namespace {

// What the opening comment tells the reader, after the file's name.
constexpr const char* kGuide =
    "#\n"
    "# A key is one line: its name, its description (at most 20 characters), a\n"
    "# bar, and its contents (at most 50):  F1  PROJECTS | \\projects\n"
    "# Blanks around a text do not count. A text that begins or ends with a\n"
    "# blank or begins with a double quote, and a description that holds a bar,\n"
    "# is written in double quotes with each quote in it doubled:\n"
    "#     A   \" MAIL \" | \"echo \"\"hi\"\" \"\n"
    "# Keys not listed are empty. Lines that begin with # are comments.\n"
    "# Backgrounds are 0 to 7, text colours 0 to 15. The lock line must stay\n"
    "# as it is: lock and free the keys with - inside hopscotter.\n";

constexpr size_t kNameColumns = 4;  // "F1" and two blanks

// The character a byte stands for, the glyph it shows on screen.
void put_char(std::string& out, char byte) {
    // Three bytes are enough: every CP437 character lies below U+10000, so its UTF-8 form is never
    // longer.
    char bytes[3];
    out.append(bytes, encode_utf8(cp437_written_char(static_cast<uint8_t>(byte)), bytes));
}

bool needs_quotes(std::string_view text, bool description) {
    // An empty text is written as nothing, which reads back as empty; front() and back() below
    // need at least one character.
    if (text.empty()) return false;
    const char first = text.front(), last = text.back();
    // Unquoted, the reader would trim outer blanks, take a leading quote as the start of a quoted
    // text and end a description at its first bar. Contents run to the end of the line, so a bar
    // there needs no quotes.
    return first == ' ' || last == ' ' || first == tf::kNoBreakSpace || last == tf::kNoBreakSpace ||
           first == tf::kQuote || (description && text.find(tf::kBar) != std::string_view::npos);
}

// Appends a text in its written form; returns the columns it takes (every
// CP437 character takes one).
size_t put_text(std::string& out, std::string_view text, bool description) {
    const bool quoted = needs_quotes(text, description);
    // Columns are counted apart from out.size(), which grows by up to three bytes for one
    // character.
    size_t columns = 0;
    if (quoted) out += tf::kQuote, ++columns;
    for (const char c : text) {
        // Quotes are doubled only inside a quoted text: say "hi" stays as it is, while "hi"
        // becomes """hi""" and takes 8 columns.
        if (quoted && c == tf::kQuote) out += tf::kQuote, ++columns;
        put_char(out, c);
        ++columns;
    }
    if (quoted) out += tf::kQuote, ++columns;
    return columns;
}

void put_lock_line(std::string& out, const InterfaceState& state) {
    out += tf::kLockName;
    out += " = ";
    // Any other flag goes out as its number, so that the reader gets the same flag back and finds
    // the lock unchanged.
    if (state.lock_flag == 0)
        out += tf::kFree;
    else if (state.lock_flag == 1)
        out += tf::kLocked;
    else
        out += std::to_string(state.lock_flag);
    if (state.codeword[0] != '\0') {
        out += ' ';
        put_text(out, state.codeword, false);
    }
    out += '\n';
}

void put_key_line(std::string& out, int key_index, const KeyRecord& record) {
    const std::string name = tf::key_name(key_index);
    out += name;
    // Names have one or two characters, so the unsigned difference cannot wrap: A gets three
    // blanks, F1 two.
    out.append(kNameColumns - name.size(), ' ');
    const size_t columns = put_text(out, without_line_end(record.description), true);
    // Quotes can push a full description past the column width (20 characters take at least 22
    // columns), and the unsigned subtraction would then wrap to a huge count. PROJECTS takes 8
    // columns and gets 12 blanks.
    if (columns < static_cast<size_t>(kDescriptionMax)) out.append(kDescriptionMax - columns, ' ');
    out += ' ';
    out += tf::kBar;
    const std::string_view contents = without_line_end(record.contents);
    if (!contents.empty()) {
        out += ' ';
        put_text(out, contents, false);
    }
    out += '\n';
}

// One section for each page of a pane that holds a key.
void put_pane(std::string& out, const KeyStore& store, const char* pane_word, int first_key,
              int end_key) {
    for (int page = 0; page < kPages; ++page) {
        bool opened = false;
        for (int key = first_key; key < end_key; ++key) {
            const KeyRecord& record = store.pages[page][key];
            if (tf::is_empty(record)) continue;
            // The heading waits for the first key that holds something, so an empty page leaves no
            // trace in the text.
            if (!opened) {
                out += "\n[";
                out += pane_word;
                out += ' ';
                out += tf::kPageWord;
                out += ' ';
                out += static_cast<char>('0' + page);
                out += "]\n";
                opened = true;
            }
            put_key_line(out, key, record);
        }
    }
}

}  // namespace

std::string format_text_form(const KeyStore& store, const InterfaceState& state,
                             const char* file_name) {
    std::string out = "# hopscotter keys of ";
    // Going through put_char turns a control byte in the name into its symbol, so it cannot end
    // the comment line early.
    for (const char* c = file_name; *c; ++c) put_char(out, *c);
    out += '\n';
    out += kGuide;
    out += '\n';
    for (int setting = 0; setting < kColorFieldCount; ++setting) {
        out += tf::kColourNames[setting];
        out += " = ";
        // The colour is written even when out of range; the reader accepts such a value if the
        // data file it is given holds the same one.
        out += std::to_string(state.colors.*kColorFields[setting].member);
        out += '\n';
    }
    put_lock_line(out, state);
    // Directory keys come first in the text although their indexes follow those of the operation
    // keys in each page.
    put_pane(out, store, tf::kDirectoryWord, kFirstDirectoryKey, kKeysPerPage);
    put_pane(out, store, tf::kOperationWord, 0, kOperationKeys);
    return out;
}

}  // namespace hs
