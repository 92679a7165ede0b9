// The key sequences terminals send, as tables of rows: supporting another
// terminal, or another key of one, means adding rows here. The key decoder
// reads the grammar of a sequence (ESC [ or ESC O, parameters, one final
// byte) and looks its number or final byte up in these tables; the terminal
// backend asks the terminfo entry for each capability of kCapabilities.
//
// A row names a key and the modifiers the sequence itself carries; a
// modifier parameter, in the forms that take one (ESC [ 1 ; m A, ESC [ n ; m
// ~), adds its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/scan_codes.h"

namespace hs::key_sequences {

struct Row {
    uint8_t code;  // the number n of ESC [ n ~, or a final byte
    PcKey key;
    uint8_t mods;
};

// ESC [ n ~ (and rxvt's ESC [ n ^ with Ctrl, $ with Shift, @ with both).
constexpr Row kTildeNumbers[] = {
    {1, PcKey::Home, 0},  // Linux console, screen, tmux; Find on the vt220
    {7, PcKey::Home, 0},  // rxvt
    {2, PcKey::Ins, 0},
    {3, PcKey::Del, 0},
    {4, PcKey::End, 0},  // Linux console, screen, tmux; Select on the vt220
    {8, PcKey::End, 0},  // rxvt
    {5, PcKey::PgUp, 0},
    {6, PcKey::PgDn, 0},
    {11, PcKey::F1, 0},
    {12, PcKey::F2, 0},
    {13, PcKey::F3, 0},
    {14, PcKey::F4, 0},
    {15, PcKey::F5, 0},
    {17, PcKey::F6, 0},
    {18, PcKey::F7, 0},
    {19, PcKey::F8, 0},
    {20, PcKey::F9, 0},
    {21, PcKey::F10, 0},
    {23, PcKey::F11, 0},
    {24, PcKey::F12, 0},
    // rxvt sends Shift+F3-F10 as the codes after F12 (Shift+F1 and Shift+F2
    // are the same as its F11 and F12).
    {25, PcKey::F3, mod::Shift},
    {26, PcKey::F4, mod::Shift},
    {28, PcKey::F5, mod::Shift},
    {29, PcKey::F6, mod::Shift},
    {31, PcKey::F7, mod::Shift},
    {32, PcKey::F8, mod::Shift},
    {33, PcKey::F9, mod::Shift},
    {34, PcKey::F10, mod::Shift},
};

// The Linux console sends its Shift+F1-F8 as the codes rxvt gives
// Shift+F3-F10: on the console these rows stand before kTildeNumbers'.
constexpr Row kLinuxConsoleTildeNumbers[] = {
    {25, PcKey::F1, mod::Shift}, {26, PcKey::F2, mod::Shift}, {28, PcKey::F3, mod::Shift},
    {29, PcKey::F4, mod::Shift}, {31, PcKey::F5, mod::Shift}, {32, PcKey::F6, mod::Shift},
    {33, PcKey::F7, mod::Shift}, {34, PcKey::F8, mod::Shift},
};

// The final byte of ESC [ X and ESC O X: the cursor keys, the keypad's
// middle key with Num Lock off (xterm, kitty, st) and F1-F4.
constexpr Row kFinalLetters[] = {
    {'A', PcKey::Up, 0},   {'B', PcKey::Down, 0}, {'C', PcKey::Right, 0},  {'D', PcKey::Left, 0},
    {'H', PcKey::Home, 0}, {'F', PcKey::End, 0},  {'E', PcKey::Center, 0}, {'P', PcKey::F1, 0},
    {'Q', PcKey::F2, 0},   {'R', PcKey::F3, 0},   {'S', PcKey::F4, 0},
};

// rxvt's lower-case arrows: ESC [ a-d with Shift, and (below) ESC O a-d with
// Ctrl. Only without parameters.
constexpr Row kCsiLowerArrows[] = {
    {'a', PcKey::Up, mod::Shift},
    {'b', PcKey::Down, mod::Shift},
    {'c', PcKey::Right, mod::Shift},
    {'d', PcKey::Left, mod::Shift},
};
constexpr Row kSs3LowerArrows[] = {
    {'a', PcKey::Up, mod::Ctrl},
    {'b', PcKey::Down, mod::Ctrl},
    {'c', PcKey::Right, mod::Ctrl},
    {'d', PcKey::Left, mod::Ctrl},
};

// The Linux console's F1-F5: ESC [ [ A-E.
constexpr Row kLinuxConsoleFinals[] = {
    {'A', PcKey::F1, 0}, {'B', PcKey::F2, 0}, {'C', PcKey::F3, 0},
    {'D', PcKey::F4, 0}, {'E', PcKey::F5, 0},
};

// The keypad in application mode, ESC O X: the character of each key. The
// digits and the point come so from xterm (with Num Lock on, where it is
// told not to send plain digits), the vt100 and the Linux console.
struct KeypadRow {
    uint8_t final;
    uint8_t ch;
};
constexpr KeypadRow kKeypad[] = {
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'},
    {'w', '7'}, {'x', '8'}, {'y', '9'}, {'M', 13},  {'I', 9},   {'X', '='}, {'j', '*'},
    {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'},
};

// rxvt-unicode sends the keys of the digits and the point as these finals
// only with Num Lock off, when they are the cursor block (Num Lock on, they
// type their digits), and st sends its keypad's arrows so: in those
// terminals the rows below stand before kKeypad's. A pad arrow must never
// type the digit that would start an operation key.
constexpr Row kKeypadCursorBlock[] = {
    {'x', PcKey::Up, 0},     {'r', PcKey::Down, 0}, {'t', PcKey::Left, 0}, {'v', PcKey::Right, 0},
    {'w', PcKey::Home, 0},   {'q', PcKey::End, 0},  {'y', PcKey::PgUp, 0}, {'s', PcKey::PgDn, 0},
    {'u', PcKey::Center, 0}, {'p', PcKey::Ins, 0},  {'n', PcKey::Del, 0},
};
// Those terminals, by their TERM: the name alone or followed by '-' and
// more (st-256color, rxvt-unicode-256color).
constexpr const char* kKeypadCursorBlockTerminals[] = {"st", "rxvt"};

// Capabilities of the terminfo entry whose sequences the decoder learns at
// start, beyond what the tables above give (a sequence they know keeps its
// meaning). kf13 and up are the shifted, control and alt function keys in
// the numbering xterm's descriptions use.
struct CapabilityRow {
    const char* name;
    PcKey key;
    uint8_t mods;
};
constexpr CapabilityRow kCapabilities[] = {
    {"kf1", PcKey::F1, 0},
    {"kf2", PcKey::F2, 0},
    {"kf3", PcKey::F3, 0},
    {"kf4", PcKey::F4, 0},
    {"kf5", PcKey::F5, 0},
    {"kf6", PcKey::F6, 0},
    {"kf7", PcKey::F7, 0},
    {"kf8", PcKey::F8, 0},
    {"kf9", PcKey::F9, 0},
    {"kf10", PcKey::F10, 0},
    {"kf13", PcKey::F1, mod::Shift},
    {"kf14", PcKey::F2, mod::Shift},
    {"kf15", PcKey::F3, mod::Shift},
    {"kf16", PcKey::F4, mod::Shift},
    {"kf17", PcKey::F5, mod::Shift},
    {"kf18", PcKey::F6, mod::Shift},
    {"kf19", PcKey::F7, mod::Shift},
    {"kf20", PcKey::F8, mod::Shift},
    {"kf21", PcKey::F9, mod::Shift},
    {"kf22", PcKey::F10, mod::Shift},
    {"kf25", PcKey::F1, mod::Ctrl},
    {"kf26", PcKey::F2, mod::Ctrl},
    {"kf27", PcKey::F3, mod::Ctrl},
    {"kf28", PcKey::F4, mod::Ctrl},
    {"kf29", PcKey::F5, mod::Ctrl},
    {"kf30", PcKey::F6, mod::Ctrl},
    {"kf31", PcKey::F7, mod::Ctrl},
    {"kf32", PcKey::F8, mod::Ctrl},
    {"kf33", PcKey::F9, mod::Ctrl},
    {"kf34", PcKey::F10, mod::Ctrl},
    {"kf49", PcKey::F1, mod::Alt},
    {"kf50", PcKey::F2, mod::Alt},
    {"kf51", PcKey::F3, mod::Alt},
    {"kf52", PcKey::F4, mod::Alt},
    {"kf53", PcKey::F5, mod::Alt},
    {"kf54", PcKey::F6, mod::Alt},
    {"kf55", PcKey::F7, mod::Alt},
    {"kf56", PcKey::F8, mod::Alt},
    {"kf57", PcKey::F9, mod::Alt},
    {"kf58", PcKey::F10, mod::Alt},
    {"khome", PcKey::Home, 0},
    {"kcuu1", PcKey::Up, 0},
    {"kpp", PcKey::PgUp, 0},
    {"kcub1", PcKey::Left, 0},
    {"kcuf1", PcKey::Right, 0},
    {"kend", PcKey::End, 0},
    {"kcud1", PcKey::Down, 0},
    {"knp", PcKey::PgDn, 0},
    {"kich1", PcKey::Ins, 0},
    {"kdch1", PcKey::Del, 0},
    {"kb2", PcKey::Center, 0},  // ESC [ G on the Linux console
    {"kcbt", PcKey::Tab, mod::Shift},
    {"kLFT5", PcKey::Left, mod::Ctrl},
    {"kRIT5", PcKey::Right, mod::Ctrl},
    {"kEND5", PcKey::End, mod::Ctrl},
    {"kNXT5", PcKey::PgDn, mod::Ctrl},
    {"kHOM5", PcKey::Home, mod::Ctrl},
    {"kPRV5", PcKey::PgUp, mod::Ctrl},
};

// The progressive-enhancement keyboard protocol sends a key as ESC [ code ;
// modifiers u, where the usual forms are ambiguous. A key that types means
// what the terminal's usual form of it means: the decoder makes those bytes
// from the rows below and decodes them as it always does.
//
// Esc, Enter, Tab and Backspace, which the protocol sends with every
// modifier, where the usual forms mostly lose it: what the PC gives for
// each (pc_control_key), so that Shift+Esc is Esc and Ctrl+Enter a line
// feed, as on the PC.
struct ProtocolControlRow {
    uint8_t code;
    ControlKey key;
};
constexpr ProtocolControlRow kProtocolControls[] = {
    {27, ControlKey::Esc},
    {13, ControlKey::Enter},
    {9, ControlKey::Tab},
    {127, ControlKey::Backspace},
};

// The keys that type a character and have usual forms with modifiers (the
// main block of a US keyboard): Shift gives the shifted character, Alt an Esc
// before it, Ctrl the control character.
struct ProtocolTextRow {
    uint8_t key;
    uint8_t shifted;
    uint8_t ctrl;  // 0: Ctrl with this key types nothing
};
constexpr ProtocolTextRow kProtocolText[] = {
    {'`', '~', 0},   {'1', '!', '1'}, {'2', '@', 0},  {'3', '#', 27},  {'4', '$', 28},
    {'5', '%', 29},  {'6', '^', 30},  {'7', '&', 31}, {'8', '*', 127}, {'9', '(', '9'},
    {'0', ')', '0'}, {'-', '_', 0},   {'=', '+', 0},  {'[', '{', 27},  {']', '}', 29},
    {'\\', '|', 28}, {';', ':', 0},   {'\'', '"', 0}, {',', '<', 0},   {'.', '>', 0},
    {'/', '?', 31},
};

// The keypad, which the protocol sends with codes of its own: the keys that
// type a character (Enter among them), and the cursor block with the middle
// key.
struct ProtocolKeypadRow {
    uint32_t code;
    uint8_t ch;
};
constexpr ProtocolKeypadRow kProtocolKeypadText[] = {
    {57399, '0'}, {57400, '1'}, {57401, '2'}, {57402, '3'}, {57403, '4'}, {57404, '5'},
    {57405, '6'}, {57406, '7'}, {57407, '8'}, {57408, '9'}, {57409, '.'}, {57410, '/'},
    {57411, '*'}, {57412, '-'}, {57413, '+'}, {57414, 13},  {57415, '='},
};
struct ProtocolKeypadKeyRow {
    uint32_t code;
    PcKey key;
};
constexpr ProtocolKeypadKeyRow kProtocolKeypadKeys[] = {
    {57417, PcKey::Left}, {57418, PcKey::Right}, {57419, PcKey::Up},     {57420, PcKey::Down},
    {57421, PcKey::PgUp}, {57422, PcKey::PgDn},  {57423, PcKey::Home},   {57424, PcKey::End},
    {57425, PcKey::Ins},  {57426, PcKey::Del},   {57427, PcKey::Center},
};

// The row whose code is code, or null.
template <size_t N>
constexpr const Row* find(const Row (&rows)[N], int code) {
    for (const Row& row : rows)
        if (row.code == code) return &row;
    return nullptr;
}

}  // namespace hs::key_sequences
