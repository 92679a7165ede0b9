// The answers given at the parameter prompts, kept for each command line
// and parameter number so that a field can bring them back: at most
// kAnswersPerParameter for each, kAnswersMax in all, the oldest going
// first, and an answer given again becoming the newest. Fixed capacity:
// the whole history lives in this object, and nothing is allocated.
//
// Its text form, the file that keeps it from one run to the next: a first
// line that names it, then one line an answer, the oldest first, of the
// parameter number, a tab, the command line, a tab and the answer:
//
//     hopscotter parameter answers 1
//     1<TAB>cp $ $<TAB>notes.txt
//
// Every byte of a text is written as the character it shows on screen, in
// UTF-8 (control bytes as their CP437 pictures, 255 as the no-break
// space), as the text form of the keys writes it, so that no text holds a
// tab or a line end. Both directions are pure, and reading trusts nothing:
// a text whose first line is not that one is no history at all, a line
// that is not whole and well formed is passed over, and the limits hold
// whatever the text holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/key_store.h"

namespace hs {

constexpr int kAnswersPerParameter = 100;
constexpr int kAnswersMax = 10000;

constexpr char kAnswerFileHeader[] = "hopscotter parameter answers 1";

// Room for the longest text form: the first line, then every answer with
// the longest command line and answer, each character in three bytes, with
// the number, two tabs and a line end.
constexpr size_t kAnswerFileMax =
    sizeof kAnswerFileHeader + static_cast<size_t>(kAnswersMax) * (4 + 6 * kContentsMax);

// One answer: the text given for parameter number `parameter` (1-5) of the
// command line `command`, both zero-terminated code page 437.
// No member is initialised: the history's 10,000 of them start as the
// zero pages of a static context, untouched until an answer goes in.
struct KeptAnswer {
    uint8_t parameter;
    char command[kContentsMax + 1];
    char text[kContentsMax + 1];
};

// What reading a text form found.
struct AnswerFileRead {
    bool history = false;  // the first line names it; else nothing was read
    int passed_over = 0;   // lines that were not whole and well formed
};

class AnswerHistory {
  public:
    void clear() { count_ = 0; }
    int size() const { return count_; }
    // Oldest first.
    const KeptAnswer& at(int i) const { return answers_[i]; }

    // Keeps text as the newest answer to the parameter of the command line.
    // An empty text is not kept, and neither is one that no answer could be
    // (a text or command line longer than 50 characters, a byte that no
    // key's text can hold, a parameter number outside 1-5): false then.
    bool add(const char* command, int parameter, const char* text);
    // The answer age steps back from the newest (0) for the parameter of
    // the command line, or null when there are not that many.
    const char* recall(const char* command, int parameter, int age) const;

    // Writes the text form into out, which holds kAnswerFileMax bytes;
    // returns its length.
    size_t write_text(char* out) const;
    // Takes what a text form holds in place of what the history held; a
    // text that is no history changes nothing.
    AnswerFileRead read_text(const char* text, size_t size);

  private:
    void remove(int i);
    // After a read: of answers given more than once only the newest stays,
    // and of each command line and parameter the newest
    // kAnswersPerParameter.
    void keep_within_limits();

    KeptAnswer answers_[kAnswersMax];
    int count_ = 0;
    // keep_within_limits' hash tables, by index + 1 (0 is a free slot), and
    // what it keeps.
    static constexpr size_t kSlots = 16384;
    uint16_t same_answer_[kSlots];
    struct Tally {
        uint16_t first;  // an answer of the command line and parameter, + 1
        uint16_t count;
    } same_key_[kSlots];
    bool kept_[kAnswersMax];
};

}  // namespace hs
