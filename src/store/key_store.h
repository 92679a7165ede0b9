// Everything the user programs: ten pages of 45 keys, each with a short
// description for the screen and contents (a path or a command line), and
// the settings of the running interface. Fixed capacity throughout.
#pragma once

#include <cstddef>
#include <string_view>

namespace hs {

constexpr int kPages = 10;
constexpr int kKeysPerPage = 45;
constexpr int kOperationKeys = 36;      // A-Z, 0-9: key indices 0-35
constexpr int kFirstDirectoryKey = 36;  // F1-F9: key indices 36-44
constexpr int kDescriptionMax = 20;
constexpr int kContentsMax = 50;
// The $ parameters an operation key's command line asks for, at most.
constexpr int kMaxParameters = 5;
constexpr int kClearCodewordMax = 12;
// A stored digest, or a codeword in the clear, with its terminator. A field
// in the stored form is kept whole and written back as it was read, and
// one edited by hand may be longer than any digest the system makes (at
// most 383 characters): fields of up to 4095 characters are; the reader
// keeps the first 4095 of a longer one.
constexpr size_t kCodewordCapacity = 4096;
constexpr size_t kDataFileNameCapacity = 12;

// A stored text keeps its line end, one '\n', as its last character, except
// an empty text (never filled) or one read from a final line with none.
struct KeyRecord {
    char description[kDescriptionMax + 2];
    char contents[kContentsMax + 2];
};

struct KeyStore {
    KeyRecord pages[kPages][kKeysPerPage];
};

struct ColorScheme {
    int header_background = 0;
    int header_foreground = 0;
    int option_background = 0;
    int option_foreground = 0;
    bool operator==(const ColorScheme&) const = default;
};

// The largest colour numbers the screen has: backgrounds 0-7, text colours
// 0-15.
constexpr int kBackgroundColorMax = 7;
constexpr int kTextColorMax = 15;

// The colours of a data file without a colour line.
constexpr ColorScheme kDefaultColors{7, 0, 0, 7};

// The four colours in the order of the data file's colour line, each with
// its largest value.
struct ColorField {
    int ColorScheme::*member;
    int max;
};
constexpr int kColorFieldCount = 4;
constexpr ColorField kColorFields[kColorFieldCount] = {
    {&ColorScheme::header_background, kBackgroundColorMax},
    {&ColorScheme::header_foreground, kTextColorMax},
    {&ColorScheme::option_background, kBackgroundColorMax},
    {&ColorScheme::option_foreground, kTextColorMax},
};

enum Pane { kDirectoryPane = 0, kOperationPane = 2 };

struct InterfaceState {
    int active_pane = kDirectoryPane;
    int directory_page = 0;
    int operation_page = 0;
    int auto_mode = 0;
    int auto_option_key = 0;
    int color_change_active = 0;
    int lock_flag = 0;
    char codeword[kCodewordCapacity] = {};  // stored digest, clear text, or empty
    ColorScheme colors;
    char data_file_name[kDataFileNameCapacity] = {};
};

// The record a key index names on the pages shown: directory keys on the
// directory page, operation keys on the operation page.
KeyRecord& current_record(KeyStore& store, const InterfaceState& state, int key_index);

// The text less its final line end. A text without one, an empty text
// included, is the whole text.
inline std::string_view without_line_end(const char* text) {
    std::string_view v(text);
    if (!v.empty() && v.back() == '\n') v.remove_suffix(1);
    return v;
}
// The same, copied into out (capacity out_cap), cut to fit.
void text_without_line_end(const char* text, char* out, size_t out_cap);

// The key character of an operation key index: A-Z, then 0-9.
inline char key_character(int key_index) {
    return key_index < 26 ? static_cast<char>('A' + key_index)
                          : static_cast<char>('0' + (key_index - 26));
}
// The other way: the operation key index of a character, a letter in either
// case or a digit; -1 for any other character.
inline int key_index_of(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    return -1;
}

}  // namespace hs
