/*
 * Drives an AnswerHistory from both ends: answers go in one at a time through add or as a whole
 * text through read_text, and come out by age through recall, by position through at, or as text
 * through write_text. Three helpers turn these calls into plain strings and vectors that the tests
 * can compare. The first tests cover what add accepts, how a repeated answer moves and which
 * answers fall out at the limits. The later ones take the text form through a round trip, damaged
 * input and its greatest size.
 */
#include "store/answer_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hs {
namespace {

// What a field brings back for the parameter of the command line, the
// newest first.
std::vector<std::string> answers_for(const AnswerHistory& h, const char* command, int parameter) {
    std::vector<std::string> out;
    // Age 0 is the newest answer, and the null that recall gives past the oldest one ends the
    // loop. The ages must therefore run without a gap, or the older answers would be missed.
    for (int age = 0; const char* a = h.recall(command, parameter, age); ++age) out.push_back(a);
    return out;
}

std::string text_of(const AnswerHistory& h) {
    auto buffer = std::make_unique<char[]>(kAnswerFileMax);
    // The string takes its length from the count write_text returns, so the text needs no
    // terminator and the unused rest of the buffer stays out.
    return std::string(buffer.get(), h.write_text(buffer.get()));
}

std::unique_ptr<AnswerHistory> history_from(const std::string& text,
                                            AnswerFileRead* read = nullptr) {
    // The text is read into an empty history, so whatever a test finds in it came from the text
    // alone.
    auto h = std::make_unique<AnswerHistory>();
    const AnswerFileRead r = h->read_text(text.data(), text.size());
    if (read) *read = r;
    return h;
}

using Answers = std::vector<std::string>;

TEST(AnswerHistory, EachCommandLineAndParameterHasItsOwnAnswersNewestFirst) {
    auto h = std::make_unique<AnswerHistory>();
    EXPECT_TRUE(h->add("cp $ $", 1, "a.txt"));
    EXPECT_TRUE(h->add("cp $ $", 2, "b.txt"));
    EXPECT_TRUE(h->add("cp $ $", 1, "c.txt"));
    EXPECT_TRUE(h->add("less $", 1, "notes"));
    EXPECT_TRUE(h->add("CP $ $", 1, "upper"));
    EXPECT_EQ(answers_for(*h, "cp $ $", 1), (Answers{"c.txt", "a.txt"}));
    EXPECT_EQ(answers_for(*h, "cp $ $", 2), (Answers{"b.txt"}));
    EXPECT_EQ(answers_for(*h, "less $", 1), (Answers{"notes"}));
    EXPECT_EQ(answers_for(*h, "CP $ $", 1), (Answers{"upper"}));  // command lines match exactly
    EXPECT_EQ(answers_for(*h, "cp $ $", 3), Answers{});
    // "cp $" is the beginning of a command line that has answers, yet it finds none: a prefix is
    // no match.
    EXPECT_EQ(answers_for(*h, "cp $", 1), Answers{});
    EXPECT_EQ(h->recall("cp $ $", 1, -1), nullptr);
}

TEST(AnswerHistory, AnAnswerGivenAgainMovesToTheFront) {
    auto h = std::make_unique<AnswerHistory>();
    // The second "one" takes the place of the first instead of adding a fourth answer: one, two,
    // three becomes two, three, one from oldest to newest.
    for (const char* a : {"one", "two", "three", "one"}) h->add("echo $", 1, a);
    EXPECT_EQ(answers_for(*h, "echo $", 1), (Answers{"one", "three", "two"}));
    EXPECT_EQ(h->size(), 3);
    // The same text for another parameter is another answer.
    h->add("echo $", 2, "one");
    EXPECT_EQ(h->size(), 4);
}

TEST(AnswerHistory, OnlyTextsThatCanBeAnswersAreKept) {
    // The edges are 50 characters for either text and parameters 1 to 5. Bytes 0x01 and 0xFF are
    // accepted inside an answer, while the line feed and 0x1A are refused.
    const struct {
        const char* name;
        std::string command;
        int parameter;
        std::string text;
        bool kept;
    } cases[] = {
        {"Plain", "echo $", 1, "x", true},
        {"FiftyCharacters", "echo $", 1, std::string(50, 'x'), true},
        {"CodePage437", "echo $", 1, "caf\x82 \x01\xff", true},
        {"Empty", "echo $", 1, "", false},
        {"FiftyOne", "echo $", 1, std::string(51, 'x'), false},
        {"LineFeed", "echo $", 1, "a\nb", false},
        {"EndOfFile", "echo $", 1, "a\x1a", false},
        {"ParameterZero", "echo $", 0, "x", false},
        {"ParameterSix", "echo $", 6, "x", false},
        {"CommandTooLong", std::string(51, '$'), 1, "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = std::make_unique<AnswerHistory>();
        EXPECT_EQ(h->add(c.command.c_str(), c.parameter, c.text.c_str()), c.kept);
        // A refused answer must leave no entry behind, besides making add return false.
        EXPECT_EQ(h->size(), c.kept ? 1 : 0);
    }
}

TEST(AnswerHistory, AParameterKeepsItsNewestHundredAndTheOthersKeepTheirs) {
    auto h = std::make_unique<AnswerHistory>();
    h->add("other $", 1, "stays");
    // The loop includes its bound, so it adds 101 answers, "0" to "100", one more than a parameter
    // keeps.
    for (int i = 0; i <= kAnswersPerParameter; ++i) h->add("echo $", 1, std::to_string(i).c_str());
    const Answers kept = answers_for(*h, "echo $", 1);
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), "100");
    EXPECT_EQ(kept.back(), "1");  // "0", the oldest, went
    EXPECT_EQ(answers_for(*h, "other $", 1), (Answers{"stays"}));
}

