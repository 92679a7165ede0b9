// The terminal modes the program turns on and off, for terminals described
// by made-up terminfo capabilities.
#include "platform/terminal/modes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/capabilities.h"

namespace hs {
namespace {

#define E "\x1b"

std::string program_on(const TerminalModes& modes) {
    char out[512];
    return std::string(out, modes.program_on(out, sizeof out));
}
std::string program_off(const TerminalModes& modes) {
    char out[512];
    return std::string(out, modes.program_off(out, sizeof out));
}

TerminalCapabilities xterm_like() {
    TerminalCapabilities c;
    c.smkx = E "[?1h" E "=";
    c.rmkx = E "[?1l" E ">";
    c.smm = E "[?1034h";
    c.kmous = E "[<";
    return c;
}

// Each capability brings its row: keypad mode from smkx and rmkx (padding
// left out), xterm's "meta sends Escape" where the entry has meta mode, the
// mouse where it reports the mouse and the user wants it; bracketed paste
// always. They go off in the opposite order.
TEST(TerminalModes, TheProgramsModesFollowTheCapabilities) {
    TerminalCapabilities padded = xterm_like();
    padded.smkx = E "[?1h$<5>" E "=";
    TerminalCapabilities bare;
    const struct {
        const char* what;
        TerminalCapabilities caps;
        bool mouse_wanted;
        std::string on, off;
        bool mouse;
    } cases[] = {
        {"xterm", xterm_like(), true,
         E "[?1h" E "=" E "[?1036s" E "[?1036h" E "[?2004h" E "[?1000h" E "[?1006h",
         E "[?1006l" E "[?1000l" E "[?2004l" E "[?1036l" E "[?1036r" E "[?1l" E ">", true},
        {"mouse off", xterm_like(), false, E "[?1h" E "=" E "[?1036s" E "[?1036h" E "[?2004h",
         E "[?2004l" E "[?1036l" E "[?1036r" E "[?1l" E ">", false},
        {"padding", padded, false, E "[?1h" E "=" E "[?1036s" E "[?1036h" E "[?2004h",
         E "[?2004l" E "[?1036l" E "[?1036r" E "[?1l" E ">", false},
        {"no capabilities", bare, true, E "[?2004h", E "[?2004l", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalModes modes;
        modes.load(c.caps, c.mouse_wanted);
        EXPECT_EQ(program_on(modes), c.on);
        EXPECT_EQ(program_off(modes), c.off);
        EXPECT_EQ(modes.mouse(), c.mouse);
    }
}

// The keyboard protocol's flag goes on only once the terminal has said it
// has the protocol, after the others, and goes off first.
TEST(TerminalModes, TheKeyboardProtocolWaitsForTheTerminalsAnswer) {
    TerminalCapabilities bare;
    TerminalModes modes;
    modes.load(bare, false);
    char out[64];
    EXPECT_EQ(std::string(out, modes.queries(out, sizeof out)), E "[?u" E "[c");
    EXPECT_EQ(std::string(out, modes.learn_keyboard_protocol(out, sizeof out)), E "[>1u");
    EXPECT_EQ(program_on(modes), E "[?2004h" E "[>1u");
    EXPECT_EQ(program_off(modes), E "[<u" E "[?2004l");
}

// The character sets go back to the program's: the ASCII set in G0, G1 as
// the entry's enacs makes it ready (else ASCII, as at power-on), and G0
// shifted in. A command's
// leftovers go off with the sets first.
TEST(TerminalModes, TheCharacterSetsAreThoseTheEntryMakesReady) {
    const struct {
        const char* what;
        const char* enacs;
        std::string sets;
    } cases[] = {
        {"xterm: lines through G0, no enacs", nullptr, E "(B" E ")B\x0f"},
        {"the Linux console, st: lines through G1", E ")0", E "(B" E ")B" E ")0\x0f"},
        {"screen, tmux", E "(B" E ")0", E "(B" E ")B" E "(B" E ")0\x0f"},
        {"padding", E ")0$<2>", E "(B" E ")B" E ")0\x0f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalCapabilities caps = xterm_like();
        caps.enacs = c.enacs;
        TerminalModes modes;
        modes.load(caps, false);
        char out[512];
        EXPECT_EQ(std::string(out, modes.character_sets(out, sizeof out)), c.sets);
        const std::string leftovers(out, modes.leftovers_off(out, sizeof out));
        EXPECT_TRUE(leftovers.starts_with(c.sets + E "[?47l")) << leftovers;
    }
}

TEST(CapabilityText, LeavesOutPaddingAndRefusesWhatDoesNotFit) {
    char out[8];
    EXPECT_TRUE(capability_text(E "[H$<2/>" E "[J", out, sizeof out));
    EXPECT_STREQ(out, E "[H" E "[J");
    EXPECT_TRUE(capability_text(nullptr, out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(capability_text("12345678", out, sizeof out));
    EXPECT_STREQ(out, "");
}

// Every capability comes through the lookup, the keys' row by row.
TEST(ReadCapabilities, AsksTheLookupForEachByName) {
    const TerminalCapabilities c = read_capabilities([](const char* name) -> const char* {
        static const std::string kNames[] = {"cup", "smcup", "kf1", "kPRV5"};
        for (const std::string& known : kNames)
            if (known == name) return known.c_str();
        return nullptr;
    });
    EXPECT_STREQ(c.cup, "cup");
    EXPECT_STREQ(c.smcup, "smcup");
    EXPECT_EQ(c.sgr0, nullptr);
    EXPECT_EQ(c.kmous, nullptr);
    EXPECT_STREQ(c.keys[0], "kf1");
    EXPECT_STREQ(c.keys[std::size(c.keys) - 1], "kPRV5");
    EXPECT_EQ(c.keys[1], nullptr);
}

}  // namespace
}  // namespace hs
