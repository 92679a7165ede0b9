// The terminal backend on a pseudo-terminal: how the console is painted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend_on_pty.h"

namespace hs {
namespace {

using namespace test;

// After the first full picture, a present sends only the cells that
// changed, and nothing at all when nothing did; after a repaint is asked
// for (something outside wrote over the screen) the whole picture again.
TEST(TerminalBackend, OnlyWhatChangedIsSentUntilARepaintIsAskedFor) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        console.hide_cursor();
        write_at(console, 3, 1, "HELLO WORLD");
        write_at(console, 20, 30, "THE LAST LINE BUT FIVE");
        present(*backend, console);
        me.report("first");
        me.wait_for_go();
        write_at(console, 3, 5, "P");
        present(*backend, console);
        me.report("second");
        me.wait_for_go();
        present(*backend, console);
        me.report("third");
        me.wait_for_go();
        backend->repaint_terminal();
        present(*backend, console);
        me.report("fourth");
        me.wait_for_go();
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_EQ(child.next_report(), "first");
    child.settle();
    EXPECT_THAT(child.output(), testing::HasSubstr("HELLO WORLD"));
    size_t mark = child.output().size();
    child.go();
    ASSERT_EQ(child.next_report(), "second");
    child.settle();
    const std::string change = child.output().substr(mark);
    EXPECT_THAT(change, testing::HasSubstr("P")) << testing::PrintToString(change);
    EXPECT_THAT(change, testing::Not(testing::HasSubstr("HELL"))) << testing::PrintToString(change);
    EXPECT_THAT(change, testing::Not(testing::HasSubstr("LAST"))) << testing::PrintToString(change);
    EXPECT_LT(change.size(), 64u) << testing::PrintToString(change);
    mark = child.output().size();
    child.go();
    ASSERT_EQ(child.next_report(), "third");
    child.settle();
    EXPECT_EQ(child.output().substr(mark), "");
    mark = child.output().size();
    child.go();
    ASSERT_EQ(child.next_report(), "fourth");
    child.settle();
    const std::string whole = child.output().substr(mark);
    EXPECT_THAT(whole, testing::HasSubstr("HELLP WORLD")) << testing::PrintToString(whole);
    EXPECT_THAT(whole, testing::HasSubstr("THE LAST LINE BUT FIVE"));
    child.go();
    EXPECT_EQ(child.wait_exit(), 0);
}

// With HOPSCOTTER_CURSOR=on the terminal's cursor shows while a text field
// waits for a key, and only then: not at a one-key read, not during a
// pause, and again at the next field's read though nothing on the screen
// has changed. The console's own cursor stays hidden all along. Without the
// setting it never shows.
TEST(TerminalBackend, TheCursorShowsInFieldsWhenTheUserAsksForIt) {
    auto body = [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        console.hide_cursor();
        write_at(console, 1, 3, "PROMPT? ");
        for (const char c : std::string("___\b\b\b")) console.write_char(c);
        const KeyWait field{KeyWait::kTextField};
        me.report(key_text(backend->wait_keystroke(console, field)));
        me.report(key_text(backend->wait_keystroke(console, {})));
        me.report(key_text(backend->wait_keystroke(console, field)));
        present(*backend, console);
        me.report("paused");
        backend->wait_keystroke(console, {});
        backend->end(0);
    };
    for (const char* setting : {"on", "(unset)"}) {
        SCOPED_TRACE(setting);
        const bool on = std::string(setting) == "on";
        PtyChild child(25, 80, with(kXterm, "HOPSCOTTER_CURSOR", setting), body);
        ASSERT_EQ(child.next_report(), "open");
        // Whether the cursor shows as the output has left it.
        auto cursor_shows = [&] {
            child.settle();
            const std::string& out = child.output();
            const size_t shown = out.rfind(kShowCursor), hidden = out.rfind(kHideCursor);
            return shown != std::string::npos && (hidden == std::string::npos || shown > hidden);
        };
        EXPECT_EQ(cursor_shows(), on) << "at the field";
        child.send("a");
        ASSERT_EQ(child.next_report(), "97 0");
        EXPECT_FALSE(cursor_shows()) << "at a one-key read";
        child.send("b");
        ASSERT_EQ(child.next_report(), "98 0");
        EXPECT_EQ(cursor_shows(), on) << "at the field again";
        child.send("c");
        ASSERT_EQ(child.next_report(), "99 0");
        ASSERT_EQ(child.next_report(), "paused");
        EXPECT_FALSE(cursor_shows()) << "during a pause";
        child.send("q");
        EXPECT_EQ(child.wait_exit(), 0);
    }
}

// Control bytes, the byte that is an 8-bit CSI and the rest of code page
// 437 show as glyphs; none of them reaches the terminal as it is.
TEST(TerminalBackend, DataBytesShowAsGlyphsAndNeverAsThemselves) {
    const char data[] = {'[',
                         7,
                         14,
                         15,
                         27,
                         127,
                         static_cast<char>(155),
                         static_cast<char>(196),
                         static_cast<char>(130),
                         ']',
                         0};
    auto body = [&](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        write_at(console, 1, 1, data);
        present(*backend, console);
        me.report("shown");
        backend->wait_keystroke(console, {});
        backend->end(0);
    };
    {
        SCOPED_TRACE("UTF-8");
        PtyChild child(25, 80, kXterm, body);
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_EQ(child.next_report(), "shown");
        child.settle();
        const std::string& out = child.output();
        EXPECT_THAT(out, testing::HasSubstr(
                             "[\xE2\x80\xA2\xE2\x99\xAB\xE2\x98\xBC\xE2\x86\x90\xE2\x8C\x82\xC2\xA2"
                             "\xE2\x94\x80\xC3\xA9]"))
            << testing::PrintToString(out);
        const std::string data = without_character_sets(out);
        for (const char raw : {'\x07', '\x0e', '\x0f', '\x7f', '\x9b'})
            EXPECT_THAT(data, testing::Not(testing::HasSubstr(std::string(1, raw)))) << int(raw);
        child.send("x");
        EXPECT_EQ(child.wait_exit(), 0);
    }
    {
        SCOPED_TRACE("C locale");
        PtyChild child(25, 80, with(kXterm, "LC_ALL", "C"), body);
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_EQ(child.next_report(), "shown");
        child.settle();
        const std::string& out = child.output();
        // The bullet and the line come from the line-drawing set, the arrow
        // from curses' stand-in for a terminal without one.
        EXPECT_THAT(visible(out), testing::HasSubstr("[{~}??"
                                                     "<??{q}?]"))
            << testing::PrintToString(out);
        for (const char c : out) EXPECT_LT(static_cast<unsigned char>(c), 128u);
        const std::string data = without_character_sets(out);
        for (const char raw : {'\x07', '\x0e', '\x0f', '\x7f'})
            EXPECT_THAT(data, testing::Not(testing::HasSubstr(std::string(1, raw)))) << int(raw);
        child.send("x");
        EXPECT_EQ(child.wait_exit(), 0);
    }
}

TEST(TerminalBackend, ColoursFollowTheTerminalsDepth) {
    const struct {
        const char* term;
        std::vector<std::string> expected;
    } cases[] = {
        // yellow (14) on blue (1): bright yellow on blue
        {"xterm-256color", {"\x1b[93m", "\x1b[44m"}},
        // 8 colours: yellow in bold
        {"xterm", {"\x1b[33m", "\x1b[44m", "\x1b[0;1m"}},
        // no colours: bold and reverse
        {"vt100", {"\x1b[0;1;7m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtyChild child(25, 80, with(kXterm, "TERM", c.term), [](const Child& me) {
            auto backend = open_backend(me);
            Console console;
            console.select_background_color(1);
            console.select_text_color(14);
            write_at(console, 5, 5, "COLOURED");
            present(*backend, console);
            me.report("shown");
            backend->wait_keystroke(console, {});
            backend->end(0);
        });
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_EQ(child.next_report(), "shown");
        child.settle();
        const std::string& out = child.output();
        const size_t text = out.find("COLOURED");
        ASSERT_NE(text, std::string::npos);
        for (const std::string& e : c.expected)
            EXPECT_NE(out.rfind(e, text), std::string::npos)
                << testing::PrintToString(e) << " in " << testing::PrintToString(out);
        child.send("x");
        EXPECT_EQ(child.wait_exit(), 0);
    }
}

TEST(TerminalBackend, ATerminalOf24RowsLeavesOutRowTwo) {
    PtyChild child(24, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        write_at(console, 1, 1, "ROW-ONE");
        write_at(console, 2, 1, "ROW-TWO");
        write_at(console, 3, 1, "ROW-THREE");
        write_at(console, 25, 1, "ROW-LAST");
        present(*backend, console);
        me.report("shown");
        backend->wait_keystroke(console, {});
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_EQ(child.next_report(), "shown");
    child.settle();
    const std::string& out = child.output();
    EXPECT_THAT(out, testing::HasSubstr("ROW-ONE"));
    EXPECT_THAT(out, testing::HasSubstr("ROW-THREE"));
    EXPECT_THAT(out, testing::HasSubstr("ROW-LAST"));
    EXPECT_THAT(out, testing::Not(testing::HasSubstr("ROW-TWO")));
    child.send("x");
    EXPECT_EQ(child.wait_exit(), 0);
}

// A terminal too small shows the notice; resized while the program waits
// for a key, it shows the screen again at once, and keys go on reaching
// the program whatever the size.
TEST(TerminalBackend, AResizeRepaintsWhileTheProgramWaits) {
    PtyChild child(20, 60, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        write_at(console, 1, 1, "THE SCREEN");
        report_keys_until_q(me, *backend, console);
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_TRUE(child.output_until("HOPSCOTTER needs a terminal of at least 80x24"));
    EXPECT_THAT(child.output(), testing::Not(testing::HasSubstr("THE SCREEN")));

    child.resize(25, 80);
    EXPECT_TRUE(child.output_until("THE SCREEN"));

    size_t mark = child.output().size();
    child.resize(24, 79);
    EXPECT_TRUE(child.output_until("HOPSCOTTER needs a terminal of at least 80x24", mark));
    child.send("k");
    EXPECT_EQ(child.next_report(), "107 0");

    mark = child.output().size();
    child.resize(30, 100);
    EXPECT_TRUE(child.output_until("THE SCREEN", mark));
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

}  // namespace
}  // namespace hs
