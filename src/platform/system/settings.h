// The platform's own settings from the environment. The terminal backend's
// are read once at start, before the screen opens, into PlatformSettings;
// the environment does not change under a running program, so reading a
// value again later would only find the same one. Every setting the program
// reads, here and elsewhere, comes through read_setting, the one place that
// says what a set value is.
#pragma once

namespace hs {

// The value of the setting name in the environment, or null when it is not
// set. A setting set but empty (HOPSCOTTER_DRIVE_D=, COMSPEC=) is not set:
// an empty value is what a shell leaves when a variable is cleared, or
// assigned from one that is not there, and it means nothing else for any
// setting.
const char* read_setting(const char* name);

// Whether a setting's value turns it off: "off", "no", "0" or "false", in
// any case, the same for every setting that can be (HOPSCOTTER_MOUSE,
// HOPSCOTTER_HISTORY). An unset value (null) says nothing.
bool setting_says_off(const char* value);
// Whether a setting's value turns it on: "on", "yes", "1" or "true", in any
// case (HOPSCOTTER_CURSOR).
bool setting_says_on(const char* value);

struct PlatformSettings {
    // TERM: the terminal's type, whose terminfo entry the screen is drawn
    // by; null when it is not set.
    const char* term = nullptr;
    // ESCDELAY: milliseconds to wait after an Esc for the rest of a
    // sequence, 0 to 10000; 25 when it is not set or says anything else.
    int escape_delay_ms = 25;
    // HOPSCOTTER_MOUSE: clicks and the wheel act on the main screen unless
    // it says off (also "no", "0" or "false", in any case).
    bool mouse = true;
    // HOPSCOTTER_CURSOR: the terminal's cursor shows where the next
    // character goes while a text field waits for a key, when it says on
    // (also "yes", "1" or "true"); hidden everywhere, as the program's screens
    // have it, otherwise.
    bool cursor_in_fields = false;
    // COMSPEC: the command interpreter the user names, or null.
    // command_interpreter (child_process.h) decides, at each command,
    // whether it can serve.
    const char* comspec = nullptr;
};

// Reads the settings above. The strings are the environment's own, which
// stay in place for the whole run.
PlatformSettings read_platform_settings();

}  // namespace hs
