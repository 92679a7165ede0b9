// Lines for standard error: control characters of every kind show as text
// and never reach the terminal as themselves.
#include "platform/text/visible_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace hs {
namespace {

std::string visible(const std::string& text, bool utf8, size_t cap = 256) {
    char out[256];
    const size_t len = visible_text(text.c_str(), utf8, out, cap);
    EXPECT_EQ(len, std::string(out).size());
    return out;
}

TEST(VisibleText, ControlCharactersShowEscaped) {
    const struct {
        const char* label;
        std::string text;
        bool utf8;
        std::string shown;
    } cases[] = {
        {"plain text", "/home/ann/hopper.dat", true, "/home/ann/hopper.dat"},
        {"an escape sequence", "hopper.\x1b[5m", true, "hopper.\\x1b[5m"},
        {"line end, tab, DEL", "a\nb\tc\x7f", true, "a\\x0ab\\x09c\\x7f"},
        {"letters beyond ASCII", "/home/j\xc3\xbcrgen/\xe2\x82\xac", true,
         "/home/j\xc3\xbcrgen/\xe2\x82\xac"},
        {"a C1 control (CSI) in UTF-8",
         "x\xc2\x9b"
         "5m",
         true, "x\\u009b5m"},
        {"bytes that are no UTF-8", "x\x9b\xff", true, "x\\x9b\\xff"},
        {"a C1 control in a one-byte locale",
         "x\x9b"
         "5m\xe9",
         false, "x\\u009b5m\xe9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(visible(c.text, c.utf8), c.shown);
    }
}

TEST(VisibleText, WhatDoesNotFitIsCutBetweenForms) {
    EXPECT_EQ(visible("ab\x1b"
                      "c",
                      true, 6),
              "ab");  // "\x1b" needs four more
    EXPECT_EQ(visible("ab\x1b"
                      "c",
                      true, 7),
              "ab\\x1b");
    EXPECT_EQ(visible("a\xe2\x82\xac", true, 4), "a");  // the euro sign whole or not
    EXPECT_EQ(visible("anything", true, 1), "");
}

// Written out, a text of any length goes whole, in pieces that never cut a
// form or a character.
TEST(VisibleText, WrittenOutALongTextGoesWhole) {
    std::string text, shown;
    for (int i = 0; i < 3000; ++i) text += "\x1b\xe2\x82\xac/", shown += "\\x1b\xe2\x82\xac/";
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(write_visible_text(fileno(file), text.c_str(), true));
    std::string out(shown.size() + 1, '\0');
    out.resize(static_cast<size_t>(pread(fileno(file), out.data(), out.size(), 0)));
    std::fclose(file);
    EXPECT_EQ(out, shown);
}

}  // namespace
}  // namespace hs
