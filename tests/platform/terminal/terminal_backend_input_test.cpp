// The terminal backend on a pseudo-terminal: what the terminal sends
// reaches the program as keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend_on_pty.h"

namespace hs {
namespace {

using namespace test;

// The bytes the terminal sends reach the program as keys: the terminal is
// raw (no signal keys, no flow control, no line-end translation), and
// sequences, lone Escs and Alt combinations are told apart.
TEST(TerminalBackend, BytesFromTheTerminalBecomeKeys) {
    PtyChild child(25, 80, kXterm, report_keys);
    ASSERT_EQ(child.next_report(), "open");
    const struct {
        std::string bytes;
        std::string key;
    } cases[] = {
        {"a", "97 0"},      {"\r", "13 0"},     {"\x7f", "8 0"},       {"\x03", "3 0"},
        {"\x1a", "26 0"},   {"\x1c", "28 0"},   {"\x11", "17 0"},      {"\x13", "19 0"},
        {"\x1b[A", "0 72"}, {"\x1bOA", "0 72"}, {"\x1bOP", "0 59"},    {"\x1b[1;5D", "0 115"},
        {"\x1b", "27 0"},   {"\x1bx", "0 45"},  {"\xc3\xa9", "130 0"}, {"\x1b[6~", "0 81"},
    };
    for (const auto& c : cases) {
        child.send(c.bytes);
        EXPECT_EQ(child.next_report(), c.key) << testing::PrintToString(c.bytes);
    }
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

// With a long ESCDELAY, a sequence that comes in pieces is still one key,
// and a lone Esc is still the Esc key once the delay has passed.
TEST(TerminalBackend, TheEscapeDelayJoinsASequenceThatArrivesInPieces) {
    PtyChild child(25, 80, with(kXterm, "ESCDELAY", "2000"), report_keys);
    ASSERT_EQ(child.next_report(), "open");
    child.send("\x1b");
    usleep(100 * 1000);
    child.send("[B");
    EXPECT_EQ(child.next_report(), "0 80");
    child.send("\x1b");
    EXPECT_EQ(child.next_report(), "27 0");
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
}

// A child that reads one key for each letter of waits (t: a text field's
// read, m: the main screen's read with the targets below, k: any other
// read), reports each, then ends.
std::function<void(const Child&)> read_with_waits(const char* waits) {
    return [waits](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        ClickTargets targets;
        targets.add(MouseEvent::kClick, 10, 1, 10, 80, plain_key('c'));
        targets.add(MouseEvent::kWheelUp, 1, 1, 25, 80, extended_key(71), extended_key(72));
        for (const char* w = waits; *w; ++w) {
            KeyWait wait;
            if (*w == 't') wait.kind = KeyWait::kTextField;
            if (*w == 'm') wait = KeyWait{KeyWait::kMainScreen, &targets};
            me.report(key_text(backend->wait_keystroke(console, wait)));
        }
        backend->end(0);
    };
}

// A bracketed paste is typed into a text field, without its line ends and
// control characters; anywhere else it is one key (255), however it comes.
TEST(TerminalBackend, APasteIsTypedIntoAFieldAndIsOneKeyElsewhere) {
    PtyChild child(25, 80, kXterm, read_with_waits("tttkkk"));
    ASSERT_EQ(child.next_report(), "open");
    child.send("\x1b[200~a\r\n\tb\xc3\xa9\x1b[201~");
    EXPECT_EQ(child.next_report(), "97 0");
    EXPECT_EQ(child.next_report(), "98 0");
    EXPECT_EQ(child.next_report(), "130 0");
    child.send("\x1b[200~xyz\x1b[2");
    usleep(100 * 1000);  // the end in two pieces, further apart than ESCDELAY
    child.send("01~q");
    EXPECT_EQ(child.next_report(), "255 0");
    EXPECT_EQ(child.next_report(), "113 0");
    child.send("\x1b[200~\x1b[201~");  // even an empty one
    EXPECT_EQ(child.next_report(), "255 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

// Mouse reports give the keys of the click targets at the main screen's
// read, and nothing at any other read or where no target is; a release, the
// other buttons and a drag give nothing. The row is the console's (on 24
// rows the terminal leaves out console row 2), and the old form of the
// report, which the Linux console sends, counts as well. With
// HOPSCOTTER_MOUSE=off, reports are not the program's to take. One notch of
// the wheel that the terminal reports twice in one write (Alacritty 0.11)
// is one notch.
TEST(TerminalBackend, MouseReportsGiveTheKeysOfTheTargetsOfTheMainScreen) {
    const std::string click10 = "\x1b[<0;5;10M";
    const struct {
        const char* what;
        int rows;
        Env env;
        std::string click;  // a press on console row 10
    } cases[] = {
        {"xterm", 25, kXterm, click10},
        {"24 rows", 24, kXterm, "\x1b[<0;5;9M"},
        {"the old form", 25, with(kXterm, "TERM", "linux"), "\x1b[M %*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(c.rows, 80, c.env, read_with_waits("mmmmmmmkk"));
        ASSERT_EQ(child.next_report(), "open");
        child.send(c.click);
        EXPECT_EQ(child.next_report(), "99 0");
        // Released, the right button, a drag, elsewhere: nothing. The wheel: two keys.
        child.send("\x1b[<0;5;10m\x1b[<2;5;10M\x1b[<32;5;10M\x1b[<0;5;11M\x1b[<64;40;20M");
        EXPECT_EQ(child.next_report(), "0 71");
        EXPECT_EQ(child.next_report(), "0 72");
        child.send("z");
        EXPECT_EQ(child.next_report(), "122 0");
        child.send("\x1b[<64;40;20M\x1b[<64;40;20M");
        EXPECT_EQ(child.next_report(), "0 71");
        EXPECT_EQ(child.next_report(), "0 72");
        child.send("y");
        EXPECT_EQ(child.next_report(), "121 0") << "one notch, one page";
        child.send(c.click + "\x1b[<64;40;20M" + "q");  // at any other read, nothing
        EXPECT_EQ(child.next_report(), "113 0");
        child.send("w");
        EXPECT_EQ(child.next_report(), "119 0") << "nothing is left over";
        EXPECT_EQ(child.wait_exit(), 0);
    }
    PtyChild off(25, 80, with(kXterm, "HOPSCOTTER_MOUSE", "off"), read_with_waits("m"));
    ASSERT_EQ(off.next_report(), "open");
    off.send(click10 + "q");
    EXPECT_EQ(off.next_report(), "113 0");
    EXPECT_EQ(off.wait_exit(), 0);
    EXPECT_THAT(off.output(), testing::Not(testing::HasSubstr("\x1b[?1000h")));
}

// A key sequence the decoder does not know, named by the terminfo entry.
TEST(TerminalBackend, KeysNamedByTheTerminfoEntryAreKnown) {
    test::TempDir dir;
    test::write_file(dir.file("hs-test.src"),
                     "hs-test|terminal with odd keys,\n"
                     "\tkf1=\\E[901~, kf13=\\E[902~, kdch1=\\E[903~, kLFT5=\\E[904~,\n"
                     "\tuse=xterm-256color,\n");
    const std::string tic = "tic -x -o " + dir.path() + " " + dir.file("hs-test.src");
    ASSERT_EQ(std::system(tic.c_str()), 0);
    Env env = with(with(kXterm, "TERM", "hs-test"), "TERMINFO", dir.path());
    PtyChild child(25, 80, env, report_keys);
    ASSERT_EQ(child.next_report(), "open");
    const struct {
        const char* bytes;
        const char* key;
    } cases[] = {{"\x1b[901~", "0 59"},
                 {"\x1b[902~", "0 84"},
                 {"\x1b[903~", "0 83"},
                 {"\x1b[904~", "0 115"}};
    for (const auto& c : cases) {
        child.send(c.bytes);
        EXPECT_EQ(child.next_report(), c.key) << c.bytes + 1;
    }
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
}

TEST(TerminalBackend, KeysTypedWhileTheProgramPausesStayQueued) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        me.report("pausing");
        backend->sleep_until(console, backend->clock_ms() + 500);
        me.report("awake");
        for (int i = 0; i < 4; ++i) me.report(key_text(backend->wait_keystroke(console, {})));
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_EQ(child.next_report(), "pausing");
    child.send("xy\x1b[Az");
    EXPECT_EQ(child.next_report(), "awake");
    EXPECT_EQ(child.next_report(), "120 0");
    EXPECT_EQ(child.next_report(), "121 0");
    EXPECT_EQ(child.next_report(), "0 72");
    EXPECT_EQ(child.next_report(), "122 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

}  // namespace
}  // namespace hs
