// The platform's settings as read from the environment.
#include "platform/system/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace hs {
namespace {

// Sets (or, with null, unsets) one variable for the life of the object,
// and puts back what was there.
class ScopedVariable {
  public:
    // The old value is copied into was_ before set runs, because the pointer getenv returns may no
    // longer hold it once setenv or unsetenv has changed the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) had_ = true, was_ = was;
        set(value);
    }
    // Runs also when a failed ASSERT leaves the test early, so no case's value leaks into the next
    // test.
    ~ScopedVariable() { set(had_ ? was_.c_str() : nullptr); }
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    // Tells a variable that was unset from one that was set but empty, which was_ alone could not.
    bool had_ = false;
    std::string was_;
};

// For each value of the variable (null: unset), the setting read.
template <typename T>
struct SettingCase {
    const char* value;
    T read;
};
// T and N are deduced from the case array, so a table whose type differs from the setting's does
// not compile.
template <typename T, size_t N>
void expect_read(const char* variable, T PlatformSettings::*setting,
                 const SettingCase<T> (&cases)[N]) {
    // One object spans the whole table: each case overwrites the last, and the value from before
    // the call comes back on return.
    ScopedVariable scoped(variable, nullptr);
    for (const SettingCase<T>& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        scoped.set(c.value);
        EXPECT_EQ(read_platform_settings().*setting, c.read);
    }
}

// Both ends of the range are tried: 0 and 10000 are taken, -1 and 10001 give 25. So do trailing
// letters (12x) and a number too large for a 32-bit int.
TEST(PlatformSettings, EscapeDelayIsANumberOfMillisecondsUpTo10000ElseTheDefault) {
    const SettingCase<int> cases[] = {
        {nullptr, 25}, {"", 25},   {"0", 0},    {"100", 100}, {"10000", 10000},
        {"10001", 25}, {"-1", 25}, {"12x", 25}, {"abc", 25},  {"99999999999", 25}};
    expect_read("ESCDELAY", &PlatformSettings::escape_delay_ms, cases);
}

// The whole word counts, in either case: OFF turns the mouse off, while offline leaves it on.
TEST(PlatformSettings, TheMouseIsOnUnlessTheSettingSaysOff) {
    const SettingCase<bool> cases[] = {
        {nullptr, true}, {"on", true},  {"", true},   {"yes", true},    {"off", false},
        {"OFF", false},  {"No", false}, {"0", false}, {"false", false}, {"offline", true}};
    expect_read("HOPSCOTTER_MOUSE", &PlatformSettings::mouse, cases);
}

// Blanks are not trimmed: " on" reads as false.
TEST(PlatformSettings, TheCursorShowsInFieldsOnlyWhenTheSettingSaysOn) {
    const SettingCase<bool> cases[] = {
        {nullptr, false}, {"", false},    {"on", true},      {"ON", true},  {"Yes", true},
        {"1", true},      {"true", true}, {"off", false},    {"no", false}, {"0", false},
        {"only", false},  {" on", false}, {"visible", false}};
    expect_read("HOPSCOTTER_CURSOR", &PlatformSettings::cursor_in_fields, cases);
}

// TERM and COMSPEC come as they are; the backend and the command
// interpreter's choice judge them. Set but empty, they are not set.
TEST(PlatformSettings, TermAndComspecAreTheEnvironmentsOwn) {
    ScopedVariable term("TERM", "xterm-256color");
    ScopedVariable comspec("COMSPEC", "/bin/bash");
    // The strings in s are plain pointers, so they are checked before set changes the environment
    // again.
    const PlatformSettings s = read_platform_settings();
    ASSERT_NE(s.term, nullptr);
    EXPECT_STREQ(s.term, "xterm-256color");
    ASSERT_NE(s.comspec, nullptr);
    EXPECT_STREQ(s.comspec, "/bin/bash");

    term.set(nullptr);
    comspec.set(nullptr);
    const PlatformSettings unset = read_platform_settings();
    EXPECT_EQ(unset.term, nullptr);
    EXPECT_EQ(unset.comspec, nullptr);

    term.set("");
    comspec.set("");
    const PlatformSettings empty = read_platform_settings();
    EXPECT_EQ(empty.term, nullptr);
    EXPECT_EQ(empty.comspec, nullptr);
}

TEST(ReadSetting, ASettingSetButEmptyIsNotSet) {
    ScopedVariable drive("HOPSCOTTER_DRIVE_Q", "");
    EXPECT_EQ(read_setting("HOPSCOTTER_DRIVE_Q"), nullptr);
    // A single blank is a value and comes back unchanged; only the empty string counts as unset.
    drive.set(" ");
    EXPECT_STREQ(read_setting("HOPSCOTTER_DRIVE_Q"), " ");
    drive.set(nullptr);
    EXPECT_EQ(read_setting("HOPSCOTTER_DRIVE_Q"), nullptr);
}

}  // namespace
}  // namespace hs
