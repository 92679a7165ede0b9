#include "platform/text/host_text.h"

#include <gtest/gtest.h>

#include <string>

namespace hs {
namespace {

// The converted text, or "!" and what went wrong.
std::string convert(const std::string& text, bool utf8, size_t cap = 16) {
    std::string out(cap, '#');
    switch (host_text_to_cp437(text.c_str(), utf8, out.data(), cap)) {
        case HostText::kConverted:
            return out.c_str();
        case HostText::kNoForm:
            return "!no form";
        case HostText::kTooLong:
            return "!too long";
    }
    return "!?";
}

TEST(HostText, ConvertsAsTheKeyboardReadsTypedCharacters) {
    const struct {
        const char* text;
        bool utf8;
        const char* result;
    } cases[] = {
        {"", true, ""},
        {"Bak", true, "Bak"},
        {"\xC3\xA9t\xC3\xA9", true, "\x82t\x82"},  // été
        {"\xC3\x89", true, "\x90"},                // É
        {"\xC3\x9F\xCE\xB2", true, "\xE1\xE1"},    // ß, and β drawn the same
        {"\xC2\xA0", true, "\xFF"},                // the no-break space
        {"\xE2\x94\x80", true, "\xC4"},            // a box-drawing line
        // In a one-byte locale every byte is a character, read as Latin-1.
        {"\xE9t\xE9", false, "\x82t\x82"},
        {"\xC4", false, "\x8E"},  // Ä
        // No form: none in code page 437, malformed or cut-off UTF-8, control
        // characters, and the pictures that stand for them.
        {"\xE6\x97\xA5", true, "!no form"},            // 日
        {"\xE2\x82\xAC", true, "!no form"},            // €
        {"\xC3", true, "!no form"},                    // cut off
        {"\xC3t", true, "!no form"},                   // broken
        {"\xFF", true, "!no form"},                    // never UTF-8
        {"\xC0\xA9", true, "!no form"},                // overlong
        {"a\tb", true, "!no form"},                    // Tab
        {"\x1B", false, "!no form"},                   // Esc
        {"\x7F", true, "!no form"},                    // Delete
        {"\xE2\x98\xBA", true, "!no form"},            // ☺, the picture of byte 1
        {"\xE2\x86\x90", true, "!no form"},            // ←, the picture of byte 27
        {"\xE2\x8C\x82", true, "!no form"},            // ⌂, the picture of byte 127
        {"\x80", false, "!no form"},                   // U+0080
        {"123456789012345", true, "123456789012345"},  // fills 16 bytes
        {"1234567890123456", true, "!too long"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true,
         "\x82\x82\x82\x82\x82\x82\x82\x82"},  // counted in characters, not bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convert(c.text, c.utf8), c.result);
    }
    EXPECT_EQ(convert("a", true, 1), "!too long");
    EXPECT_EQ(convert("", true, 1), "");
}

}  // namespace
}  // namespace hs
