#include "platform/system/command_end.h"

#include <sys/wait.h>

#include <cstring>

namespace hs {

CommandEnd command_end(int wait_status) {
    if (WIFSIGNALED(wait_status)) return {CommandEnd::kSignalled, WTERMSIG(wait_status)};
    if (WIFEXITED(wait_status)) return {CommandEnd::kExited, WEXITSTATUS(wait_status)};
    return {CommandEnd::kExited, 0};
}

const char* signal_description(int signal) {
    // Not strsignal: it follows the locale's messages, and the screen shows
    // code page 437 alone.
    return sigdescr_np(signal);
}

}  // namespace hs
