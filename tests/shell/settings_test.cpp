// What the program takes from outside before the screen: the command-line
// argument and HOPSCOTTER_DEFAULT_CODEWORD, both in the locale's encoding.
// Each case runs in a child process, since the locale and the environment
// belong to the whole process.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "support/child_process.h"
#include "support/command_line_words.h"
#include "support/copy_of_program.h"
#include "support/session.h"
#include "support/stack_residue.h"

namespace hs {
namespace {

// The body's answer from a child process in the locale given (LC_CTYPE).
std::string in_locale(const char* locale, const std::function<std::string()>& body) {
    const auto child = test::run_in_child([&] {
        if (!std::setlocale(LC_CTYPE, locale)) return std::string("!no locale ") + locale;
        return body();
    });
    return child ? child->text : "!no child process";
}

// The extension the argument gives, or "!refused".
std::string extension_of(const std::vector<const char*>& argv) {
    const CommandLine line = test::command_line_of(argv);
    return line.extension_refused ? "!refused" : line.extension;
}

TEST(Argument, IsConvertedFromTheLocaleAsTypedText) {
    const struct {
        const char* locale;
        std::vector<const char*> argv;
        std::string extension;
    } cases[] = {
        {"C.UTF-8", {}, ""},
        {"C.UTF-8", {""}, ""},
        {"C.UTF-8", {"Bak"}, "Bak"},
        {"C.UTF-8", {"\xC3\xA9"}, "\x82"},  // é, as typed at LOAD WHICH FILE?
        {"C.UTF-8", {"\xC3\xA9t\xC3\xA9"}, "\x82t\x82"},
        {"C.UTF-8", {"--init", "\xC3\xA9"}, "\x82"},
        {"C.UTF-8", {"--init", "--empty", "\xC3\xA9"}, "\x82"},
        {"C", {"\xE9"}, "\x82"},                    // é in a Latin-1 terminal
        {"C.UTF-8", {"\xE6\x97\xA5"}, "!refused"},  // 日: no form
        {"C.UTF-8", {"\xE9"}, "!refused"},          // not UTF-8
        {"C.UTF-8", {"\xE2\x98\xBA"}, "!refused"},  // the picture of byte 1
        {"C.UTF-8", {"a-rather-long-argument"}, "!refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.argv.empty() ? "" : c.argv.back()));
        EXPECT_EQ(in_locale(c.locale, [&] { return extension_of(c.argv); }), c.extension);
    }
}

const std::string kTooLong =
    "!hopscotter: HOPSCOTTER_DEFAULT_CODEWORD must have 1 to 12 characters";
const std::string kNoForm =
    "!hopscotter: HOPSCOTTER_DEFAULT_CODEWORD holds a character that cannot be typed at the "
    "codeword prompts";

// configure_run on a temporary drive C with the default codeword set (null:
// unset): the default codeword then, or "!" and the error line; and whether
// anything of the setting was left in the environment, or (given a secret)
// in the stack memory that configure_run used.
std::string configure_with(const char* codeword, const char* secret = nullptr) {
    test::Drive drive;
    setenv("HOPSCOTTER_DRIVE_C", drive.root.c_str(), 1);
    if (codeword)
        setenv("HOPSCOTTER_DEFAULT_CODEWORD", codeword, 1);
    else
        unsetenv("HOPSCOTTER_DEFAULT_CODEWORD");
    char error[256] = "";
    bool ok = false;
    const auto configure = [&] { ok = configure_run(*drive.ctx, error, sizeof error); };
    const bool left = secret ? test::left_on_stack(configure, secret) : (configure(), false);
    std::string out = ok ? std::string(drive.ctx->default_codeword) : "!" + std::string(error);
    if (std::getenv("HOPSCOTTER_DEFAULT_CODEWORD")) out += " (still in the environment)";
    if (left) out += " (left on the stack)";
    return out;
}

TEST(DefaultCodeword, IsConvertedAsTypedTextAndLeavesTheEnvironment) {
    const struct {
        const char* locale;
        const char* value;
        std::string result;
    } cases[] = {
        {"C.UTF-8", nullptr, "hopper"},
        {"C.UTF-8", "opensesame", "opensesame"},
        {"C.UTF-8", "\xC3\xA9t\xC3\xA9", "\x82t\x82"},  // été
        {"C", "\xE9t\xE9", "\x82t\x82"},                // été in Latin-1
        // 1 to 12 characters, not bytes: twelve é are 24 bytes of UTF-8.
        {"C.UTF-8", "a", "a"},
        {"C.UTF-8", "123456789012", "123456789012"},
        {"C.UTF-8",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9",
         std::string(12, '\x82')},
        // Set but empty is unset: the built-in default, and the variable
        // goes all the same.
        {"C.UTF-8", "", "hopper"},
        {"C.UTF-8", "1234567890123", kTooLong},
        {"C.UTF-8",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9",
         kTooLong},
        // A character that no prompt can take could never be typed for it.
        {"C.UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC", kNoForm},  // 日本
        {"C.UTF-8", "\xE9t\xE9", kNoForm},                 // Latin-1 bytes in UTF-8
        {"C.UTF-8", "tab\there", kNoForm},
        {"C.UTF-8", "\xE2\x99\xAA", kNoForm},  // ♪, the picture of byte 13
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(in_locale(c.locale, [&] { return configure_with(c.value); }), c.result);
    }
}

// The setting's bytes pass through a buffer of the program's own on their
// way into the context: they are wiped there whether the setting is taken
// or refused.
TEST(DefaultCodeword, LeavesNoCopyBehindOnAnyWayOut) {
    const struct {
        const char* value;
        std::string result;
    } cases[] = {
        {"secretsecret", "secretsecret"},
        // too long, once twelve characters were converted
        {"secretsecretX", kTooLong},
        // a character with no form, after twelve
        {"secretsecret\t", kNoForm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(in_locale("C.UTF-8", [&] { return configure_with(c.value, "secretsecret"); }),
                  c.result);
    }
}

// Where configure_run keeps the parameter answers for the settings given
// (null: unset): "off" when it keeps none, else the file's path, empty when
// there is none and the answers last for the run.
std::string answers_with(const char* history, const char* state_home, const char* home) {
    const auto child = test::run_in_child([&] {
        test::Drive drive;
        setenv("HOPSCOTTER_DRIVE_C", drive.root.c_str(), 1);
        const std::pair<const char*, const char*> settings[] = {
            {"HOPSCOTTER_HISTORY", history}, {"XDG_STATE_HOME", state_home}, {"HOME", home}};
        for (const auto& [name, value] : settings) value ? setenv(name, value, 1) : unsetenv(name);
        char error[256] = "";
        if (!configure_run(*drive.ctx, error, sizeof error)) return "!" + std::string(error);
        const ParameterAnswers& answers = drive.ctx->answers;
        return answers.kept ? std::string(answers.path) : std::string("off");
    });
    return child ? child->text : "!no child process";
}

TEST(ParameterAnswers, AreKeptInTheStateDirectoryUnlessTheSettingSaysOff) {
    const std::string xdg = "/state/hopscotter/history";
    const std::string home = "/home/u/.local/state/hopscotter/history";
    const struct {
        const char* history;
        const char* state_home;
        const char* home;
        std::string kept;
    } cases[] = {
        {nullptr, "/state", "/home/u", xdg},
        {nullptr, nullptr, "/home/u", home},
        // Only an absolute path counts, and a setting set but empty is unset.
        {nullptr, "state", "/home/u", home},
        {nullptr, "", "/home/u", home},
        {nullptr, nullptr, "", ""},
        {nullptr, nullptr, "home/u", ""},
        {nullptr, nullptr, nullptr, ""},
        {"off", "/state", "/home/u", "off"},
        {"OFF", "/state", "/home/u", "off"},
        {"no", "/state", "/home/u", "off"},
        {"0", "/state", "/home/u", "off"},
        {"false", "/state", "/home/u", "off"},
        {"on", "/state", "/home/u", xdg},
        {"", "/state", "/home/u", xdg},
        {"offline", "/state", "/home/u", xdg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.history ? c.history : "(unset)") + " " +
                     (c.state_home ? c.state_home : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        EXPECT_EQ(answers_with(c.history, c.state_home, c.home), c.kept);
    }
}

}  // namespace
}  // namespace hs
