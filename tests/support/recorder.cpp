/*
 * Writes executable shell scripts, among them one that logs its arguments and its working
 * directory. Brackets and separator become part of a printf format and so pass through
 * printf_literal, while the arguments go in through %s and are logged as they stand.
 */
#include "support/recorder.h"

#include <sys/stat.h>

#include "support/files.h"

namespace hs::test {

namespace {

// Text as it stands for itself in a printf format between single quotes.
std::string printf_literal(const std::string& text) {
    std::string out;
    // A percent sign followed by a line end, for instance, comes out as the four characters %%\n.
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

}  // namespace

void write_script(const std::string& path, const std::string& text) {
    write_file(path, text);
    chmod(path.c_str(), 0755);
}

void write_command_recorder(const std::string& path, const std::string& log,
                            const std::string& brackets, const std::string& separator) {
    const std::string open = printf_literal(brackets.substr(0, 1));
    const std::string close = printf_literal(brackets.substr(1, 1));
    // Appending keeps the entries of earlier commands. The log's path stands in single quotes, so
    // it may not hold one either.
    const std::string to_log = " >> '" + log + "'\n";
    write_script(path,
                 "#!/bin/sh\n"
                 "for a in \"$@\"; do printf '" +
                     open + "%s" + close + "' \"$a\"; done" + to_log + "printf '" +
                     printf_literal(separator) + "%s\\n' \"$(pwd -P)\"" + to_log);
}

}  // namespace hs::test
