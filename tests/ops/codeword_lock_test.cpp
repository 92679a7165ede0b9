// Locking and freeing reprogramming with the - key, the lock checks of ]
// and =, and the lock's way through the data file, through whole program
// runs. Every yescrypt digest costs tens of milliseconds: most locked cases
// start from a codeword in the clear, which is compared without one.
#include "ops/codeword_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/codeword.h"
#include "support/codewords.h"
#include "support/data_file_builder.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::empty_main_screen;
using test::kSecretDigest;
using test::row1;
using test::screen_with;
using test::Session;
using test::with_keys;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

std::string file_with_header(const std::string& header) {
    return DataFileBuilder()
        .header(header)
        .description(0, 0, "LIST FILES")
        .contents(0, 0, "ls -l")
        .description(0, 36, "HOME")
        .contents(0, 36, "\\home")
        .bytes();
}

const std::string kMainScreen =
    with_keys(empty_main_screen(), {{"F1", "HOME"}, {"A", "LIST FILES"}});

const std::string kEmptySelect = test::field("SELECT CODEWORD> ", "", 12);
const std::string kEmptyRetype = test::field("RETYPE CODEWORD> ", "", 12);

// What the codeword is afterwards.
enum class Codeword {
    Kept,         // the field the file gave, unchanged
    Secret,       // a digest of "secret"
    Default,      // a digest of the default codeword
    TwelveChars,  // a digest of "abcdefghijkl"
};

struct LockCase {
    const char* header;
    const char* keys;
    std::string message;
    int lock_flag;
    Codeword codeword;
};

// Texts typed at the codeword prompts in the cases; none may reach the
// screen.
const char* const kTypedCodewords[] = {"secret",      "secre",  "Secret", "wrong",
                                       "abcdefghijk", "hopper", "abc"};

