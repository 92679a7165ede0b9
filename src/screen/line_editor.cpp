// The line editor keeps its text in a working copy of its own and changes the
// screen only where a key changes it: every key writes the places it alters
// through write_char and backspaces the screen cursor to where the text
// cursor is. The screen is never read and never redrawn as a whole, so the
// field takes whatever colours the information window has at those places.
#include "screen/line_editor.h"

#include <cstdint>
#include <cstring>

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/scan_codes.h"
#include "store/data_file_format.h"

namespace hs {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBlank = '_';
constexpr uint8_t kStar = '*';

// White space as the word moves see it; bytes 128-255 are never white space.
bool is_white_space(uint8_t c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// Bytes kept out of the text: those no key can hold, since they would break
// a line of the data file (a line feed splits the record, 26 ends the file
// for DOS text readers), and 3 (Ctrl+C), a key the user presses to get out,
// not to type.
bool is_refused_byte(uint8_t c) {
    return !data_file_can_hold(c) || c == 3;
}

class LineEditor {
  public:
    LineEditor(Console& console, int max_length, bool masked, const EarlierAnswers* earlier)
        : console_(console), max_(max_length), masked_(masked), earlier_(earlier) {
        text_[0] = 0;
    }

    // n underscores, then back to the first of them.
    void draw_field() {
        for (int i = 0; i < max_; ++i) put(kBlank);
        back(max_);
    }

    // Acts on one key; code is the character, or the scan code when the key
    // came as a 0 byte first. Returns the status after the key.
    InputStatus act(uint8_t code, bool extended) {
        if (code == kEscape) return kCancelled;
        if (code == kEnter) return kAccepted;
        if (code == kBackspace) {
            backspace();
        } else if (extended) {
            navigate(code);
        } else if (!is_refused_byte(code)) {
            type(code);
        }
        return kEditing;
    }

    void copy_to(char* destination) const {
        std::memcpy(destination, text_, static_cast<size_t>(length_) + 1);
    }

  private:
    void navigate(uint8_t scan_code) {
        // Masked entry keeps the cursor at the end of the text, and recalls
        // no answer: of the extended keys only Ctrl+Home, which deletes
        // backwards, applies.
        if (masked_ && scan_code != scan::CtrlHome) return;
        switch (scan_code) {
            case scan::Left:
                if (cursor_ > 0) step_left();
                break;
            case scan::Right:
                if (cursor_ < length_) step_right();
                break;
            case scan::Home:
                while (cursor_ > 0) step_left();
                break;
            case scan::End:
                while (cursor_ < length_) step_right();
                break;
            case scan::Ins:
                insert_ = !insert_;
                break;
            case scan::Del:
                if (cursor_ < length_) delete_under_cursor();
                break;
            case scan::CtrlEnd:
                delete_to_end();
                break;
            case scan::CtrlHome:
                delete_to_start();
                break;
            case scan::CtrlRight:
                word_right();
                break;
            case scan::CtrlLeft:
                word_left();
                break;
            case scan::Up:
                recall(age_ + 1);
                break;
            case scan::Down:
                if (age_ >= 0) recall(age_ - 1);
                break;
            default:
                break;  // an extended key the editor has no use for
        }
    }

    void type(uint8_t c) {
        if (cursor_ == max_) return;
        if (insert_ && cursor_ < length_) {
            if (length_ == max_) return;  // no room to push the tail right
            std::memmove(text_ + cursor_ + 1, text_ + cursor_,
                         static_cast<size_t>(length_ - cursor_) + 1);
            text_[cursor_] = c;
            ++length_;
            ++cursor_;
            put_shown(c);
            put_text(cursor_, length_);
            back(length_ - cursor_);
            return;
        }
        text_[cursor_] = c;
        ++cursor_;
        if (cursor_ > length_) {
            length_ = cursor_;
            text_[length_] = 0;
        }
        put_shown(c);
    }

    void delete_under_cursor() {
        std::memmove(text_ + cursor_, text_ + cursor_ + 1, static_cast<size_t>(length_ - cursor_));
        --length_;
        put_text(cursor_, length_);
        put(kBlank);
        back(length_ + 1 - cursor_);
    }

    void backspace() {
        if (cursor_ == 0) return;
        if (cursor_ == length_) {
            put(kBackspace);
            put(kBlank);
            put(kBackspace);
            --length_;
            cursor_ = length_;
            text_[length_] = 0;
            return;
        }
        const int old_cursor = cursor_;
        std::memmove(text_ + old_cursor - 1, text_ + old_cursor,
                     static_cast<size_t>(length_ - old_cursor) + 1);
        --length_;
        cursor_ = old_cursor - 1;
        put(kBackspace);
        put_text(cursor_, length_);
        put(kBlank);
        back(length_ - old_cursor + 2);
    }

    void delete_to_end() {
        const int removed = length_ - cursor_;
        for (int i = 0; i < removed; ++i) put(kBlank);
        back(removed);
        length_ = cursor_;
        text_[length_] = 0;
    }

    // One backspace at a time, so the screen goes through the same steps as
    // under repeated Backspace presses.
    void delete_to_start() {
        while (cursor_ > 0) backspace();
    }

    // Two phases, each taking its first step before looking at a character:
    // past the white space ahead, then to the end of the word after it.
    void word_right() {
        if (cursor_ < length_) {
            do step_right();
            while (cursor_ < length_ && is_white_space(text_[cursor_]));
        }
        if (cursor_ < length_) {
            do step_right();
            while (cursor_ < length_ && !is_white_space(text_[cursor_]));
        }
    }

    void word_left() {
        if (cursor_ > 0) {
            do step_left();
            while (cursor_ > 0 && is_white_space(text_[cursor_]));
        }
        if (cursor_ > 0) {
            do step_left();
            while (cursor_ > 0 && !is_white_space(text_[cursor_]));
        }
    }

    // The earlier answer age steps back in place of the text, or the empty
    // field for age -1; an age with no answer changes nothing. Written: back
    // to the field's start, the new text, and underscores over what is left
    // of the old one.
    void recall(int age) {
        const char* answer = age < 0 ? "" : earlier_ ? earlier_->answer(age) : nullptr;
        if (!answer) return;
        const int old_length = length_;
        back(cursor_);
        length_ = 0;
        for (const char* p = answer; *p && length_ < max_; ++p) {
            const auto c = static_cast<uint8_t>(*p);
            if (!is_refused_byte(c)) text_[length_++] = c;
        }
        text_[length_] = 0;
        put_text(0, length_);
        for (int i = length_; i < old_length; ++i) put(kBlank);
        back(old_length - length_);
        cursor_ = length_;
        insert_ = true;
        age_ = age;
    }

    void step_right() {
        put_shown(text_[cursor_]);
        ++cursor_;
    }

    void step_left() {
        put(kBackspace);
        --cursor_;
    }

    void put(uint8_t c) { console_.write_char(c); }
    // A character of the text as the field shows it.
    void put_shown(uint8_t c) { put(masked_ ? kStar : c); }
    void put_text(int from, int to) {
        for (int i = from; i < to; ++i) put_shown(text_[i]);
    }
    void back(int count) {
        for (int i = 0; i < count; ++i) put(kBackspace);
    }

    Console& console_;
    const int max_;
    const bool masked_;
    const EarlierAnswers* const earlier_;
    int age_ = -1;  // the earlier answer the text came from; -1 for none
    bool insert_ = true;
    int length_ = 0;
    int cursor_ = 0;
    uint8_t text_[kEditMax + 1];
};

}  // namespace

void edit_line(Context& ctx, int max_length, char* destination, bool masked,
               const EarlierAnswers* earlier) {
    // The working copy holds kEditMax characters; a larger request would
    // run past it.
    if (max_length < 0) max_length = 0;
    if (max_length > kEditMax) max_length = kEditMax;

    LineEditor editor(ctx.console, max_length, masked, earlier);
    ctx.input_status = kEditing;
    editor.draw_field();
    while (ctx.input_status == kEditing) {
        // The field's own read: text pasted into it is typed.
        uint8_t code = ctx.keyboard.read_field_char();
        const bool extended = code == 0;
        if (extended) code = ctx.keyboard.read_field_char();
        ctx.input_status = editor.act(code, extended);
    }
    if (ctx.input_status == kAccepted) editor.copy_to(destination);
}

}  // namespace hs
