/*
 * Collects terminfo strings through the caller's lookup, and strips padding marks from one before
 * it is sent.
 */
#include "platform/terminal/capabilities.h"

#include <cstring>

namespace hs {

TerminalCapabilities read_capabilities(CapabilityLookup lookup) {
    TerminalCapabilities c;
    c.cup = lookup("cup");
    c.smcup = lookup("smcup");
    c.sgr0 = lookup("sgr0");
    c.home = lookup("home");
    c.ed = lookup("ed");
    c.smkx = lookup("smkx");
    c.rmkx = lookup("rmkx");
    c.smm = lookup("smm");
    c.kmous = lookup("kmous");
    c.enacs = lookup("enacs");
    for (size_t i = 0; i < std::size(c.keys); ++i)
        c.keys[i] = lookup(key_sequences::kCapabilities[i].name);
    return c;
}

bool capability_text(const char* capability, char* out, size_t cap) {
    if (cap == 0) return false;
    size_t len = 0;
    for (const char* p = capability ? capability : ""; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            // For "ab$<5>c" p lands on '>' and the loop's ++p steps past it, leaving "abc"; a "$<"
            // that is never closed is copied as it stands.
            if (end) {
                p = end;
                continue;
            }
        }
        // One byte is kept for the terminator: a cap of 4 takes three characters and refuses a
        // fourth.
        if (len + 1 >= cap) {
            out[0] = '\0';
            return false;
        }
        out[len++] = *p;
    }
    out[len] = '\0';
    return true;
}

}  // namespace hs
