// Arbitrary bytes as a file of kept parameter answers: the reader never
// crashes; what it keeps holds the limits (no answer twice, at most 100 for
// a command line and parameter, every text one an answer can be); and the
// text written from it reads back as the same history.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/answer_history.h"
#include "store/data_file_format.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "answer history: %s\n", what);
    std::abort();
}

void check_text(const char* text, bool may_be_empty) {
    const size_t n = strnlen(text, hs::kContentsMax + 1);
    if (n > static_cast<size_t>(hs::kContentsMax)) fail("a text beyond 50 characters");
    if (n == 0 && !may_be_empty) fail("an empty text");
    for (size_t i = 0; i < n; ++i)
        if (!hs::data_file_can_hold(static_cast<unsigned char>(text[i])))
            fail("a byte no answer holds");
}

void check_limits(const hs::AnswerHistory& h) {
    if (h.size() < 0 || h.size() > hs::kAnswersMax) fail("more answers than the history holds");
    for (int i = 0; i < h.size(); ++i) {
        const hs::KeptAnswer& a = h.at(i);
        if (a.parameter < 1 || a.parameter > hs::kMaxParameters) fail("a parameter out of range");
        check_text(a.command, false);
        check_text(a.text, false);
        int same_key = 0;
        for (int j = i + 1; j < h.size(); ++j) {
            const hs::KeptAnswer& b = h.at(j);
            if (b.parameter != a.parameter || std::strcmp(b.command, a.command) != 0) continue;
            if (std::strcmp(a.text, b.text) == 0) fail("an answer kept twice");
            ++same_key;
        }
        if (same_key >= hs::kAnswersPerParameter) fail("more than 100 answers to a parameter");
    }
}

hs::AnswerHistory history, again;
char text[hs::kAnswerFileMax], second_text[hs::kAnswerFileMax];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    history.clear();
    const hs::AnswerFileRead read = history.read_text(reinterpret_cast<const char*>(data), size);
    if (!read.history) {
        if (history.size() != 0) fail("a text that is no history changed it");
        return 0;
    }
    check_limits(history);
    const size_t n = history.write_text(text);
    if (n > sizeof text) fail("the text form ran past its room");
    const hs::AnswerFileRead reread = again.read_text(text, n);
    if (!reread.history || reread.passed_over != 0) fail("a written text does not read whole");
    if (again.write_text(second_text) != n || std::memcmp(text, second_text, n) != 0)
        fail("a written text reads as another history");
    return 0;
}
