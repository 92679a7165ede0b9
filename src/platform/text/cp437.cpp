#include "platform/text/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace hs {
namespace {

// The glyph of every byte. 0 and 255 are blanks: 0 is never text, and 255 is
// the "invisible" blank of the PC font, so both show as plain spaces.
constexpr char16_t kGlyphs[256] = {
    // 0-31: the symbols the PC font draws for control bytes
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    // 32-127: ASCII, with the house symbol for 127
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    // 128-175: accented letters, currency, punctuation
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // 176-223: shades, box drawing, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // 224-255: Greek letters and mathematical signs
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,  //
};

struct ReverseEntry {
    char16_t code_point;
    uint8_t byte;
};

// Code points that are not a byte's glyph but are commonly typed for one:
// the no-break space for the blank 255, and the Greek and mathematical
// letters the PC font's shapes stand for.
constexpr ReverseEntry kAlternates[] = {
    {0x00A0, 255},  // no-break space
    {0x03B2, 225},  // beta, drawn like sharp s
    {0x03BC, 230},  // mu, drawn like the micro sign
    {0x2126, 234},  // ohm sign
    {0x2211, 228},  // n-ary summation
};

constexpr size_t kReverseSize = 32 + 127 + sizeof kAlternates / sizeof kAlternates[0];

// Glyph to byte for every byte whose glyph lies outside ASCII (1-31, 127,
// 128-254), sorted by code point for a binary search.
constexpr std::array<ReverseEntry, kReverseSize> make_reverse() {
    std::array<ReverseEntry, kReverseSize> table{};
    size_t n = 0;
    for (int b = 1; b < 255; ++b)
        if (kGlyphs[b] >= 0x80) table[n++] = {kGlyphs[b], static_cast<uint8_t>(b)};
    for (const ReverseEntry& e : kAlternates) table[n++] = e;
    std::sort(table.begin(), table.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
        return a.code_point < b.code_point;
    });
    return table;
}

constexpr std::array<ReverseEntry, kReverseSize> kReverse = make_reverse();

constexpr bool reverse_is_complete_and_unique() {
    if (kReverse[kReverseSize - 1].code_point == 0) return false;  // a slot left unfilled
    for (size_t i = 1; i < kReverseSize; ++i)
        if (kReverse[i - 1].code_point >= kReverse[i].code_point) return false;
    return true;
}
static_assert(reverse_is_complete_and_unique(), "every non-ASCII glyph must be unique");

}  // namespace

// Writes the UTF-8 form of cp into out; returns its length (1-3, as every
// glyph lies in the Basic Multilingual Plane).
size_t encode_utf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

char32_t cp437_glyph(uint8_t byte) {
    return kGlyphs[byte];
}

char32_t cp437_written_char(uint8_t byte) {
    return byte == 255 ? U'\u00A0' : kGlyphs[byte];
}

int unicode_to_cp437(char32_t code_point) {
    if (code_point < 0x80) return static_cast<int>(code_point);
    if (code_point > 0xFFFF) return -1;
    const auto* it = std::lower_bound(kReverse.begin(), kReverse.end(), code_point,
                                      [](const ReverseEntry& e, char32_t cp) {
                                          return static_cast<char32_t>(e.code_point) < cp;
                                      });
    if (it == kReverse.end() || it->code_point != code_point) return -1;
    return it->byte;
}

int typed_cp437(char32_t code_point) {
    const int byte = unicode_to_cp437(code_point);
    if (code_point >= 0x80 && (byte < 32 || byte == 127)) return -1;
    return byte;
}

size_t cp437_to_utf8(const char* in, char* out, size_t out_cap) {
    if (out_cap == 0) return 0;
    size_t len = 0;
    for (const char* p = in; *p != '\0'; ++p) {
        const uint8_t b = static_cast<uint8_t>(*p);
        char bytes[3];
        size_t n = 1;
        if (b < 0x80)
            bytes[0] = static_cast<char>(b);
        else
            n = encode_utf8(kGlyphs[b], bytes);
        if (len + n + 1 > out_cap) break;  // keep room for the terminator
        std::memcpy(out + len, bytes, n);
        len += n;
    }
    out[len] = '\0';
    return len;
}

Utf8Step utf8_step(const uint8_t* p, size_t n) {
    const uint8_t b0 = p[0];
    if (b0 < 0x80) return {Utf8Step::Ok, 1, b0};
    size_t need;        // continuation bytes that follow
    uint8_t lo = 0x80;  // range of the first continuation byte, which
    uint8_t hi = 0xBF;  // rules out overlong forms, surrogates and > U+10FFFF
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {Utf8Step::Invalid, 1, 0};
    }
    for (size_t k = 1; k <= need; ++k) {
        if (k >= n) return {Utf8Step::Truncated, k, 0};
        const uint8_t c = p[k];
        if (c < lo || c > hi) return {Utf8Step::Invalid, k, 0};
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (c & 0x3F);
    }
    return {Utf8Step::Ok, need + 1, cp};
}

size_t utf8_to_cp437(const char* in, char* out, size_t out_cap) {
    if (out_cap == 0) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(in);
    size_t left = std::strlen(in);
    size_t len = 0;
    while (left > 0 && len + 1 < out_cap) {
        const Utf8Step step = utf8_step(p, left);
        int byte = '?';
        if (step.status == Utf8Step::Ok) {
            byte = unicode_to_cp437(step.code_point);
            if (byte < 0) byte = '?';
        }
        out[len++] = static_cast<char>(byte);
        p += step.length;
        left -= step.length;
    }
    out[len] = '\0';
    return len;
}

}  // namespace hs
