// The terminal backend on a pseudo-terminal: a command on the normal screen,
// and the program's screen and modes around it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend_on_pty.h"

namespace hs {
namespace {

using namespace test;

// A command runs on the normal screen in the terminal's own modes; what
// the program writes afterwards follows the command's output there; one
// key is read, and the next present brings the program screen back whole.
TEST(TerminalBackend, ACommandRunsOnTheNormalScreenAndTheScreenComesBack) {
    test::TempDir dir;
    PtyChild child(25, 80, kXterm, [&](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        console.hide_cursor();
        write_at(console, 1, 1, "THE PROGRAM SCREEN");
        present(*backend, console);
        const CommandEnd end = backend->run_command(
            console, "stty -a > modes.txt; printf 'command output '; exit 3", dir.path().c_str());
        me.report("status " + std::to_string(end.number));
        for (const char c : std::string("<< PRESS \xC4 KEY >>")) console.write_char(c);
        me.report("prompted");
        me.report(key_text(backend->wait_keystroke(console, {})));
        console.write_char('!');  // no longer echoed on the normal screen
        present(*backend, console);
        me.report("back");
        backend->wait_keystroke(console, {});
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    EXPECT_EQ(child.next_report(), "status 3");
    EXPECT_EQ(child.next_report(), "prompted");
    ASSERT_TRUE(child.output_until("KEY >>"));
    child.send("\x1b[A");  // a whole sequence is the one key
    EXPECT_EQ(child.next_report(), "0 72");
    EXPECT_EQ(child.next_report(), "back");
    child.settle();

    const std::string& out = child.output();
    const size_t screen = out.find("THE PROGRAM SCREEN");
    const size_t left = out.find(kLeaveAlternate);
    const size_t output = out.find("command output ");
    const size_t prompt = out.find("<< PRESS \xE2\x94\x80 KEY >>", output);
    const size_t back = out.find(kEnterAlternate, left);
    const size_t again = out.find("THE PROGRAM SCREEN", back);
    ASSERT_NE(screen, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(output, std::string::npos) << testing::PrintToString(out);
    ASSERT_NE(prompt, std::string::npos) << testing::PrintToString(out);
    ASSERT_NE(back, std::string::npos);
    ASSERT_NE(again, std::string::npos) << testing::PrintToString(out.substr(back));
    EXPECT_LT(screen, left);
    EXPECT_LT(left, output);
    EXPECT_LT(prompt, back);
    EXPECT_EQ(out.find('!', output), out.find('!', back)) << "the '!' only in the program screen";
    // The cursor shows during the command.
    EXPECT_NE(out.substr(0, output).rfind(kShowCursor), std::string::npos);

    std::istringstream words(test::read_file(dir.file("modes.txt")));
    std::set<std::string> modes;
    for (std::string word; words >> word;) modes.insert(word);
    for (const char* mode : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"})
        EXPECT_TRUE(modes.count(mode)) << mode;

    child.send("x");
    EXPECT_EQ(child.wait_exit(), 0);
}

// A child that shows a screen, runs the command line, prompts, takes one
// key, shows the screen again and ends at the next key. With a text for
// something else to write to the terminal, once the screen is back, it
// writes that and repaints the screen whole (reporting "repainted") first.
std::function<void(const Child&)> one_command(const char* line, const char* foreign = nullptr) {
    return [line, foreign](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        console.hide_cursor();
        write_at(console, 1, 1, "THE PROGRAM SCREEN");
        present(*backend, console);
        backend->run_command(console, line, "/");
        for (const char c : std::string("<<PROMPT>>")) console.write_char(c);
        me.report("prompted");
        backend->wait_keystroke(console, {});
        write_at(console, 1, 1, "THE PROGRAM SCREEN AGAIN");
        present(*backend, console);
        me.report("back");
        if (foreign) {
            if (write(STDOUT_FILENO, foreign, std::strlen(foreign)) < 0) _exit(92);
            backend->repaint_terminal();
            present(*backend, console);
            me.report("repainted");
        }
        backend->wait_keystroke(console, {});
        backend->end(0);
    };
}
const auto run_one_command = one_command("printf COMMAND-RAN");

// Everything run_one_command sends on a terminal of this type, with a key
// for each of its two reads.
std::string one_command_output(const char* term) {
    PtyChild child(25, 80, with(kXterm, "TERM", term), run_one_command);
    EXPECT_EQ(child.next_report(), "open");
    EXPECT_EQ(child.next_report(), "prompted");
    child.send("x");
    EXPECT_EQ(child.next_report(), "back");
    child.send("x");
    EXPECT_EQ(child.wait_exit(), 0);
    return child.output();
}

// The program's own modes (keypad mode, and xterm's "meta sends Escape"
// where the terminal's description has xterm's meta mode) go on once its
// screen is up, off before a command leaves that screen, on again once the
// screen is back after it, and off at the end. What a command may have left
// on goes off as soon as it has ended, before the return prompt, and again
// at the end.
TEST(TerminalBackend, TheProgramsModesAroundACommandAndAtTheEnd) {
    const std::string meta_on = "\x1b[?1036s\x1b[?1036h";
    const std::string meta_off = "\x1b[?1036l\x1b[?1036r";
    // Bracketed paste everywhere; the mouse where the description has mouse
    // reports (not vt100).
    const std::string paste_on = "\x1b[?2004h", paste_off = "\x1b[?2004l";
    const std::string mouse_on = "\x1b[?1000h\x1b[?1006h", mouse_off = "\x1b[?1006l\x1b[?1000l";
    const std::string both_on = paste_on + mouse_on, both_off = mouse_off + paste_off;
    const struct {
        const char* term;
        std::string on;   // the program's modes on
        std::string off;  // and off
    } cases[] = {
        {"xterm-256color", "\x1b[?1h\x1b=" + meta_on + both_on,
         both_off + meta_off + "\x1b[?1l\x1b>"},
        {"xterm", "\x1b[?1h\x1b=" + meta_on + both_on, both_off + meta_off + "\x1b[?1l\x1b>"},
        {"alacritty", "\x1b[?1h\x1b=" + meta_on + both_on, both_off + meta_off + "\x1b[?1l\x1b>"},
        {"xterm-kitty", "\x1b[?1h" + both_on, both_off + "\x1b[?1l"},
        {"tmux-256color", "\x1b[?1h\x1b=" + both_on, both_off + "\x1b[?1l\x1b>"},
        {"rxvt-unicode-256color", "\x1b=" + both_on, both_off + "\x1b>"},
        {"vt100", "\x1b[?1h\x1b=" + paste_on, paste_off + "\x1b[?1l\x1b>"},
        {"linux", both_on, both_off},  // no keypad mode in its description
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        if (std::system((std::string("infocmp ") + c.term + " >/dev/null 2>&1").c_str()) != 0)
            continue;  // no description of it on this machine
        const std::string out = one_command_output(c.term);
        // The prompt after the command takes a paste as one key.
        EXPECT_TRUE(in_order(
            out, {"THE PROGRAM SCREEN", c.on, c.off, "COMMAND-RAN", kLeftoversOff + paste_on,
                  "<<PROMPT>>", "THE PROGRAM SCREEN AGAIN", c.on, c.off, kLeftoversOff}));
        EXPECT_EQ(out.find("1036") != std::string::npos, c.on.find("1036") != std::string::npos);
        // No terminal here answers the keyboard protocol's query.
        EXPECT_THAT(out, testing::Not(testing::HasSubstr("\x1b[>1u")));
        EXPECT_THAT(out, testing::Not(testing::HasSubstr("\x1b[<u")));
    }
}

// A command's output starts in the top-left corner of the cleared normal
// screen. With an alternate screen, what the normal screen showed first
// goes up into the scroll-back: line feeds, one fewer than the screen has
// rows, from where the cursor came back. Without one (vt100), the normal
// screen shows the program's own screen, which is simply cleared; but then
// the command's screen goes up into the scroll-back before the program's
// screen comes back over it.
TEST(TerminalBackend, ACommandStartsOnACleanScreenAndItsOutputStaysInTheScrollBack) {
    const std::string feeds(24, '\n');
    const std::string clear = "\x1b[H\x1b[J";
    {
        SCOPED_TRACE("xterm-256color");
        const std::string out = one_command_output("xterm-256color");
        const size_t left = out.find(kLeaveAlternate);
        const size_t ran = out.find("COMMAND-RAN");
        ASSERT_NE(left, std::string::npos);
        ASSERT_NE(ran, std::string::npos);
        std::string between = out.substr(left, ran - left);
        std::erase(between, '\r');  // the terminal's own output modes add them
        EXPECT_NE(between.find(feeds + "\x1b(B\x1b[m" + clear), std::string::npos)
            << testing::PrintToString(between);
        EXPECT_THAT(between, testing::Not(testing::HasSubstr(feeds + "\n")))
            << "one fewer than the rows";
    }
    {
        SCOPED_TRACE("vt100");
        std::string out = one_command_output("vt100");
        std::erase(out, '\r');
        const size_t ran = out.find("COMMAND-RAN");
        ASSERT_NE(ran, std::string::npos);
        const std::string before = out.substr(0, ran);
        EXPECT_TRUE(before.ends_with(clear)) << testing::PrintToString(before);
        EXPECT_THAT(before, testing::Not(testing::HasSubstr(feeds)));
        EXPECT_TRUE(in_order(out, {"<<PROMPT>>\n" + feeds, "THE PROGRAM SCREEN AGAIN"}));
    }
}

// A command that leaves the character sets switched (the line-drawing set
// in G0 and G1, and G1 shifted in, as a binary file might: every lower-case
// letter would show as a piece of line) leaves nothing of it for
// the return prompt or the program's screen after it: they show in the sets
// the program drew its first screen in. A whole repaint (the ; key) puts
// them back after anything else has switched them.
TEST(TerminalBackend, TheCharacterSetsComeBackAfterACommandAndAtARepaint) {
    const struct {
        const char* term;
        const char* lang;
    } cases[] = {
        {"xterm-256color", "C.UTF-8"}, {"linux", "C"}, {"linux", "C.UTF-8"}, {"screen", "C"},
        {"st-256color", "C.UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.lang);
        const char* switched = "\x1b(0\x1b)0\x0e";
        PtyChild child(25, 80, with(with(kXterm, "TERM", c.term), "LC_ALL", c.lang),
                       one_command("printf '\\033(0\\033)0\\016'", switched));
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_EQ(child.next_report(), "prompted");
        child.send("x");
        ASSERT_EQ(child.next_report(), "back");
        ASSERT_EQ(child.next_report(), "repainted");
        child.send("x");
        EXPECT_EQ(child.wait_exit(), 0);

        const std::string& out = child.output();
        const size_t first = out.find("THE PROGRAM SCREEN");
        const size_t command = out.find(switched, first);
        const size_t prompt = out.find("<<PROMPT>>", command);
        const size_t again = out.find("THE PROGRAM SCREEN AGAIN", prompt);
        const size_t repainted = out.find("THE PROGRAM SCREEN AGAIN", out.find(switched, again));
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(command, std::string::npos) << testing::PrintToString(out);
        ASSERT_NE(prompt, std::string::npos) << testing::PrintToString(out);
        ASSERT_NE(again, std::string::npos) << testing::PrintToString(out);
        ASSERT_NE(repainted, std::string::npos) << testing::PrintToString(out.substr(again));
        const CharacterSets program = character_sets_at(out, first);
        EXPECT_EQ(program.in_use(), 'B');
        EXPECT_EQ(character_sets_at(out, command + std::strlen(switched)).in_use(), '0')
            << "the command switched them";
        EXPECT_EQ(character_sets_at(out, prompt), program) << "at the return prompt";
        EXPECT_EQ(character_sets_at(out, again), program) << "on the screen after the command";
        EXPECT_EQ(character_sets_at(out, repainted), program) << "after a repaint";
        EXPECT_EQ(character_sets_at(out, out.size()).in_use(), 'B') << "for the shell afterwards";
    }
}

// A termination while a command runs is passed on to the command; the
// program then restores the terminal and ends of it.
TEST(TerminalBackend, TerminationDuringACommandEndsTheCommandFirst) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        static const Child* reporter = &me;
        backend->set_signal_hook(
            [](void*, int sig) { reporter->report("hook " + std::to_string(sig)); }, nullptr);
        Console console;
        backend->run_command(console, "echo started; exec sleep 30", "/");
        me.report("command returned");
    });
    ASSERT_EQ(child.next_report(), "open");
    ASSERT_TRUE(child.output_until("started"));
    kill(child.pid(), SIGTERM);
    EXPECT_EQ(child.next_report(5000), "hook 15");
    const int status = child.wait_exit(5000);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace hs
