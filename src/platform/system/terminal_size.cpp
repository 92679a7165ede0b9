/*
 * Reads the window size with a single ioctl; a failed call gives 0x0.
 */
#include "platform/system/terminal_size.h"

#include <sys/ioctl.h>

namespace hs {

TerminalSize terminal_size(int fd) {
    struct winsize ws = {};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_row, ws.ws_col};
}

}  // namespace hs
