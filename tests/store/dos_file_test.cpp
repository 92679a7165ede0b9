// A data file as DOS programs wrote it: CR LF lines, code page 437 letters
// and box characters, and a character 26 at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/data_file_builder.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::empty_main_screen;
using test::Session;
using test::with_keys;

// The bytes a DOS editor would have saved, written out here byte by byte.
std::string dos_file() {
    return DataFileBuilder()
               .description(0, 0,
                            "M\x81"
                            "LLER \x82T\x82 \xC4\xC4")  // MüLLER ÉTÉ ──
               .contents(0, 0,
                         "echo gr\x81\xE1"
                         "e")                        // echo grüße
               .description(0, 36, "\xB3 M\x81SIK")  // │ MüSIK
               .contents(0, 36,
                         "\\M\x81"
                         "sik\\Caf\x82")  // \Müsik\Café
               .bytes() +
           "\x1A";
}

TEST(DosDataFile, LoadsShowsRunsChangesDirectoryAndIsWrittenBackTheSame) {
    Session s;
    std::filesystem::create_directories(s.drive().path() + "/Müsik/Café");
    s.write_data_file(dos_file());
    s.run("a<Enter><F1><Tab>");

    const RecordedCommand& command = s.backend().recent_command(0);
    EXPECT_STREQ(command.line, "echo grüße");
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.status(), 0);
    // Everything but the final character 26 comes back byte for byte.
    const std::string original = dos_file();
    EXPECT_EQ(s.data_file(), original.substr(0, original.size() - 1));
}

TEST(DosDataFile, ShowsCodePage437Glyphs) {
    Session s;
    std::filesystem::create_directories(s.drive().path() + "/Müsik/Café");
    s.write_data_file(dos_file());
    s.keep_screens(true);
    s.run("<F1>");
    ASSERT_GE(s.screens().size(), 1u);
    const std::string& first = s.screens()[0];
    EXPECT_EQ(first, with_keys(empty_main_screen(), {{"A", "MüLLER éTé ──"}, {"F1", "│ MüSIK"}}));
    // After the pause the report names the directory in code page 437.
    EXPECT_EQ(s.row(1), "  DIRECTORY C:\\Müsik\\Café" + std::string(48, ' ') + "0 < 0");
    EXPECT_EQ(std::filesystem::current_path(), s.drive().path() + "/Müsik/Café");
}

}  // namespace
}  // namespace hs
