/*
 * Feeds the program input from a queue and records what it does in return. push_keys splits a
 * script into names, events and plain bytes, which go through push_item into keys_ along with what
 * the other push calls append. wait_keystroke draws items through feed_ until one gives a
 * keystroke for the read at hand. Both an empty queue and the program's end leave as exceptions,
 * so whoever runs the program on this backend must catch them.
 */
#include "platform/scripted_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/console.h"
#include "platform/pc/scan_codes.h"
#include "platform/system/monotonic_clock.h"
#include "platform/text/visible_text.h"

namespace hs {

namespace {

struct NamedKey {
    const char* name;
    Keystroke key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", {27, 0}},
    {"Tab", {9, 0}},
    {"Enter", {13, 0}},
    {"BS", {8, 0}},
    {"lt", {'<', 0}},
    {"S-Tab", {0, scan::ShiftTab}},
    {"Home", {0, scan::Home}},
    {"Up", {0, scan::Up}},
    {"PgUp", {0, scan::PgUp}},
    {"Left", {0, scan::Left}},
    {"Right", {0, scan::Right}},
    {"End", {0, scan::End}},
    {"Down", {0, scan::Down}},
    {"PgDn", {0, scan::PgDn}},
    {"Ins", {0, scan::Ins}},
    {"Del", {0, scan::Del}},
    {"C-Left", {0, scan::CtrlLeft}},
    {"C-Right", {0, scan::CtrlRight}},
    {"C-End", {0, scan::CtrlEnd}},
    {"C-PgDn", {0, scan::CtrlPgDn}},
    {"C-Home", {0, scan::CtrlHome}},
    {"C-PgUp", {0, scan::CtrlPgUp}},
};

// A whole decimal number and nothing after it.
bool whole_number(const char* text, int* value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The upper limit lets callers cast the number to a byte without loss. A number too large for
    // a long comes back from strtol as LONG_MAX and is refused here too.
    if (end == text || *end != '\0' || v < 0 || v > 255) return false;
    *value = static_cast<int>(v);
    return true;
}

bool parse_name(const char* name, size_t len, Keystroke* out) {
    char buf[32];
    // The name ends at '>' rather than at a null, hence the copy. One of 32 characters or more is
    // refused here but may still be an event, such as a long paste.
    if (len == 0 || len >= sizeof buf) return false;
    std::memcpy(buf, name, len);
    buf[len] = '\0';
    for (const auto& k : kNamedKeys)
        if (std::strcmp(buf, k.name) == 0) return *out = k.key, true;
    int n = 0;
    const char* prefix_end = buf;
    int base = scan::F1;
    if (std::strncmp(buf, "S-F", 3) == 0)
        base = scan::ShiftF1, prefix_end = buf + 3;
    else if (std::strncmp(buf, "C-F", 3) == 0)
        base = scan::CtrlF1, prefix_end = buf + 3;
    else if (std::strncmp(buf, "A-F", 3) == 0)
        base = scan::AltF1, prefix_end = buf + 3;
    else if (buf[0] == 'F')
        prefix_end = buf + 1;
    // C-F5 gives 94 + 5 - 1 = 98. C-F has no number after its prefix, so it falls through to Ctrl
    // with a letter and gives 6.
    if (prefix_end != buf && whole_number(prefix_end, &n) && n >= 1 && n <= 10) {
        *out = Keystroke{0, static_cast<uint8_t>(base + n - 1)};
        return true;
    }
    if (len == 3 && buf[1] == '-' && buf[0] == 'C') {
        const char c = buf[2];
        if (c >= 'a' && c <= 'z')
            return *out = Keystroke{static_cast<uint8_t>(c - 'a' + 1), 0}, true;
        if (c >= 'A' && c <= 'Z')
            return *out = Keystroke{static_cast<uint8_t>(c - 'A' + 1), 0}, true;
    }
    if (len == 3 && buf[1] == '-' && buf[0] == 'A') {
        const char c = buf[2];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return *out = Keystroke{0, alt_scan(static_cast<uint8_t>(c))}, true;
    }
    if (std::strncmp(buf, "Chr:", 4) == 0 && whole_number(buf + 4, &n))
        return *out = Keystroke{static_cast<uint8_t>(n), 0}, true;
    if (std::strncmp(buf, "Ext:", 4) == 0 && whole_number(buf + 4, &n))
        return *out = Keystroke{0, static_cast<uint8_t>(n)}, true;
    return false;
}

}  // namespace

void ScriptedBackend::push_item(const Item& item) {
    // Items already read still count, so the limit is on everything pushed since clear_keys; past
    // it an item is dropped without a sign.
    if (key_count_ < kMaxKeys) keys_[key_count_++] = item;
}

void ScriptedBackend::push_key(Keystroke k) {
    Item item;
    item.key = k;
    push_item(item);
}

void ScriptedBackend::push_mouse(const MouseEvent& event) {
    Item item;
    item.kind = InputEvent::kMouse;
    item.action = event.action;
    // An item keeps row and column in a byte each. parse_event lets through only 1 to 255; a
    // direct caller must stay within a byte too.
    item.row = static_cast<uint8_t>(event.row);
    item.col = static_cast<uint8_t>(event.col);
    push_item(item);
}

void ScriptedBackend::push_paste(const char* text, size_t len) {
    Item mark;
    mark.kind = InputEvent::kPasteStart;
    push_item(mark);
    // Pasted bytes are queued as ordinary keys; only the marks around them set them apart. Pasting
    // two bytes takes four places.
    for (size_t i = 0; i < len; ++i) push_key(plain_key(static_cast<uint8_t>(text[i])));
    mark.kind = InputEvent::kPasteEnd;
    push_item(mark);
}

// <Paste:TEXT>, <Click:R,C>, <WheelUp:R,C>, <WheelDown:R,C>: name is what
// stands between the angle brackets.
bool ScriptedBackend::parse_event(const char* name, size_t len) {
    if (len >= 6 && std::strncmp(name, "Paste:", 6) == 0) {
        push_paste(name + 6, len - 6);
        return true;
    }
    const struct {
        const char* prefix;
        MouseEvent::Action action;
    } kMouse[] = {{"Click:", MouseEvent::kClick},
                  {"WheelUp:", MouseEvent::kWheelUp},
                  {"WheelDown:", MouseEvent::kWheelDown}};
    for (const auto& m : kMouse) {
        const size_t n = std::strlen(m.prefix);
        if (len <= n || std::strncmp(name, m.prefix, n) != 0) continue;
        // R,C: two whole numbers from 1 to 255.
        int values[2] = {0, 0}, which = 0;
        for (size_t i = n; i < len; ++i) {
            const char c = name[i];
            if (c == ',' && which == 0 && values[0] > 0) {
                which = 1;
            } else if (c >= '0' && c <= '9' && values[which] <= 255) {
                // The test made before a digit is added bounds the value at 2559, so a long run of
                // digits cannot overflow; the range check after the loop refuses what is above
                // 255.
                values[which] = values[which] * 10 + (c - '0');
            } else {
                return false;
            }
        }
        if (which != 1 || values[0] < 1 || values[0] > 255 || values[1] < 1 || values[1] > 255)
            return false;
        push_mouse(MouseEvent{m.action, values[0], values[1]});
        return true;
    }
    return false;
}

bool ScriptedBackend::push_keys(const char* script) {
    for (const char* p = script; *p;) {
        if (*p == '<') {
            const char* close = std::strchr(p + 1, '>');
            const size_t len = close ? static_cast<size_t>(close - p - 1) : 0;
            Keystroke k;
            if (close && parse_name(p + 1, len, &k)) {
                push_key(k);
                p = close + 1;
                continue;
            }
            if (close && parse_event(p + 1, len)) {
                p = close + 1;
                continue;
            }
            // Keys queued before the bad name stay in the queue. A '<' without a closing '>' ends
            // here as well.
            return false;
        }
        push_key(Keystroke{static_cast<uint8_t>(*p), 0});
        ++p;
    }
    return true;
}

const RecordedCommand& ScriptedBackend::recent_command(size_t n) const {
    static const RecordedCommand kNone{};
    if (n >= commands_run_ || n >= kMaxRecorded) return kNone;
    // The records form a ring. After 70 commands, n = 0 reads slot 69 % 64 = 5 and n = 63 reads
    // slot 6, the oldest one kept.
    return recorded_[(commands_run_ - 1 - n) % kMaxRecorded];
}

Keystroke ScriptedBackend::wait_keystroke(const Console& console, const KeyWait& wait) {
    ++waits_;
    if (wait_hook_) wait_hook_(wait_hook_data_, console);
    Keystroke key;
    // What feed_ still owes goes out before a new item is drawn, so a read can succeed with the
    // queue empty.
    if (feed_.owed(wait, key)) return key;
    for (;;) {
        if (key_next_ >= key_count_) throw KeysExhausted{};
        const Item& item = keys_[key_next_++];
        InputEvent event;
        event.kind = item.kind;
        event.key = item.key;
        event.mouse = MouseEvent{item.action, item.row, item.col};
        // An item that gives this read nothing is used up all the same, so KeysExhausted can come
        // although items were left at the call.
        if (feed_.take(event, wait, key)) return key;
    }
}

void ScriptedBackend::show(const Console& console) {
    ++shows_;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            const uint8_t ch = console.cell(r, c).ch;
            // A null here would cut short the string that shown_row returns.
            shown_[r - 1][c - 1] = static_cast<char>(ch == 0 ? ' ' : ch);
        }
        shown_[r - 1][kScreenCols] = '\0';
    }
}

