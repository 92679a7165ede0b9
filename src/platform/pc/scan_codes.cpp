#include "platform/pc/scan_codes.h"

namespace hs {

bool with_alt(Keystroke k, Keystroke& out) {
    if (k.ch != 0) {
        const uint8_t s = alt_scan(k.ch);
        out = extended_key(s);
        return s != 0;
    }
    for (uint8_t key = 0; key < static_cast<uint8_t>(PcKey::Count); ++key)
        for (uint8_t mods = 0; mods < 8; ++mods) {
            const uint8_t s = pc_scan(static_cast<PcKey>(key), mods);
            if (s != 0 && s == k.scan) {
                const uint8_t alt = pc_scan(static_cast<PcKey>(key), mods | mod::Alt);
                out = extended_key(alt);
                return alt != 0;
            }
        }
    return false;
}

bool is_table_keystroke(Keystroke key) {
    if (key.ch != 0) return key.scan == 0;
    if (key.scan == 0) return false;
    for (int c = 1; c < 256; ++c)
        if (alt_scan(static_cast<uint8_t>(c)) == key.scan) return true;
    for (uint8_t k = 0; k < static_cast<uint8_t>(PcKey::Count); ++k)
        for (uint8_t mods = 0; mods < 8; ++mods)
            if (pc_scan(static_cast<PcKey>(k), mods) == key.scan) return true;
    return false;
}

}  // namespace hs
