// The lock codeword: its yescrypt stored form, codewords in the clear from
// older data files, and the data file never holding one in the clear.
// Every yescrypt digest costs tens of milliseconds, so the tests make few.
#include "store/codeword.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/codewords.h"
#include "support/data_file_builder.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::kSecretDigest;
using test::Session;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The field goes in as it stands, past set_codeword, so a state can hold clear text or a ready
// digest without a hash being made. strcpy checks no length: the field and its NUL must fit the
// array.
InterfaceState with_codeword(const char* field) {
    InterfaceState state;
    std::strcpy(state.codeword, field);
    return state;
}

TEST(Codeword, SetStoresASaltedYescryptDigestThatOnlyTheEntryMatches) {
    InterfaceState state;
    ASSERT_TRUE(set_codeword(state, "open sesame"));
    const std::string first = state.codeword;
    EXPECT_THAT(first, StartsWith("$y$"));
    EXPECT_TRUE(is_stored_codeword(state.codeword));
    EXPECT_THAT(first, Not(HasSubstr("open sesame")));
    EXPECT_THAT(first, Not(ContainsRegex("[ \t\r\n]"))) << "one token";

    EXPECT_TRUE(codeword_matches(state, "open sesame"));
    EXPECT_FALSE(codeword_matches(state, "open sesam"));
    EXPECT_FALSE(codeword_matches(state, "Open sesame"));
    EXPECT_FALSE(codeword_matches(state, ""));

    // A new salt each time: the same entry gives another digest.
    ASSERT_TRUE(set_codeword(state, "open sesame"));
    EXPECT_NE(first, state.codeword);
}

TEST(Codeword, TwelveCharactersCountAndAThirteenthIsNotUsed) {
    InterfaceState state;
    // The m is dropped before hashing. An entry is cut the same way, so abcdefghijklZ counts as
    // abcdefghijkl and matches, while a twelfth character that is missing or in the wrong case
    // still matters.
    ASSERT_TRUE(set_codeword(state, "abcdefghijklm"));
    EXPECT_TRUE(codeword_matches(state, "abcdefghijkl"));
    EXPECT_TRUE(codeword_matches(state, "abcdefghijklZ"));
    EXPECT_FALSE(codeword_matches(state, "abcdefghijk"));
    EXPECT_FALSE(codeword_matches(state, "abcdefghijkL"));
}

TEST(Codeword, ADigestFromTheDataFileIsComparedByTheDigest) {
    const InterfaceState state = with_codeword(kSecretDigest);
    EXPECT_TRUE(is_stored_codeword(state.codeword));
    EXPECT_TRUE(codeword_matches(state, "secret"));
    // A stored field must not be compared as plain text too, or the text shown in the data file
    // would itself be accepted as the entry.
    EXPECT_FALSE(codeword_matches(state, kSecretDigest));
}

struct ClearCase {
    const char* codeword;
    const char* entry;
    bool matches;
};

TEST(Codeword, OneInTheClearIsComparedAsPlainText) {
    const ClearCase cases[] = {
        {"secret", "secret", true},
        {"secret", "secre", false},
        {"secret", "secrets", false},
        {"secret", "SECRET", false},
        {"secret", "", false},
        {"abcdefghijkl", "abcdefghijkl", true},
        {"abcdefghijkl", "abcdefghijklm", true},  // the entry's 13th is not used
        {"abcdefghijkl", "abcdefghijk", false},
        {"$y$j9T$abc", "$y$j9T$abc", true},  // short enough to be a clear codeword
        // No codeword compares as the empty text.
        {"", "", true},
        {"", "hopper", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codeword) + " / " + c.entry);
        const InterfaceState state = with_codeword(c.codeword);
        // This decides which comparison applies next: $y$j9T$abc has the digest's prefix but just
        // 10 characters, so it must be compared as plain text.
        EXPECT_FALSE(is_stored_codeword(state.codeword));
        EXPECT_EQ(codeword_matches(state, c.entry), c.matches);
    }
}

// The form and a length above the 12 characters of a clear codeword are both needed: $y$j9T$abcde
// has the prefix but is too short, "thirteen char" is long enough but has no prefix. The last case
// starts with *0, crypt's mark of a failed hash.
TEST(Codeword, OnlyALongCryptSettingIsTheStoredForm) {
    EXPECT_TRUE(is_stored_codeword(kSecretDigest));
    EXPECT_FALSE(is_stored_codeword(""));
    EXPECT_FALSE(is_stored_codeword("secret"));
    EXPECT_FALSE(is_stored_codeword("$y$j9T$abcde"));  // 12 characters
    EXPECT_FALSE(is_stored_codeword("thirteen char"));
    EXPECT_FALSE(is_stored_codeword("*0 not a digest"));
}

TEST(Codeword, SealingTurnsOnlyACodewordInTheClearIntoADigest) {
    InterfaceState clear = with_codeword("secret");
    ASSERT_TRUE(seal_codeword(clear));
    EXPECT_TRUE(is_stored_codeword(clear.codeword));
    EXPECT_TRUE(codeword_matches(clear, "secret"));

    // Sealing must be repeatable: a digest hashed again would no longer match its codeword. An
    // empty field stays empty, or no codeword would turn into a set one.
    InterfaceState stored = with_codeword(kSecretDigest);
    ASSERT_TRUE(seal_codeword(stored));
    EXPECT_STREQ(stored.codeword, kSecretDigest);

    InterfaceState none = with_codeword("");
    ASSERT_TRUE(seal_codeword(none));
    EXPECT_STREQ(none.codeword, "");
}

