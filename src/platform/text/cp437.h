// Code page 437, the character set of the data file and the screen, and its
// conversion to and from Unicode and UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hs {

// The glyph a byte shows on screen: control bytes show their CP437 symbols,
// 0 and 255 show as blanks.
char32_t cp437_glyph(uint8_t byte);
// The character a byte is written as in text for people (the text form of
// the keys, the kept parameter answers): its glyph, except 255, whose glyph
// is a blank, as the no-break space, so that it is not taken for a plain
// one. unicode_to_cp437 reads each back as its byte.
char32_t cp437_written_char(uint8_t byte);
// The byte whose glyph is the code point, or -1 when there is none. Code
// points below 128 map to themselves.
int unicode_to_cp437(char32_t code_point);
// The byte a character typed from the keyboard gives: as unicode_to_cp437,
// except that the pictures of the control bytes (U+263A to U+25BC for 1-31,
// U+2302 for 127) give -1. They stand for those bytes on the screen, but
// typed or pasted they must not act as the keys the bytes are (Esc, Enter,
// Backspace).
int typed_cp437(char32_t code_point);

// Writes the UTF-8 form of a code point of the Basic Multilingual Plane
// (every glyph lies there) into out; returns its length, 1 to 3.
size_t encode_utf8(char32_t cp, char* out);

// Converts a zero-terminated CP437 text to UTF-8 (every byte from 128 up by
// its glyph; bytes below 128 unchanged). Always terminates; returns the
// length written, stopping early rather than splitting a character.
size_t cp437_to_utf8(const char* in, char* out, size_t out_cap);
// Converts UTF-8 to CP437; characters without a CP437 form, and malformed
// bytes, become '?'. Returns the length written.
size_t utf8_to_cp437(const char* in, char* out, size_t out_cap);

// One step of UTF-8 decoding, shared with the key decoder, which meets the
// same bytes one keystroke at a time.
struct Utf8Step {
    enum Status : uint8_t {
        Ok,         // length bytes hold code_point
        Invalid,    // the first length bytes form no character (length >= 1)
        Truncated,  // all length bytes so far are a valid start; the rest is missing
    };
    Status status = Invalid;
    size_t length = 1;
    char32_t code_point = 0;
};
// Decodes the character at the start of p[0, n), n >= 1. Overlong forms,
// surrogates and values above U+10FFFF are invalid.
Utf8Step utf8_step(const uint8_t* p, size_t n);

}  // namespace hs
