// The demo data file that `make run` starts with is read byte by byte here,
// independent of the program's own reader, so that a hand edit that breaks
// its shape (a lost line, a bare LF, a text over its capacity, a stray shell
// variable that would become a parameter prompt) is caught before a user
// meets it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr int kLines = 902;
constexpr int kKeys = 450;  // ten pages of 45 keys
constexpr int kFirstDescription = 2, kFirstContents = 452;

class DemoFileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::ifstream in(HS_SOURCE_DIR "/demo/hopper.dat", std::ios::binary);
        ASSERT_TRUE(in) << "demo/hopper.dat is missing";
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        size_t start = 0;
        for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2)
            lines.push_back(bytes.substr(start, pos - start));
        lines.push_back(bytes.substr(start));
    }

    // Line n of the file, counted from 1.
    const std::string& line(int n) const { return lines[n - 1]; }

    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(DemoFileTest, IsADosTextFileOfNineHundredTwoLines) {
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    // Every line end is CR LF; the colour line has none after it.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_GT(i, 0u) << "bare LF at 0";
            ASSERT_EQ(bytes[i - 1], '\r') << "bare LF at " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_EQ(bytes.substr(i, 2), "\r\n") << "bare CR at " << i;
        }
    }
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(bytes.back())));
}

TEST_F(DemoFileTest, StartsUnlockedWithoutACodeword) {
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(line(1), "0\t");
}

TEST_F(DemoFileTest, TextsFitTheirFieldsAndHoldOnlyPrintableCharacters) {
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int key = 0; key < kKeys; ++key) {
        SCOPED_TRACE(testing::Message() << "page " << key / 45 << " key " << key % 45);
        const std::string& description = line(kFirstDescription + key);
        const std::string& contents = line(kFirstContents + key);
        EXPECT_LE(description.size(), 20u) << description;
        EXPECT_LE(contents.size(), 50u) << contents;
        for (const std::string* text : {&description, &contents})
            for (const char c : *text) EXPECT_TRUE(c >= 32 && c < 127) << *text;
        // A key either is programmed in full or is left free for the user.
        EXPECT_EQ(description.empty(), contents.empty()) << description << " / " << contents;
    }
}

// A "$" in a command string is a replaceable parameter, so shell variables
// such as $HOME or ${EDITOR} would turn into prompts; at most five count.
TEST_F(DemoFileTest, CommandStringsUseDollarOnlyAsParameter) {
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int key = 0; key < kKeys; ++key) {
        if (key % 45 >= 36) continue;  // directory keys hold paths
        const std::string& contents = line(kFirstContents + key);
        int parameters = 0;
        for (size_t i = 0; i < contents.size(); ++i) {
            if (contents[i] != '$') continue;
            ++parameters;
            const char next = i + 1 < contents.size() ? contents[i + 1] : ' ';
            EXPECT_TRUE(!std::isalnum(static_cast<unsigned char>(next)) && next != '_' &&
                        next != '{' && next != '(')
                << "shell syntax in: " << contents;
        }
        EXPECT_LE(parameters, 5) << contents;
    }
}

// Directory keys hold DOS paths on the current drive.
TEST_F(DemoFileTest, DirectoryKeysHoldDosPaths) {
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    int programmed = 0;
    for (int key = 0; key < kKeys; ++key) {
        if (key % 45 < 36) continue;
        const std::string& path = line(kFirstContents + key);
        if (path.empty()) continue;
        ++programmed;
        EXPECT_THAT(path, AnyOf(StartsWith("\\"), ".."));
        EXPECT_THAT(path, Not(HasSubstr("/")));
    }
    EXPECT_GE(programmed, 4);
}

TEST_F(DemoFileTest, ColourLineHoldsFourColoursInRange) {
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    const std::string& colours = line(kLines);
    int values[4];
    char tail;
    ASSERT_EQ(std::sscanf(colours.c_str(), "%d\t%d\t%d\t%d%c", &values[0], &values[1], &values[2],
                          &values[3], &tail),
              4)
        << colours;
    EXPECT_EQ(colours, std::to_string(values[0]) + "\t" + std::to_string(values[1]) + "\t" +
                           std::to_string(values[2]) + "\t" + std::to_string(values[3]));
    const int limits[4] = {7, 15, 7, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(values[i], 0);
        EXPECT_LE(values[i], limits[i]);
    }
    // Readable: no text in its own background colour.
    EXPECT_NE(values[0], values[1]);
    EXPECT_NE(values[2], values[3]);
}

}  // namespace