TEST(CodewordLock, FreeAndLockedStatesAndEachPromptsOutcomes) {
    const std::string secret_digest = std::string("1\t") + kSecretDigest;
    const LockCase cases[] = {
        // Free: the locking prompt.
        {"0\t", "-", kEmptySelect, 0, Codeword::Kept},
        {"0\t", "-sec", "SELECT CODEWORD> ***" + std::string(9, '_'), 0, Codeword::Kept},
        {"0\t", "-secret<Enter>", "INTERFACE LOCKED", 1, Codeword::Secret},
        {"0\t", "-<Enter>", "INTERFACE LOCKED", 1, Codeword::Default},
        {"0\tsecret", "-<Enter>", "INTERFACE LOCKED", 1, Codeword::Default},
        {"0\t", "-abcdefghijklm<Enter>", "INTERFACE LOCKED", 1, Codeword::TwelveChars},
        // Esc stores the default codeword all the same and leaves it free.
        {"0\t", "-<Esc>", "COMMAND CANCELED", 0, Codeword::Default},
        {"0\tsecret", "-abc<Esc>", "COMMAND CANCELED", 0, Codeword::Default},
        // Locked: the freeing prompt, on a codeword in the clear.
        {"1\tsecret", "-", kEmptyRetype, 1, Codeword::Kept},
        {"1\tsecret", "-secret<Enter>", "INTERFACE FREED!", 0, Codeword::Kept},
        {"1\tsecret", "-secre<Enter>", "CODEWORD MISTAKE", 1, Codeword::Kept},
        {"1\tsecret", "-wrong<Enter>", "CODEWORD MISTAKE", 1, Codeword::Kept},
        {"1\tsecret", "-<Enter>", "CODEWORD MISTAKE", 1, Codeword::Kept},
        {"1\tsecret", "-<Esc>", "COMMAND CANCELED", 1, Codeword::Kept},
        {"1\tsecret", "-secret<Esc>", "COMMAND CANCELED", 1, Codeword::Kept},
        // An empty entry and the default codeword stand for each other.
        {"1\thopper", "-<Enter>", "INTERFACE FREED!", 0, Codeword::Kept},
        {"1\thopper", "-hopper<Enter>", "INTERFACE FREED!", 0, Codeword::Kept},
        // Only the first 12 characters of a clear field are the codeword.
        {"1\tabcdefghijklmnop", "-abcdefghijkl<Enter>", "INTERFACE FREED!", 0, Codeword::Kept},
        {"1\tabcdefghijklmnop", "-abcdefghijk<Enter>", "CODEWORD MISTAKE", 1, Codeword::Kept},
        // A digest is compared by the digest.
        {secret_digest.c_str(), "-secret<Enter>", "INTERFACE FREED!", 0, Codeword::Kept},
        {secret_digest.c_str(), "-Secret<Enter>", "CODEWORD MISTAKE", 1, Codeword::Kept},
        // Any flag but 0 is locked.
        {"2\tsecret", "-", kEmptyRetype, 2, Codeword::Kept},
        {"2\tsecret", "-secret<Enter>", "INTERFACE FREED!", 0, Codeword::Kept},
        {"2\tsecret", "-wrong<Enter>", "CODEWORD MISTAKE", 2, Codeword::Kept},
        {"-1\tsecret", "-", kEmptyRetype, -1, Codeword::Kept},
        // A lock without a codeword (a hand-edited file) is freed by the
        // default codeword, and so by an empty entry; nothing else frees it.
        {"1\t", "-<Enter>", "INTERFACE FREED!", 0, Codeword::Kept},
        {"1\t", "-hopper<Enter>", "INTERFACE FREED!", 0, Codeword::Kept},
        {"1\t", "-other<Enter>", "CODEWORD MISTAKE", 1, Codeword::Kept},
        // The lock checks of the dispatch.
        {"1\tsecret", "]", "AUTHORITY DENIED", 1, Codeword::Kept},
        {"1\tsecret", "=", "AUTHORITY DENIED", 1, Codeword::Kept},
        {"2\tsecret", "]", "AUTHORITY DENIED", 2, Codeword::Kept},
        {"1\tsecret", "-wrong<Enter>]", "AUTHORITY DENIED", 1, Codeword::Kept},
        {"1\tsecret", "[a", "CONTENTS OF KEY: ls -l", 1, Codeword::Kept},
        {"0\t", "-secret<Enter>=", "AUTHORITY DENIED", 1, Codeword::Secret},
        {"1\tsecret", "-secret<Enter>]", "REPROGRAM WHICH?", 0, Codeword::Kept},
        {"1\tsecret", "-secret<Enter>=", "MOVE FROM WHICH?", 0, Codeword::Kept},
        {"0\t", "]", "REPROGRAM WHICH?", 0, Codeword::Kept},
    };
    Session plain;
    plain.write_data_file(file_with_header("0\t"));
    plain.run("");
    const KeyStore before = plain.ctx().store;

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " | " + c.keys);
        Session s;
        s.keep_screens(true);
        s.write_data_file(file_with_header(c.header));
        s.run("");
        const std::string field = s.ctx().state.codeword;  // as the file gave it

        Session run;
        run.keep_screens(true);
        run.write_data_file(file_with_header(c.header));
        run.run(c.keys);
        EXPECT_FALSE(run.ended());
        EXPECT_EQ(run.screen(), screen_with(kMainScreen, row1(c.message)));
        const InterfaceState& state = run.ctx().state;
        EXPECT_EQ(state.lock_flag, c.lock_flag);
        switch (c.codeword) {
            case Codeword::Kept:
                EXPECT_EQ(field, state.codeword);
                break;
            case Codeword::Secret:
                EXPECT_TRUE(is_stored_codeword(state.codeword));
                EXPECT_TRUE(codeword_matches(state, "secret"));
                break;
            case Codeword::Default:
                EXPECT_TRUE(is_stored_codeword(state.codeword));
                EXPECT_TRUE(codeword_matches(state, run.ctx().default_codeword));
                break;
            case Codeword::TwelveChars:
                EXPECT_TRUE(is_stored_codeword(state.codeword));
                EXPECT_TRUE(codeword_matches(state, "abcdefghijkl"));
                EXPECT_FALSE(codeword_matches(state, "abcdefghijk"));
                break;
        }
        // Neither the lock nor its refusals touch the keys.
        EXPECT_EQ(std::memcmp(&before, &run.ctx().store, sizeof before), 0);
        for (const std::string& screen : run.screens())
            for (const char* typed : kTypedCodewords) EXPECT_THAT(screen, Not(HasSubstr(typed)));
    }
}

TEST(CodewordLock, TheMaskedFieldShowsOneStarPerCharacterAndStopsAtTwelve) {
    Session s;
    s.keep_screens(true);
    s.write_data_file(file_with_header("0\t"));
    s.run("-abcdefghijklmno");
    EXPECT_EQ(s.screens()[1], screen_with(kMainScreen, row1(kEmptySelect)));
    EXPECT_EQ(s.screens()[4],
              screen_with(kMainScreen, row1("SELECT CODEWORD> ***" + std::string(9, '_'))));
    EXPECT_EQ(s.screen(),
              screen_with(kMainScreen, row1("SELECT CODEWORD> " + std::string(12, '*'))));
}

