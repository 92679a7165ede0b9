// Draws the main screen of a data file into the cell model and writes it as
// an SVG picture with the real colours and glyphs: the picture in the README.
//   hs_screenshot DATA_FILE OUTPUT.svg
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/scripted_backend.h"
#include "platform/text/cp437.h"
#include "shell/program.h"

namespace {

// The standard colours of a PC text screen.
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
constexpr int kCellWidth = 9, kCellHeight = 18;

void append_glyph(std::string& out, uint8_t byte) {
    const char32_t cp = hs::cp437_glyph(byte);
    if (cp == U'&') return void(out += "&amp;");
    if (cp == U'<') return void(out += "&lt;");
    if (cp == U'>') return void(out += "&gt;");
    char utf8[4];
    out.append(utf8, hs::encode_utf8(cp, utf8));
}

std::string render(const hs::Console& con) {
    std::string svg;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">\n",
                  hs::kScreenCols * kCellWidth, hs::kScreenRows * kCellHeight,
                  hs::kScreenCols * kCellWidth, hs::kScreenRows * kCellHeight);
    svg += buf;
    svg += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"15\">\n";
    for (int r = 1; r <= hs::kScreenRows; ++r) {
        for (int c = 1; c <= hs::kScreenCols;) {
            const uint8_t attr = con.cell(r, c).attr;
            int end = c;
            while (end <= hs::kScreenCols && con.cell(r, end).attr == attr) ++end;
            std::snprintf(buf, sizeof buf,
                          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
                          (c - 1) * kCellWidth, (r - 1) * kCellHeight, (end - c) * kCellWidth,
                          kCellHeight, kPalette[hs::attr_background(attr)]);
            svg += buf;
            // Each glyph in its own cell, placed by itself, so that no
            // renderer's spacing or font widths can shift the columns.
            for (int i = c; i < end; ++i) {
                const uint8_t ch = con.cell(r, i).ch;
                if (hs::cp437_glyph(ch) == U' ') continue;
                std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" fill=\"%s\">",
                              (i - 1) * kCellWidth, r * kCellHeight - 5,
                              kPalette[hs::attr_text(attr)]);
                svg += buf;
                append_glyph(svg, ch);
                svg += "</text>\n";
            }
            c = end;
        }
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FILE OUTPUT.svg\n", argv[0]);
        return 2;
    }
    // The program moves into its drive: take both paths from here first.
    const std::string input = std::filesystem::absolute(argv[1]);
    const std::string output = std::filesystem::absolute(argv[2]);
    char dir_template[] = "/tmp/hs-screenshot-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (!dir) return 1;
    std::filesystem::copy_file(input, std::string(dir) + "/hopper.dat");
    static hs::ScriptedBackend backend;
    static hs::Platform platform(backend);
    static hs::Context ctx(platform);
    ctx.drives.map_drive('C', dir);
    ctx.drives.choose_start_drive(dir);
    try {
        hs::run_program(ctx, nullptr);
    } catch (const hs::KeysExhausted&) {
    } catch (const hs::ProgramEnded& e) {
        std::fprintf(stderr, "the program ended with status %d\n", e.status);
        return 1;
    }
    std::ofstream(output) << render(ctx.console);
    std::filesystem::remove_all(dir);
    return 0;
}
