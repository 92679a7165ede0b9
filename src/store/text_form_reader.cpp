// Reads the text form of a data file (see text_form.h). Each line is one
// setting, one section heading or one key; the first thing wrong with a
// line is its error, and the reader goes on with the next line, so that one
// pass shows every line to mend.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/text/cp437.h"
#include "store/ascii.h"
#include "store/codeword.h"
#include "store/data_file_format.h"
#include "store/text_form.h"
#include "store/text_form_syntax.h"

namespace hs {

namespace tf = text_form;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

size_t skip_blanks(std::string_view line, size_t p) {
    while (p < line.size() && tf::is_blank(line[p])) ++p;
    return p;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && tf::is_blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view word) {
    std::string out(word);
    ascii_lower_case(out.data(), out.size());
    return out;
}

// A decimal number with an optional sign and nothing else, taken as the
// data file's reader takes one.
bool parse_number(std::string_view text, int* value) {
    DecimalNumber number;
    for (const char c : text)
        if (!number.take(static_cast<unsigned char>(c))) return false;
    if (!number.complete()) return false;
    *value = number.value();
    return true;
}

// The first byte of the line that is not UTF-8, or npos.
size_t first_non_utf8(std::string_view line) {
    const auto* p = reinterpret_cast<const uint8_t*>(line.data());
    for (size_t i = 0; i < line.size();) {
        const Utf8Step step = utf8_step(p + i, line.size() - i);
        if (step.status != Utf8Step::Ok) return i;
        i += step.length;
    }
    return std::string_view::npos;
}

// A character as an error shows it: itself when it can be seen, else its number.
// Messages here are built with append: g++ 12 warns wrongly of overlapping
// copies in "literal" + std::string when optimising.
std::string shown(std::string_view utf8, char32_t code_point) {
    if (code_point < 32 || code_point == 127)
        return std::string("character ").append(std::to_string(code_point));
    return std::string("'").append(utf8).append("'");
}

// Turns the UTF-8 of a text (known to be well formed) into CP437. False,
// with what is wrong, at the first character that has no CP437 form or
// that a key cannot hold.
bool to_cp437(std::string_view utf8, std::string& out, std::string& what) {
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Step step = utf8_step(p + i, utf8.size() - i);
        const std::string_view one = utf8.substr(i, step.length);
        i += step.length;
        const int byte = unicode_to_cp437(step.code_point);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(step.code_point));
        if (byte < 0) {
            what = shown(one, step.code_point) + " (" + code + ") has no CP437 form";
            return false;
        }
        if (!data_file_can_hold(static_cast<unsigned char>(byte))) {
            what = shown(one, step.code_point);
            if (step.code_point >= 32)
                what += std::string(" (") + code + ") stands for CP437 character " +
                        std::to_string(byte);
            what += byte == 0               ? ", which ends a text"
                    : byte == kDosEndOfFile ? ", the end of a DOS file, which no key can hold"
                                            : ", the line end, which no key can hold";
            return false;
        }
        out += static_cast<char>(byte);
    }
    return true;
}

class Reader {
  public:
    Reader(const InterfaceState* data_file, TextForm& out) : data_file_(data_file), out_(out) {}

    std::vector<TextFormError> read(std::string_view text) {
        for (auto& page : out_.store.pages)
            for (KeyRecord& record : page)
                std::strcpy(record.description, "\n"), std::strcpy(record.contents, "\n");
        out_.colors = kDefaultColors;
        if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            text.remove_prefix(kByteOrderMark.size());

        while (!text.empty()) {
            ++line_number_;
            const size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            read_line(line);
        }
        finish_lock();
        return std::move(errors_);
    }

  private:
    enum Section { kNone, kDirectory, kOperation, kBadSection };

    void fail(std::string what, int line = 0) {
        errors_.push_back({line ? line : line_number_, std::move(what)});
    }