void ScriptedBackend::sleep_until(const Console&, int32_t deadline_ms) {
    ++sleeps_;
    // A deadline already reached leaves the clock alone, so sleeping does not turn it back.
    if (ms_left(deadline_ms, clock_) > 0) clock_ = deadline_ms;
}

CommandEnd ScriptedBackend::run_command(Console& console, const char* line,
                                        const char* host_directory) {
    RecordedCommand& r = recorded_[commands_run_ % kMaxRecorded];
    std::snprintf(r.line, sizeof r.line, "%s", line);
    std::snprintf(r.directory, sizeof r.directory, "%s", host_directory ? host_directory : "");
    ++commands_run_;
    command_row_ = console.cursor_row();
    command_col_ = console.cursor_col();
    return command_end_;
}

void ScriptedBackend::end(int status) {
    throw ProgramEnded{status};
}

void ScriptedBackend::note_for_exit(const char* line) {
    // In the form the terminal backend prints it.
    const size_t used = std::strlen(notes_);
    // The newline and the null need two bytes; with less room the note is dropped whole and the
    // earlier ones stay.
    if (used + 2 > sizeof notes_) return;
    const size_t len = visible_text(line, notes_ + used, sizeof notes_ - used - 1);
    notes_[used + len] = '\n';
    notes_[used + len + 1] = '\0';
}

}  // namespace hs