TEST(AnswerHistory, TheWholeHistoryKeepsItsNewestTenThousand) {
    auto h = std::make_unique<AnswerHistory>();
    for (int i = 0; i <= kAnswersMax; ++i) {
        // Fifty answers to a command line stay below the limit of 100 for one parameter, so only
        // the limit on the whole history can drop anything here.
        const std::string command = "run $ " + std::to_string(i / 50);
        h->add(command.c_str(), 1, std::to_string(i).c_str());
    }
    EXPECT_EQ(h->size(), kAnswersMax);
    EXPECT_STREQ(h->at(0).text, "1");  // "0", the oldest of all, went
    EXPECT_STREQ(h->at(kAnswersMax - 1).text, "10000");
    // "run $ 0" was given "0" to "49" and lost "0" to the overall limit, which leaves 49.
    EXPECT_EQ(answers_for(*h, "run $ 0", 1).size(), 49u);
}

TEST(AnswerHistory, TheTextFormListsTheAnswersOldestFirstAsTheScreenShowsThem) {
    auto h = std::make_unique<AnswerHistory>();
    h->add("cp $ $", 1, "a.txt");
    h->add("cp $ $", 2, "b c");
    // A tab, é, a smiley and the blank 255 are written as their characters.
    h->add("echo $\t\x82", 1, "\x01 \xff|\\");
    h->add("cp $ $", 1, "a.txt");
    // Giving a.txt again moved it behind the other two, so the text begins with the answer for
    // parameter 2. The tab inside the command line is written as a circle, which leaves real tabs
    // free to separate the three fields.
    const std::string text = text_of(*h);
    EXPECT_EQ(text,
              "hopscotter parameter answers 1\n"
              "2\tcp $ $\tb c\n"
              "1\techo $\xE2\x97\x8B\xC3\xA9\t\xE2\x98\xBA \xC2\xA0|\\\n"
              "1\tcp $ $\ta.txt\n");
    auto again = history_from(text);
    EXPECT_EQ(text_of(*again), text);
    EXPECT_EQ(answers_for(*again, "echo $\t\x82", 1), (Answers{"\x01 \xff|\\"}));
}

TEST(AnswerHistory, ATextThatIsNoHistoryChangesNothing) {
    // The first line has to match byte for byte, with a bare line feed at its end. The last case
    // passes its length because a zero byte would otherwise end the string early, and its literal
    // is split so that the E isn't read as part of the hex escape.
    const std::string cases[] = {
        "",
        "hopscotter parameter answers 1",  // not even its line end
        "hopscotter parameter answers 2\n1\tcp $\tx\n",
        "Hopscotter parameter answers 1\n1\tcp $\tx\n",
        "hopscotter parameter answers 1\r\n1\tcp $\tx\n",
        "1\tcp $\tx\n",
        std::string("\x7f"
                    "ELF\x02\x01\x01\0\0\0",
                    10),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        auto h = std::make_unique<AnswerHistory>();
        // An answer already present shows that a refused text neither clears the history nor adds
        // to it.
        h->add("keep $", 1, "me");
        const AnswerFileRead read = h->read_text(text.data(), text.size());
        EXPECT_FALSE(read.history);
        EXPECT_EQ(answers_for(*h, "keep $", 1), (Answers{"me"}));
    }
}