TEST(CodewordLock, TheDefaultCodewordIsTheSettingOfTheRun) {
    Session s;
    std::strcpy(s.ctx().default_codeword, "letmein");
    s.write_data_file(file_with_header("0\t"));
    s.run("-<Enter>");
    EXPECT_EQ(s.row(1), row1("INTERFACE LOCKED"));
    EXPECT_TRUE(codeword_matches(s.ctx().state, "letmein"));
    EXPECT_FALSE(codeword_matches(s.ctx().state, "hopper"));
}

// Line 1 of a data file, without its line end.
std::string header_of(const std::string& file) {
    return file.substr(0, file.find("\r\n"));
}

TEST(CodewordLock, ALockLeftWithTabHoldsAtTheNextStartAndOnlyThere) {
    const std::string original = file_with_header("0\t");

    Session locking;
    locking.write_data_file(original);
    locking.run("-secret<Enter><Tab>");
    ASSERT_TRUE(locking.ended());
    const std::string locked_file = locking.data_file();
    const std::string header = header_of(locked_file);
    EXPECT_THAT(header, StartsWith("1\t$y$"));
    EXPECT_THAT(locked_file, Not(HasSubstr("secret")));
    EXPECT_EQ(std::string(locking.backend().exit_notes()), "");
    // Only line 1 differs from the file as it was.
    EXPECT_EQ(locked_file.substr(header.size()), original.substr(header_of(original).size()));

    Session restarted;
    restarted.write_data_file(locked_file);
    restarted.run("]");
    EXPECT_EQ(restarted.row(1), row1("AUTHORITY DENIED"));
    Session asked;
    asked.write_data_file(locked_file);
    asked.run("-");
    EXPECT_EQ(asked.row(1), row1(kEmptyRetype));

    // Freed and left with Tab: free at the next start, the codeword kept.
    Session freeing;
    freeing.write_data_file(locked_file);
    freeing.run("-secret<Enter><Tab>");
    ASSERT_TRUE(freeing.ended());
    EXPECT_EQ(header_of(freeing.data_file()), "0" + header.substr(1));
    Session free_again;
    free_again.write_data_file(freeing.data_file());
    free_again.run("]");
    EXPECT_EQ(free_again.row(1), row1("REPROGRAM WHICH?"));

    // Locked and left with Esc: the file and the next start as before.
    Session esc;
    esc.write_data_file(original);
    esc.run("-secret<Enter><Esc>");
    ASSERT_TRUE(esc.ended());
    EXPECT_EQ(esc.data_file(), original);
    Session after_esc;
    after_esc.write_data_file(esc.data_file());
    after_esc.run("]");
    EXPECT_EQ(after_esc.row(1), row1("REPROGRAM WHICH?"));
}

TEST(CodewordLock, EscAtTheLockingPromptStoresTheDefaultCodewordForTheFile) {
    // The clear codeword the file had is replaced by the default one.
    Session cancel;
    cancel.write_data_file(file_with_header("0\tsecret"));
    cancel.run("-<Esc><Tab>");
    ASSERT_TRUE(cancel.ended());
    std::string file = cancel.data_file();
    ASSERT_THAT(header_of(file), StartsWith("0\t$y$"));
    EXPECT_THAT(file, Not(HasSubstr("secret")));

    // The same file with its flag set: the default frees it, "secret" not.
    file[0] = '1';
    Session locked;
    locked.keep_screens(true);
    locked.write_data_file(file);
    locked.run("-secret<Enter>-<Enter>");
    const std::vector<std::string>& at = locked.screens();
    ASSERT_EQ(at.size(), 11u);
    EXPECT_EQ(at[8], screen_with(kMainScreen, row1("CODEWORD MISTAKE")));
    EXPECT_EQ(locked.screen(), screen_with(kMainScreen, row1("INTERFACE FREED!")));
}

TEST(CodewordLock, ALockedInterfaceStillTakesEveryOtherKey) {
    const char* const cases[] = {"[<F1>", "<Up>", "<Right>", "?", "/", ";", "<F10>", "-"};
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        Session s;
        s.write_data_file(file_with_header("1\tsecret"));
        s.run(keys);
        EXPECT_FALSE(s.ended());
        EXPECT_THAT(s.row(1), Not(HasSubstr("AUTHORITY DENIED")));
    }
}

}  // namespace
}  // namespace hs
