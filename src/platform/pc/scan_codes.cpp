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

namespace {

// The scan codes the tables give, each looked up in one step: the terminal
// backend asks about every key of the terminal's description at start.
struct ScanCodeSet {
    bool has[256] = {};
};

constexpr ScanCodeSet table_scan_codes() {
    ScanCodeSet set;
    for (int c = 1; c < 256; ++c) set.has[alt_scan(static_cast<uint8_t>(c))] = true;
    for (uint8_t k = 0; k < static_cast<uint8_t>(PcKey::Count); ++k)
        for (uint8_t mods = 0; mods < 8; ++mods)
            set.has[pc_scan(static_cast<PcKey>(k), mods)] = true;
    set.has[0] = false;  // what the tables give for "no such key"
    return set;
}

constexpr ScanCodeSet kTableScanCodes = table_scan_codes();

}  // namespace

bool is_table_keystroke(Keystroke key) {
    if (key.ch != 0) return key.scan == 0;
    return kTableScanCodes.has[key.scan];
}

}  // namespace hs