TEST(AnswerHistory, DamagedLinesArePassedOverAndTheRestIsKept) {
    const std::string bad_lines[] = {
        "0\tcp $\tx",                          // no parameter 0
        "6\tcp $\tx",                          // nor 6
        "12\tcp $\tx",                         // one digit
        "1 cp $\tx",                           // a tab after the number
        "1\tcp $ x",                           // a tab between the texts
        "1\t\tx",                              // an empty command line
        "1\tcp $\t",                           // an empty answer
        "1\tcp $\t" + std::string(51, 'x'),    // an answer too long
        "1\t" + std::string(51, '$') + "\tx",  // a command line too long
        "1\tcp $\tx\ty",                       // a tab in the answer
        "1\tcp $\ta\rb",                       // a control byte as itself
        "1\tcp $\t\xC3",                       // not UTF-8
        "1\tcp $\t\xE2\x82\xAC",               // the euro sign has no CP437 form
        "1\tcp $\t\xE2\x97\x99",               // the picture of the line feed
        "",                                    // an empty line
        "garbage",
    };
    std::string text = "hopscotter parameter answers 1\n1\tcp $\tfirst\n";
    // The bad lines stand between two good ones, so reading has to carry on after each of them to
    // reach "last".
    for (const std::string& line : bad_lines) text += line + "\n";
    text += "1\tcp $\tlast\n1\tcp $\tcut sho";  // the final line lost its end
    AnswerFileRead read;
    auto h = history_from(text, &read);
    EXPECT_TRUE(read.history);
    // Sixteen bad lines and the unfinished final one make 17.
    EXPECT_EQ(read.passed_over, static_cast<int>(std::size(bad_lines)) + 1);
    EXPECT_EQ(answers_for(*h, "cp $", 1), (Answers{"last", "first"}));
    EXPECT_EQ(h->size(), 2);
}

TEST(AnswerHistory, ReadingHoldsTheLimitsWhateverTheTextHolds) {
    std::string text = "hopscotter parameter answers 1\n";
    // The same answer three times: the newest place counts.
    text += "1\tcp $\tx\n1\tcp $\ty\n1\tcp $\tx\n";
    // 150 answers to one parameter: the newest 100 stay.
    for (int i = 0; i < 150; ++i) text += "2\tcp $\t" + std::to_string(i) + "\n";
    // 12,000 answers of their own command lines: the newest stay, up to
    // 10,000 in all.
    for (int i = 0; i < 12000; ++i)
        text += "1\tline " + std::to_string(i / 100) + " $\t" + std::to_string(i) + "\n";
    auto h = history_from(text);
    // Each "line" command gets exactly 100 answers, so the limit for one parameter drops none of
    // the 12,000. The overall limit then leaves 2000 to 11999 and pushes out all that was read
    // before them.
    EXPECT_EQ(h->size(), kAnswersMax);
    EXPECT_STREQ(h->at(0).text, "2000");
    EXPECT_STREQ(h->at(kAnswersMax - 1).text, "11999");
    EXPECT_EQ(answers_for(*h, "cp $", 1), Answers{});  // older than the newest 10,000

    // The same beginning without the 12,000 later answers, so that the effect of the repeated
    // answer and of the limit of 100 can be seen.
    std::string small = "hopscotter parameter answers 1\n1\tcp $\tx\n1\tcp $\ty\n1\tcp $\tx\n";
    for (int i = 0; i < 150; ++i) small += "2\tcp $\t" + std::to_string(i) + "\n";
    auto limited = history_from(small);
    EXPECT_EQ(answers_for(*limited, "cp $", 1), (Answers{"x", "y"}));
    const Answers second = answers_for(*limited, "cp $", 2);
    ASSERT_EQ(second.size(), 100u);
    EXPECT_EQ(second.front(), "149");
    EXPECT_EQ(second.back(), "50");
    // Two answers for parameter 1 and 100 for parameter 2.
    EXPECT_EQ(limited->size(), 102);
}

TEST(AnswerHistory, TheLongestHistoryFitsItsTextForm) {
    // Every answer and command line of 50 characters of three bytes each.
    auto h = std::make_unique<AnswerHistory>();
    const std::string box(50, '\xC5');
    for (int i = 0; i < kAnswersMax; ++i) {
        std::string command = box;
        // The bits of i choose which of the first 14 characters change, so i = 5 alters positions
        // 0 and 2. Fourteen bits give 16,384 patterns, enough for 10,000 different command lines;
        // with repeated ones the identical answers would merge and the history would not fill.
        for (int bit = 0; bit < 14; ++bit)
            if (i >> bit & 1) command[bit] = '\xC4';
        h->add(command.c_str(), 5, box.c_str());
    }
    ASSERT_EQ(h->size(), kAnswersMax);
    const std::string text = text_of(*h);
    // A line takes 4 bytes for the digit, two tabs and the line feed, and 300 for two texts of 50
    // three-byte characters. With the 31 bytes of the first line that makes 3,040,031.
    EXPECT_EQ(text.size(), sizeof kAnswerFileHeader + kAnswersMax * (4 + 6 * 50u));
    EXPECT_LE(text.size(), kAnswerFileMax);
    EXPECT_EQ(text_of(*history_from(text)), text);
}

}  // namespace
}  // namespace hs