// Line 1 of the file a run writes when it leaves with Tab.
std::string header_after_tab(const std::string& header) {
    Session s;
    s.write_data_file(DataFileBuilder().header(header).bytes());
    s.run("<Tab>");
    // Without an ended run, the file read next could still be the one put there above, and an
    // unchanged header would prove nothing.
    EXPECT_TRUE(s.ended());
    const std::string file = s.data_file();
    EXPECT_EQ(std::string(s.backend().exit_notes()), "");
    return file.substr(0, file.find("\r\n"));
}

// The guard wipes its buffer however its scope ends, and nothing beyond it.
TEST(Codeword, AWipeOnExitClearsItsBufferOnEveryWayOut) {
    char buffer[16];
    const auto fill = [&] {
        // The x bytes show where a wipe stops: those after the NUL of "secret" must go too, so
        // wiping by string length fails, and the sixteenth, beyond the 15 bytes given to the
        // guard, must stay.
        std::memset(buffer, 'x', sizeof buffer);
        std::strcpy(buffer, "secret");
    };
    const std::string wiped(sizeof buffer - 1, '\0');
    const auto bytes = [&] { return std::string(buffer, sizeof buffer - 1); };

    fill();
    { const WipeOnExit wipe(buffer, sizeof buffer - 1); }
    EXPECT_EQ(bytes(), wiped);
    EXPECT_EQ(buffer[sizeof buffer - 1], 'x');

    fill();
    const auto early = [&](bool leave) {
        const WipeOnExit wipe(buffer, sizeof buffer - 1);
        if (leave) return;
        buffer[0] = 'S';
    };
    early(true);
    EXPECT_EQ(bytes(), wiped);

    fill();
    try {
        const WipeOnExit wipe(buffer, sizeof buffer - 1);
        // Unwinding destroys the guard before the handler runs; the buffer lives outside the try
        // block and can still be read afterwards.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(bytes(), wiped);
}

TEST(CodewordInTheDataFile, AClearCodewordIsWrittenBackSealed) {
    const std::string header = header_after_tab("1\tsecret");
    ASSERT_THAT(header, StartsWith("1\t$y$"));
    EXPECT_THAT(header, Not(HasSubstr("secret")));
    EXPECT_TRUE(codeword_matches(with_codeword(header.c_str() + 2), "secret"));

    // Only the first 12 characters of a longer clear field are the codeword.
    const std::string long_header = header_after_tab("0\tabcdefghijklmnop");
    EXPECT_THAT(long_header, Not(HasSubstr("abcdefghijkl")));
    const InterfaceState sealed = with_codeword(long_header.c_str() + 2);
    EXPECT_TRUE(codeword_matches(sealed, "abcdefghijkl"));
}

TEST(CodewordInTheDataFile, ADigestAndNoCodewordAreWrittenAsTheyWere) {
    // Equality to the byte shows that the digest was not sealed again: a new salt would have
    // changed it.
    EXPECT_EQ(header_after_tab(std::string("2\t") + kSecretDigest),
              std::string("2\t") + kSecretDigest);
    EXPECT_EQ(header_after_tab("0\t"), "0\t");
    EXPECT_EQ(header_after_tab("1"), "1\t");
}

// A field in the stored form, as long as a hand edit made it: a yescrypt
// setting followed by more than any digest holds.
std::string long_stored_field(size_t length) {
    std::string field = "$y$j9T$7NWWm.G07rUBQFYktDCk90$";
    field.resize(length, 'A');
    return field;
}

// Kept whole and written back as it was read, by Tab and by the store of
// the ' key alike, up to the 4095 characters the program holds; it locks,
// and no entry frees it.
TEST(CodewordInTheDataFile, AStoredFieldOfAnyLengthHeldIsWrittenBackWhole) {
    for (const size_t length : {size_t{383}, size_t{600}, size_t{4095}}) {
        SCOPED_TRACE(length);
        const std::string file = DataFileBuilder()
                                     .header("1\t" + long_stored_field(length))
                                     .description(0, 0, "A KEY")
                                     .bytes();
        for (const char* keys : {"<Tab>", "'y<Esc><Esc>"}) {
            SCOPED_TRACE(keys);
            Session s;
            s.write_data_file(file);
            s.run(keys);
            EXPECT_TRUE(s.ended());
            EXPECT_EQ(s.data_file(), file);
        }
        Session locked;
        locked.write_data_file(file);
        locked.run("-<Enter>-secret<Enter>]");
        EXPECT_EQ(locked.row(1), test::row1("AUTHORITY DENIED"));
    }
    // A longer one keeps what the program holds: a lock that nothing frees
    // still.
    Session s;
    s.write_data_file(DataFileBuilder().header("1\t" + long_stored_field(5000)).bytes());
    s.run("<Tab>");
    EXPECT_EQ(s.data_file().substr(0, s.data_file().find("\r\n")), "1\t" + long_stored_field(4095));
}

TEST(CodewordInTheDataFile, TheReaderKeepsAClearFieldAsRead) {
    Session s;
    s.write_data_file(DataFileBuilder().header("3\tabcdefghijklmnop").bytes());
    // No keys are given, so the state is seen as the reader left it: cut to 12 characters but not
    // yet sealed.
    s.run("");
    EXPECT_EQ(s.ctx().state.lock_flag, 3);
    EXPECT_STREQ(s.ctx().state.codeword, "abcdefghijkl");
}

}  // namespace
}  // namespace hs
