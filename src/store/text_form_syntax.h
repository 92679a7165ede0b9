// The words and signs of the text form, shared by its writer and reader so
// that the two cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/key_store.h"

namespace hs::text_form {

// The names of the colour settings, in the order of kColorFields.
constexpr const char* kColourNames[kColorFieldCount] = {"header_background", "header_foreground",
                                                        "option_background", "option_foreground"};

constexpr const char* kLockName = "lock";
constexpr const char* kFree = "free";      // lock flag 0
constexpr const char* kLocked = "locked";  // lock flag 1; other flags are written as numbers

// The two kinds of section, [directory page N] and [operation page N].
constexpr const char* kDirectoryWord = "directory";
constexpr const char* kOperationWord = "operation";
constexpr const char* kPageWord = "page";

constexpr char kBar = '|';
constexpr char kQuote = '"';
constexpr char kComment = '#';
constexpr char kNoBreakSpace = static_cast<char>(255);  // CP437's blank that is not a space

// Blanks around a text and between the parts of a line.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A key is empty when both its texts are, line ends aside; the text form
// lists only the others.
inline bool is_empty(const KeyRecord& record) {
    return without_line_end(record.description).empty() &&
           without_line_end(record.contents).empty();
}

// A key's name: A-Z and 0-9 for the operation keys, F1-F9 for the directory keys.
inline std::string key_name(int key_index) {
    // F1-F9 take one digit each. Built a character at a time: g++ 12 warns
    // wrongly of overlapping copies in "F" + to_string() when optimising.
    std::string name;
    if (key_index >= kFirstDirectoryKey) {
        name += 'F';
        name += static_cast<char>('1' + (key_index - kFirstDirectoryKey));
    } else {
        name += key_character(key_index);
    }
    return name;
}

// The key index a name stands for, in either case: 0-35 for A-Z and 0-9,
// 36-44 for F1-F9, -1 for anything else.
inline int key_index(std::string_view name) {
    if (name.size() == 1) return key_index_of(name[0]);
    if (name.size() == 2 && (name[0] == 'F' || name[0] == 'f') && name[1] >= '1' && name[1] <= '9')
        return kFirstDirectoryKey + (name[1] - '1');
    return -1;
}

}  // namespace hs::text_form