    void read_line(std::string_view line) {
        const size_t p = skip_blanks(line, 0);
        if (p == line.size() || line[p] == tf::kComment) return;  // comments may hold anything
        const size_t bad = first_non_utf8(line);
        if (bad != std::string_view::npos) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<uint8_t>(line[bad]));
            return fail(std::string("not UTF-8: the byte ") + byte + " in column " +
                        std::to_string(bad + 1));
        }
        if (line[p] == '[') return read_section(line.substr(p));

        size_t word_end = p;
        while (word_end < line.size() && (is_ascii_alnum(line[word_end]) || line[word_end] == '_'))
            ++word_end;
        const std::string word = lower(line.substr(p, word_end - p));
        for (int s = 0; s < kColorFieldCount; ++s)
            if (word == tf::kColourNames[s])
                return read_colour(s, setting_value(line, word_end, word));
        if (word == tf::kLockName) return read_lock(setting_value(line, word_end, word));

        size_t name_end = p;
        while (name_end < line.size() && !tf::is_blank(line[name_end]) &&
               line[name_end] != tf::kBar && line[name_end] != tf::kQuote)
            ++name_end;
        read_key(line.substr(p, name_end - p), line, name_end);
    }

    // What follows "name =" on a setting line; a null view (with the error
    // given) when the sign is missing.
    std::string_view setting_value(std::string_view line, size_t p, const std::string& name) {
        p = skip_blanks(line, p);
        if (p == line.size() || line[p] != '=') {
            fail("no '=' after " + name);
            return {};
        }
        return trim_end(line.substr(skip_blanks(line, p + 1)));
    }

    // [directory page N] or [operation page N].
    void read_section(std::string_view line) {
        section_ = kBadSection;
        const size_t close = line.find(']');
        const std::string_view heading =
            line.substr(0, close == std::string_view::npos ? line.size() : close + 1);
        const std::string unknown =
            std::string("unknown section '")
                .append(trim_end(heading))
                .append("' (the sections are [directory page N] and [operation page N])");
        if (close == std::string_view::npos || skip_blanks(line, close + 1) != line.size())
            return fail(unknown);
        std::string words[4];
        int count = 0;
        for (size_t p = skip_blanks(line, 1); p < close && count < 4; p = skip_blanks(line, p)) {
            size_t end = p;
            while (end < close && !tf::is_blank(line[end])) ++end;
            words[count++] = lower(line.substr(p, end - p));
            p = end;
        }
        if (count != 3 || words[1] != tf::kPageWord ||
            (words[0] != tf::kDirectoryWord && words[0] != tf::kOperationWord))
            return fail(unknown);
        if (words[2].size() != 1 || words[2][0] < '0' || words[2][0] > '9')
            return fail("no page " + words[2] + " (the pages are 0 to 9)");
        section_ = words[0] == tf::kDirectoryWord ? kDirectory : kOperation;
        page_ = words[2][0] - '0';
    }

    void read_colour(int setting, std::string_view value) {
        if (value.data() == nullptr) return;
        const char* name = tf::kColourNames[setting];
        if (colour_lines_[setting])
            return fail(std::string(name) + " is given twice (first on line " +
                        std::to_string(colour_lines_[setting]) + ")");
        colour_lines_[setting] = line_number_;
        int v;
        const std::string range =
            std::string("0 to ").append(std::to_string(kColorFields[setting].max));
        if (!parse_number(value, &v))
            return fail(std::string(name) + " must be a number from " + range);
        // A value the data file holds already stands, in range or not, so
        // that the text gives the file back as it was.
        int ColorScheme::*const member = kColorFields[setting].member;
        const bool held = data_file_ && data_file_->colors.*member == v;
        if ((v < 0 || v > kColorFields[setting].max) && !held)
            return fail(std::string(name) + " is " + std::to_string(v) + ", outside " + range);
        out_.colors.*member = v;
    }

    // lock = free | locked | N, then the codeword field if there is one.
    void read_lock(std::string_view value) {
        if (value.data() == nullptr) return;
        if (lock_line_)
            return fail("the lock line is given twice (first on line " +
                        std::to_string(lock_line_) + ")");
        lock_line_ = line_number_;
        size_t end = 0;
        while (end < value.size() && !tf::is_blank(value[end])) ++end;
        const std::string state = lower(value.substr(0, end));
        int flag = 0;
        if (state == tf::kLocked)
            flag = 1;
        else if (state != tf::kFree && !parse_number(state, &flag))
            return fail(
                "the lock line must read 'lock = free' or 'lock = locked', then the "
                "codeword's digest if there is one");
        std::string field;
        const std::string_view rest = value.substr(skip_blanks(value, end));
        if (!rest.empty()) {
            size_t p = 0;
            std::string utf8, what;
            if (!take_text(rest, p, false, utf8)) return;
            if (!to_cp437(utf8, field, what)) return fail("in the codeword's digest: " + what);
            if (field.size() >= kCodewordCapacity) return fail("the codeword's digest is too long");
        }
        lock_flag_ = flag;
        std::memcpy(codeword_, field.c_str(), field.size() + 1);
        if (data_file_ && !same_lock(*data_file_))
            fail(
                "the lock line is not the data file's; lock and free the keys with - inside "
                "hopscotter");
    }

    // The text's lock is the data file's: the same flag and codeword field,
    // or the digest of a codeword that the data file holds in the clear (the
    // text never shows one), which then goes in its place.
    bool same_lock(const InterfaceState& data_file) {
        if (lock_flag_ != data_file.lock_flag) return false;
        if (std::strcmp(codeword_, data_file.codeword) == 0) return true;
        if (data_file.codeword[0] == '\0' || is_stored_codeword(data_file.codeword) ||
            !is_stored_codeword(codeword_))
            return false;
        InterfaceState digest;
        std::memcpy(digest.codeword, codeword_, sizeof codeword_);
        if (!codeword_matches(digest, data_file.codeword)) return false;
        clear_codeword_digest_ = true;
        return true;
    }

    void finish_lock() {
        if (!data_file_) {
            out_.lock_flag = lock_flag_;
            std::memcpy(out_.codeword, codeword_, sizeof codeword_);
            return;
        }
        // Without a lock line the text counts as free, which only a free
        // data file is.
        if (!lock_line_ && data_file_->lock_flag != 0)
            fail("the lock line is missing, and the data file is locked; put it back", 1);
        out_.lock_flag = data_file_->lock_flag;
        std::memcpy(out_.codeword, clear_codeword_digest_ ? codeword_ : data_file_->codeword,
                    sizeof out_.codeword);
    }

    // A text from p: in quotes, or plain up to the bar (a description) or
    // to the end of the line (contents), blanks around it left out. p ends
    // on the bar or at the end of the line. False, with the error given,
    // when the text is malformed.
    bool take_text(std::string_view line, size_t& p, bool up_to_bar, std::string& utf8) {
        p = skip_blanks(line, p);
        if (p < line.size() && line[p] == tf::kQuote) {
            size_t i = p + 1;
            for (;;) {
                if (i >= line.size()) {
                    fail("a quoted text has no closing quote");
                    return false;
                }
                if (line[i] == tf::kQuote) {
                    if (i + 1 < line.size() && line[i + 1] == tf::kQuote) {
                        utf8 += tf::kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                utf8 += line[i++];
            }
            p = skip_blanks(line, i);
            if (up_to_bar && (p == line.size() || line[p] != tf::kBar)) {
                fail(p == line.size()
                         ? "no '|' between the description and the contents"
                         : "only blanks may stand between a closing quote and the '|'");
                return false;
            }
            if (!up_to_bar && p != line.size()) {
                fail("only blanks may follow a closing quote");
                return false;
            }
            return true;
        }
        if (!up_to_bar) {
            utf8 = trim_end(line.substr(p));
            p = line.size();
            return true;
        }
        const size_t bar = line.find(tf::kBar, p);
        if (bar == std::string_view::npos) {
            fail("no '|' between the description and the contents");
            return false;
        }
        utf8 = trim_end(line.substr(p, bar - p));
        p = bar;
        return true;
    }

    // A text of a key into its field, with its line end.
    bool take_key_text(std::string_view line, size_t& p, bool description, char* field) {
        std::string utf8, cp437, what;
        if (!take_text(line, p, description, utf8)) return false;
        const char* which = description ? "the description" : "the contents";
        if (!to_cp437(utf8, cp437, what)) {
            fail(std::string("in ") + which + ": " + what);
            return false;
        }
        const size_t max = description ? kDescriptionMax : kContentsMax;
        if (cp437.size() > max) {
            fail(std::string(which) + (description ? " has " : " have ") +
                 std::to_string(cp437.size()) + " characters; at most " + std::to_string(max) +
                 " fit");
            return false;
        }
        std::memcpy(field, cp437.data(), cp437.size());
        field[cp437.size()] = '\n';
        field[cp437.size() + 1] = '\0';
        return true;
    }

    void read_key(std::string_view name, std::string_view line, size_t p) {
        const int key = tf::key_index(name);
        const std::string shown_name = std::string("'").append(name).append("'");
        if (key < 0) {
            if (line.find(tf::kBar) == std::string_view::npos)
                return fail(
                    "not a key, a section or a setting: a key is written NAME "
                    "description | contents");
            if (section_ == kDirectory)
                return fail("unknown key " + shown_name + " (directory keys are F1 to F9)");
            if (section_ == kOperation)
                return fail("unknown key " + shown_name +
                            " (operation keys are A to Z and 0 to 9)");
            return fail("unknown key " + shown_name);
        }
        if (section_ == kBadSection) return;  // its heading has had its error
        const bool directory_key = key >= kFirstDirectoryKey;
        if (section_ == kNone)
            return fail("the key " + tf::key_name(key) + " comes before the first section ([" +
                        (directory_key ? tf::kDirectoryWord : tf::kOperationWord) + " page N])");
        if (directory_key != (section_ == kDirectory))
            return fail(tf::key_name(key) + " is " +
                        (directory_key ? "a directory key: it belongs under [directory page N]"
                                       : "an operation key: it belongs under [operation page N]"));

        KeyRecord record;
        if (!take_key_text(line, p, true, record.description)) return;
        ++p;  // the bar
        if (!take_key_text(line, p, false, record.contents)) return;

        const char* pane = section_ == kDirectory ? tf::kDirectoryWord : tf::kOperationWord;
        int& first = key_lines_[page_][key];
        if (first)
            return fail(tf::key_name(key) + " of " + pane + " page " + std::to_string(page_) +
                        " is given twice (first on line " + std::to_string(first) + ")");
        first = line_number_;
        out_.store.pages[page_][key] = record;
    }

    const InterfaceState* data_file_;
    TextForm& out_;
    std::vector<TextFormError> errors_;
    int line_number_ = 0;
    Section section_ = kNone;
    int page_ = 0;
    int key_lines_[kPages][kKeysPerPage] = {};  // where each key was given; 0 not yet
    int colour_lines_[kColorFieldCount] = {};
    int lock_line_ = 0;
    int lock_flag_ = 0;
    char codeword_[kCodewordCapacity] = {};
    bool clear_codeword_digest_ = false;
};

}  // namespace

std::vector<TextFormError> parse_text_form(std::string_view text, const InterfaceState* data_file,
                                           TextForm& out) {
    Reader reader(data_file, out);
    return reader.read(text);
}

}  // namespace hs
