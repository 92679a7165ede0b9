// The six pages of the online help, as they appear in rows 3-22 of the
// screen. Every text line is exactly 80 characters, so that writing the lines
// one after another fills the help window row by row without positioning;
// the closing separator stops two columns short of the edge so that writing
// it never scrolls the window. Key labels stand in columns 5-18 (a label that
// begins with a single key character in column 6), explanations from column 19.
#include "screen/help_text.h"

#include <array>

namespace hs {

namespace {

// Two blanks, then horizontal lines (character 196) to the given width,
// then blanks up to the full length.
template <int Length, int Lines>
constexpr std::array<char, Length + 1> separator() {
    // One element more than the row is long, so that data() serves as a zero-terminated string: a
    // Length of 80 makes an array of 81. The empty braces set every element before the loop runs,
    // so the value worked out at compile time has no unset part.
    std::array<char, Length + 1> s{};
    // Index i is screen column i + 1. With 76 Lines the rule runs from index 2 to 77, which is
    // columns 3 to 78. A Length of 80 then leaves indexes 78 and 79 blank, while a Length of 78
    // ends on the last rule character. The loop stops at Length, so a Length below 2 + Lines would
    // cut the rule short instead of writing past the array.
    for (int i = 0; i < Length; ++i) s[i] = (i >= 2 && i < 2 + Lines) ? '\xC4' : ' ';
    // The loop covers indexes 0 to Length - 1 only, so this is the extra last element. Whoever
    // writes the line takes a bare pointer and finds its end by this zero.
    s[Length] = '\0';
    return s;
}

// A full row: after its last character the text position is at the start of the next row, where
// the first text line of the page begins. Both separators are built at compile time and shared by
// all the pages, so a change to one shows on every page.
constexpr auto kOpening = separator<kHelpLineWidth, 76>();
// Two characters shorter than the row, it ends in column 78 and leaves the last two columns as
// clear_window left them. The 76 must stay the same as in the opening separator for the two rules
// to line up, and it is the largest that fits here, since 2 + 76 is the whole length of 78.
constexpr auto kClosing = separator<kHelpLineWidth - 2, 76>();

// Lines 2 to 19 of each page; the separators are added around them below.
constexpr int kTextLines = kHelpPageLines - 2;

constexpr const char* kText[kHelpPages][kTextLines] = {
    // Page 1: what the interface offers, the drive note, the rules for programming keys.
    {
        "    THE HOPSCOTTER PROGRAMMABLE INTERFACE GIVES FASTER AND MORE FLEXIBLE        ",
        "    ACCESS TO YOUR WORK THAN A GRAPHICAL INTERFACE OR A MENU PROGRAM CAN:       ",
        "    90 WORKING DIRECTORIES AND 360 PRE-PROGRAMMED COMMAND STRINGS, EACH         ",
        "    OF THEM ONE KEYSTROKE AWAY.                                                 ",
        "    NOTE: THE DRIVE THE PROGRAM STARTS ON IS THE DEFAULT DRIVE FOR COMMAND      ",
        "    STRINGS AND FOR THE DATA FILE; THE PROGRAM STARTS AND ENDS IN ITS ROOT.     ",
        "                                                                                ",
        "    THE PROGRAMMABLE KEYS: THE DIRECTORY KEYS F1 TO F9 SET THE WORKING          ",
        "    DIRECTORY AS THE CD COMMAND DOES, AND THE OPERATION KEYS A TO Z AND         ",
        "    0 TO 9 HOLD THE COMMANDS TO RUN, TEN PAGES OF EACH. THE ] KEY               ",
        "    PROGRAMS A KEY WITH A DESCRIPTION, WHICH THE MAIN SCREEN SHOWS, AND         ",
        "    ITS CONTENTS. THE RULES FOR THE CONTENTS ARE:                               ",
        "                                                                                ",
        "    directory keys:  THE FULL PATH NAME WITH SINGLE BACKSLASHES, SUCH AS        ",
        "                     C:\\projects\\notes OR \\music (A SLASH WORKS AS WELL);       ",
        "                     THE DIRECTORY NEEDS NO CD IN FRONT OF IT.                  ",
        "    operation keys:  THE STRING AS YOU WOULD TYPE IT AT THE SHELL PROMPT;       ",
        "                     THE REPLACEABLE PARAMETER IS THE $ (SEE PAGE 6).           ",
    },
    // Page 2: the directory keys, the operation keys, [ and ].
    {
        "    F1 TO F9      CHANGE THE CURRENT DIRECTORY TO THE PATH THE KEY HOLDS        ",
        "                  ON THE CURRENT DIRECTORY PAGE. THE CURRENT DIRECTORY THEN     ",
        "                  SHOWS IN THE INFORMATION WINDOW, AFTER A SHORT PAUSE THAT     ",
        "                  LEAVES TIME TO READ AN ERROR MESSAGE.                         ",
        "                                                                                ",
        "     A TO Z       RUN THE COMMAND STRING THE KEY HOLDS ON THE CURRENT           ",
        "     0 TO 9       OPERATION PAGE. FOR EACH PARAMETER SIGN $ IN THE STRING       ",
        "                  THE INFORMATION WINDOW FIRST PROMPTS FOR AN ENTRY; ESC AT     ",
        "                  A PROMPT CANCELS THE COMMAND.                                 ",
        "                                                                                ",
        "     [ KEY        ASKS FOR A KEY AND SHOWS ITS CONTENTS, THE PATH OR THE        ",
        "                  COMMAND STRING, IN THE INFORMATION WINDOW. THE MAIN           ",
        "                  SCREEN ALREADY SHOWS ITS DESCRIPTION. THIS WORKS EVEN         ",
        "                  WHILE THE INTERFACE IS LOCKED.                                ",
        "                                                                                ",
        "     ] KEY        ASKS FOR A KEY, THEN FOR ITS NEW DESCRIPTION (AT MOST 20      ",
        "                  CHARACTERS) AND NEW CONTENTS (AT MOST 50), STORES THEM        ",
        "                  AND UPDATES THE SCREEN; ESC KEEPS THE OLD TEXT.               ",
    },
    // Page 3: moving keys (=) and the page and pane keys.
    {
        "     = KEY        MOVES THE DESCRIPTION AND CONTENTS OF ONE KEY TO ANOTHER      ",
        "                  KEY OF THE SAME TYPE, ASKING FIRST FOR THE KEY TO MOVE        ",
        "                  FROM, THEN FOR THE KEY TO MOVE ONTO; THE KEYS IN BETWEEN      ",
        "                  CLOSE UP.                                                     ",
        "                                                                                ",
        "     \x1E KEY        RAISES THE PAGE NUMBER OF THE ACTIVE PANE: THE DIRECTORY      ",
        "    PGUP KEY      KEYS IN THE TOP PANE, THE OPERATION KEYS IN THE MIDDLE        ",
        "                  PANE. THE PAGE NUMBERS SHOW IN THE UPPER RIGHT CORNER;        ",
        "                  PAGE 0 FOLLOWS PAGE 9.                                        ",
        "                                                                                ",
        "     \x1F KEY        LOWERS THE PAGE NUMBER OF THE ACTIVE PANE: THE DIRECTORY      ",
        "    PGDN KEY      KEYS IN THE TOP PANE, THE OPERATION KEYS IN THE MIDDLE        ",
        "                  PANE. THE PAGE NUMBERS SHOW IN THE UPPER RIGHT CORNER;        ",
        "                  PAGE 9 FOLLOWS PAGE 0.                                        ",
        "                                                                                ",
        // One line of 80 characters, split in two literals only to fit the
        // source's width.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "    \x11 \x10 KEYS      SWITCH THE PANE THAT \x1E AND \x1F ACT ON: \x11 AND HOME THE      "
        "     ",
        "    HOME, END     DIRECTORY PANE, \x10 AND END THE OPERATION PANE. THE ARROW       ",
        "                  IN THE UPPER RIGHT CORNER POINTS TO THE ACTIVE PANE.          ",
    },
    // Page 4: leaving with Esc or Tab, the codeword lock (-) and the refresh (;).
    {
        "    ESC KEY       LEAVES THE PROGRAM AND DROPS THE CHANGES MADE SINCE THE       ",
        "                  DATA FILE WAS READ; THE OLD CONTENTS STAY IN THE DATA         ",
        "                  FILE \"hopper.dat\", WHICH MUST BE IN THE ROOT DIRECTORY OF     ",
        "                  THE DRIVE.                                                    ",
        "                                                                                ",
        "    TAB KEY       LEAVES THE PROGRAM AND WRITES THE CHANGES INTO THE DATA       ",
        "                  FILE \"hopper.dat\" IN THE ROOT DIRECTORY OF THE CURRENT        ",
        "                  DRIVE, OR INTO THE DATA FILE LOADED WITH THE ' KEY. THE       ",
        "                  NEXT START READS THEM BACK.                                   ",
        "                                                                                ",
        "     - KEY        LOCKS AND FREES REPROGRAMMING: LOCKING ASKS FOR A             ",
        "                  CODEWORD OF AT MOST 12 CHARACTERS, AND ONLY THE SAME          ",
        "                  CODEWORD FREES IT AGAIN. WHILE IT IS LOCKED, THE ] AND =      ",
        "                  KEYS ARE REFUSED. THE LOCK IS KEPT IN THE DATA FILE.          ",
        "                                                                                ",
        "     ; KEY        REDRAWS THE SCREEN. IT IS NO WAY OUT OF A PROMPT THAT         ",
        "                  ASKS FOR A STRING: ESC IS. A ONE-KEY PROMPT TAKES ANY KEY     ",
        "                  AND ANSWERS A KEY IT DID NOT ASK FOR AS INVALID.              ",
    },
    // Page 5: auto mode (F10), loading another data file ('), the colour change (/), copying to
    // another page.
    {
        "    F10 KEY       SWITCHES AUTO MODE ON AND OFF. SWITCHING IT ON ASKS FOR       ",
        "                  THE AUTO OPTION KEY: WITH AUTO MODE ON, A DIRECTORY KEY       ",
        "                  ALSO RUNS THAT OPERATION KEY OF THE CURRENT PAGE. THE         ",
        "                  SPACE BAR REPORTS THE MODE AND THE CURRENT DIRECTORY.         ",
        "                                                                                ",
        "     ' KEY        LOADS ANOTHER DATA FILE: FIRST ASKS WHETHER TO STORE THE      ",
        "                  CURRENT ONE (Y) OR DROP IT, THEN FOR THE EXTENSION OF A       ",
        "                  DATA FILE \"hopper.EXT\" IN THE ROOT DIRECTORY; ENTER ALONE     ",
        "                  MEANS \"hopper.dat\". COM AND EXE ARE REFUSED.                  ",
        "                                                                                ",
        "     / KEY        THE COLOR CHANGE: HEADER COLORS FIRST, THEN THE OPTION        ",
        "                  COLORS. THE COMMA STEPS THE BACKGROUND, THE PERIOD THE        ",
        "                  TEXT COLOR, ANY OTHER KEY GOES ON TO THE NEXT STEP. THE       ",
        "                  CODEWORD LOCK DOES NOT COVER IT.                              ",
        "                                                                                ",
        "     = KEY, THEN  COPIES A KEY TO THE SAME KEY ON THE NEXT OR PRIOR PAGE:       ",
        "     \x1E OR \x1F KEY   ANSWER THE MOVE ONTO PROMPT WITH \x1E OR PGUP FOR THE NEXT       ",
        "                  PAGE, WITH \x1F OR PGDN FOR THE PRIOR ONE.                       ",
    },
    // Page 6: the replaceable parameter, Ins, ?, Ctrl+F and \, and the warranty disclaimer.
    {
        "     $ PARAMETER  THE REPLACEABLE PARAMETER: WHEN A COMMAND STRING HOLDS $      ",
        "                  SIGNS (AT MOST FIVE COUNT), THE INTERFACE PROMPTS FOR AN      ",
        "                  ARGUMENT FOR EACH, WHENEVER THE KEY IS PRESSED OR SERVES      ",
        "                  AS THE AUTO OPTION KEY. WITHOUT $ THE COMMAND RUNS AT         ",
        "                  ONCE, IN NORMAL AND IN AUTO MODE. FOR EXAMPLE, \"less $\"       ",
        "                  ASKS FOR THE FILE TO VIEW; \x1E \x1F RECALL EARLIER ANSWERS.        ",
        "                                                                                ",
        "    INS KEY       CHOOSES THE DEFAULT DRIVE, PROMPTING FOR A DRIVE LETTER       ",
        "                  A TO Z; HOPSCOTTER_DRIVE_A TO _Z NAME THE DRIVE FOLDERS.      ",
        "     ? KEY        SHOWS THE VERSION IDENTIFICATION: RELEASE NUMBER AND          ",
        "                  COMPILE DATE.                                                 ",
        "     \\ KEY        BLANKS THE SCREEN UNTIL \\ IS PRESSED AGAIN.                   ",
        "    CTRL+F KEY    FINDS A KEY BY A TEXT IN IT; ENTER ALONE FINDS THE NEXT.      ",
        "    THIS PROGRAM COMES AS IT IS, WITHOUT WARRANTY OF ANY KIND, EXPRESS OR       ",
        "    IMPLIED, OF MERCHANTABILITY OR OF FITNESS FOR A PARTICULAR PURPOSE.         ",
        "    THE WHOLE RISK AS TO ITS QUALITY AND PERFORMANCE IS WITH YOU. CHECK         ",
        "    EVERY COMMAND STRING BEFORE YOU PROGRAM IT, AND KEEP A COPY OF YOUR         ",
        "    DATA FILE. PRESS ANY KEY TO RETURN TO THE MAIN SCREEN.                      ",
    },
};

}  // namespace

// show_help asks for the lines of a page in order, from 0 up, and writes each as it comes; page
// and line both count from 0, so page 0 is the one marked Page 1 above. The pointer leads to
// constant data that lasts as long as the program, so the caller neither frees nor copies it.
const char* help_line(int page, int line) {
    // Both numbers are signed, so each is checked at both ends before it becomes an index. Outside
    // the range the answer is an empty string and not a null pointer, so it can be written like
    // any other line and puts nothing on the screen. The first page number refused is kHelpPages
    // itself, as the last page is kHelpPages - 1.
    if (page < 0 || page >= kHelpPages || line < 0 || line >= kHelpPageLines) return "";
    // The page plays no part here or in the closing line, but it has been checked by now, so a
    // page out of range gives no separator either.
    if (line == 0) return kOpening.data();
    if (line == kHelpPageLines - 1) return kClosing.data();
    return kText[page][line - 1];
}

}  // namespace hs
