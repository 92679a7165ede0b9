// Feeds arbitrary bytes through the key decoder the way the terminal reader
// does, with the reads and the Esc timeouts chosen by the input itself.
// Checks: no call stalls (each either asks for more, only while more may
// come, or uses up bytes), every byte is used up in the end, no wait runs
// past the longest sequence, and only keystrokes a PC keyboard gives come out.
//
// Input layout: byte 0 holds the settings (bit 0: Latin-1 input instead of
// UTF-8; bit 1: a terminfo sequence added; bit 2: mouse reports on, so the
// old form of a report is read), byte 1 the timeout pattern (bit i set: a
// wait that began after read i runs out), the rest are the bytes the
// terminal sends, read 1 to 4 bytes at a time as the pattern goes on. A
// paste's start switches to decode_paste until the paste's end, as the
// terminal reader does; inside it only typed characters come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/pc/key_wait.h"
#include "platform/pc/scan_codes.h"
#include "platform/terminal/key_decoder.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    hs::KeyDecoder decoder;
    decoder.set_utf8((data[0] & 1) == 0);
    decoder.set_mouse_reports((data[0] & 4) != 0);
    bool pasting = false;
    if (data[0] & 2) {
        decoder.add_sequence("\033[M", hs::extended_key(59));
        decoder.add_sequence(
            "\x9b"
            "A",
            hs::extended_key(72));
    }
    const uint8_t timeouts = data[1];
    const uint8_t* input = data + 2;
    const size_t input_size = size - 2;

    uint8_t pending[hs::KeyDecoder::kLongestReport * 2];
    size_t held = 0;
    size_t next = 0;
    size_t used = 0;
    unsigned reads = 0;
    auto read_more = [&] {
        const size_t want = 1 + ((timeouts >> (reads % 7)) & 3);
        size_t n = 0;
        while (n < want && next < input_size && held < sizeof pending)
            pending[held++] = input[next++], ++n;
        ++reads;
    };

    // Every pass either reads or uses up a byte, so this many passes suffice.
    for (size_t pass = 0; pass <= 4 * input_size + 4; ++pass) {
        if (held == 0) {
            if (next == input_size) break;
            read_more();
            continue;
        }
        auto decode = [&](bool final) {
            return pasting ? decoder.decode_paste(pending, held, final)
                           : decoder.decode(pending, held, final);
        };
        hs::DecodeResult r = decode(false);
        if (r.need_more) {
            check(r.consumed == 0 && !r.have_key);
            check(held < (r.report_pending ? hs::KeyDecoder::kLongestReport
                                           : hs::KeyDecoder::kLongestSequence));
            const bool timed_out = (timeouts >> (reads % 8)) & 1;
            if (next < input_size && !timed_out) {
                read_more();
                continue;
            }
            r = decode(true);
            check(!r.need_more);
        }
        check(r.consumed >= 1 && r.consumed <= held);
        if (r.have_key) check(hs::is_table_keystroke(r.key));
        if (pasting) {
            // Only what a field may be typed into: no control character.
            if (r.have_key) check(r.key.scan == 0 && hs::pasted_byte_types(r.key.ch));
            check(r.report == hs::TerminalReport::kNone ||
                  r.report == hs::TerminalReport::kPasteEnd);
            if (r.report == hs::TerminalReport::kPasteEnd) pasting = false;
        } else {
            check(r.report != hs::TerminalReport::kPasteEnd);
            if (r.report != hs::TerminalReport::kNone) check(!r.have_key);
            if (r.report == hs::TerminalReport::kPasteStart) pasting = true;
        }
        std::memmove(pending, pending + r.consumed, held - r.consumed);
        held -= r.consumed;
        used += r.consumed;
    }
    check(held == 0 && next == input_size && used == input_size);
    return 0;
}
