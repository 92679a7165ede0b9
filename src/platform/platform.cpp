/*
 * Adds to the backend and the drives what their plain calls lack: the form of an error line, a
 * wait's deadline, and a command line's limit and encoding.
 */
#include "platform/platform.h"

#include <cstring>

#include "platform/text/cp437.h"

namespace hs {

void Platform::report_error(const char* text) {
    console_.write_stream(text);
    console_.write_stream(": ");
    console_.write_stream(drives_.last_reason());
    console_.write_stream("\r\n");
}

void Platform::pause() {
    // The clock wraps: the sum is taken unsigned.
    backend_.sleep_until(console_,
                         static_cast<int32_t>(static_cast<uint32_t>(backend_.clock_ms()) + 300u));
}

CommandEnd Platform::run_command(const char* line) {
    if (std::strlen(line) > static_cast<size_t>(kCommandLineMax)) return {};
    // A code page 437 character takes at most three bytes in UTF-8, so 121 * 4 + 1 = 485 bytes
    // hold the longest line.
    char host_line[kCommandLineMax * 4 + 1];
    cp437_to_utf8(line, host_line, sizeof host_line);
    return backend_.run_command(console_, host_line, drives_.host_current_directory());
}

}  // namespace hs
