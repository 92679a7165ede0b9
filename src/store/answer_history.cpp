#include "store/answer_history.h"

#include <algorithm>
#include <cstring>

#include "platform/files/file_layer.h"
#include "platform/text/cp437.h"
#include "store/data_file_format.h"

namespace hs {

namespace {

constexpr char kSeparator = '\t';

// A text an answer or a command line can be: 0 to 50 characters, each a
// byte a key's text can hold.
bool fits(const char* text) {
    const size_t n = std::strlen(text);
    if (n > static_cast<size_t>(kContentsMax)) return false;
    for (size_t i = 0; i < n; ++i)
        if (!data_file_can_hold(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

bool same_key(const KeptAnswer& a, const char* command, int parameter) {
    return a.parameter == parameter && std::strcmp(a.command, command) == 0;
}

bool same_answer(const KeptAnswer& a, const KeptAnswer& b) {
    return same_key(a, b.command, b.parameter) && std::strcmp(a.text, b.text) == 0;
}

uint64_t key_hash(const KeptAnswer& a) {
    Checksum sum;
    sum.add(&a.parameter, 1);
    sum.add(a.command, std::strlen(a.command));
    return sum.value();
}

uint64_t answer_hash(const KeptAnswer& a) {
    Checksum sum;
    sum.add(&a.parameter, 1);
    sum.add(a.command, std::strlen(a.command) + 1);  // the terminator keeps the two apart
    sum.add(a.text, std::strlen(a.text));
    return sum.value();
}

char* put_text(char* out, const char* text) {
    for (const char* p = text; *p; ++p)
        out += encode_utf8(cp437_written_char(static_cast<uint8_t>(*p)), out);
    return out;
}

// Reads the written characters of text[0, size) into out (room for
// kContentsMax + 1). False when they are not 1 to 50 characters that each
// stand for a byte a key's text can hold: the writer writes no other.
bool take_text(const char* text, size_t size, char* out) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    size_t n = 0;
    for (size_t i = 0; i < size;) {
        const Utf8Step step = utf8_step(p + i, size - i);
        if (step.status != Utf8Step::Ok) return false;
        i += step.length;
        // Below 32 and 127 the writer writes pictures, never the bytes.
        if (step.code_point < 32 || step.code_point == 127) return false;
        const int byte = unicode_to_cp437(step.code_point);
        if (byte < 0 || !data_file_can_hold(static_cast<unsigned char>(byte))) return false;
        if (n == static_cast<size_t>(kContentsMax)) return false;
        out[n++] = static_cast<char>(byte);
    }
    out[n] = '\0';
    return n > 0;
}

// One line of an answer, without its line end.
bool take_line(const char* line, size_t size, KeptAnswer& out) {
    if (size < 2 || line[0] < '1' || line[0] > '0' + kMaxParameters || line[1] != kSeparator)
        return false;
    const char* command = line + 2;
    const char* end = line + size;
    const char* tab = static_cast<const char*>(std::memchr(command, kSeparator, end - command));
    if (!tab) return false;
    out.parameter = static_cast<uint8_t>(line[0] - '0');
    return take_text(command, static_cast<size_t>(tab - command), out.command) &&
           take_text(tab + 1, static_cast<size_t>(end - tab - 1), out.text);
}

}  // namespace

bool AnswerHistory::add(const char* command, int parameter, const char* text) {
    if (parameter < 1 || parameter > kMaxParameters || text[0] == '\0' || !fits(text) ||
        !fits(command))
        return false;
    int of_key = 0, oldest_of_key = -1;
    for (int i = count_ - 1; i >= 0; --i) {
        if (!same_key(answers_[i], command, parameter)) continue;
        if (std::strcmp(answers_[i].text, text) == 0) {
            remove(i);  // given again: it moves to the front
            continue;
        }
        ++of_key;
        oldest_of_key = i;
    }
    if (of_key >= kAnswersPerParameter)
        remove(oldest_of_key);
    else if (count_ == kAnswersMax)
        remove(0);
    KeptAnswer& a = answers_[count_++];
    a.parameter = static_cast<uint8_t>(parameter);
    std::strcpy(a.command, command);
    std::strcpy(a.text, text);
    return true;
}

const char* AnswerHistory::recall(const char* command, int parameter, int age) const {
    if (age < 0) return nullptr;
    for (int i = count_ - 1; i >= 0; --i)
        if (same_key(answers_[i], command, parameter) && age-- == 0) return answers_[i].text;
    return nullptr;
}

size_t AnswerHistory::write_text(char* out) const {
    char* p = out;
    for (const char* h = kAnswerFileHeader; *h;) *p++ = *h++;
    *p++ = '\n';
    for (int i = 0; i < count_; ++i) {
        const KeptAnswer& a = answers_[i];
        *p++ = static_cast<char>('0' + a.parameter);
        *p++ = kSeparator;
        p = put_text(p, a.command);
        *p++ = kSeparator;
        p = put_text(p, a.text);
        *p++ = '\n';
    }
    return static_cast<size_t>(p - out);
}

AnswerFileRead AnswerHistory::read_text(const char* text, size_t size) {
    AnswerFileRead read;
    const size_t header = std::strlen(kAnswerFileHeader);
    if (size <= header || std::memcmp(text, kAnswerFileHeader, header) != 0 || text[header] != '\n')
        return read;
    read.history = true;
    // Every line goes in turn into the ring of kAnswersMax places, so that
    // of a text with more lines the newest stay.
    long total = 0;
    for (size_t at = header + 1; at < size;) {
        const char* line = text + at;
        const char* end = static_cast<const char*>(std::memchr(line, '\n', size - at));
        // A last line without its line end may have lost its end.
        const size_t length = end ? static_cast<size_t>(end - line) : size - at;
        at += length + 1;
        KeptAnswer answer;
        if (!end || !take_line(line, length, answer)) {
            ++read.passed_over;
            continue;
        }
        answers_[total++ % kAnswersMax] = answer;
    }
    count_ = static_cast<int>(std::min<long>(total, kAnswersMax));
    if (total > kAnswersMax)
        std::rotate(answers_, answers_ + total % kAnswersMax, answers_ + kAnswersMax);
    keep_within_limits();
    return read;
}

void AnswerHistory::remove(int i) {
    std::memmove(answers_ + i, answers_ + i + 1,
                 static_cast<size_t>(count_ - i - 1) * sizeof(KeptAnswer));
    --count_;
}

void AnswerHistory::keep_within_limits() {
    // From the newest back, with a table of the answers met so far and one
    // of how many each command line and parameter has: linear, where
    // adding the answers one at a time would take a pass over the history
    // for each.
    std::memset(same_answer_, 0, sizeof same_answer_);
    std::memset(same_key_, 0, sizeof same_key_);
    for (int i = count_ - 1; i >= 0; --i) {
        const KeptAnswer& a = answers_[i];
        kept_[i] = true;
        for (size_t s = answer_hash(a) % kSlots;; s = (s + 1) % kSlots) {
            if (same_answer_[s] == 0) {
                same_answer_[s] = static_cast<uint16_t>(i + 1);
                break;
            }
            if (same_answer(answers_[same_answer_[s] - 1], a)) {
                kept_[i] = false;
                break;
            }
        }
        if (!kept_[i]) continue;
        for (size_t s = key_hash(a) % kSlots;; s = (s + 1) % kSlots) {
            Tally& t = same_key_[s];
            if (t.first == 0) {
                t = Tally{static_cast<uint16_t>(i + 1), 1};
                break;
            }
            if (same_key(answers_[t.first - 1], a.command, a.parameter)) {
                kept_[i] = ++t.count <= kAnswersPerParameter;
                break;
            }
        }
    }
    int n = 0;
    for (int i = 0; i < count_; ++i)
        if (kept_[i]) {
            if (n != i) answers_[n] = answers_[i];
            ++n;
        }
    count_ = n;
}

}  // namespace hs
