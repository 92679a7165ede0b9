#include "shell/shell_function.h"

#include <cstring>

#include "store/ascii.h"

namespace hs {

namespace {

// What the function must hold to in the user's shell, whatever its
// options: set -e and set -u (a failing program only sets the status it
// returns), a directory of any name (every expansion quoted, the file read
// without command substitution's loss of trailing newlines, cd told where
// its options end), no alias or function of the user's in the way
// (`command`, `builtin`), no variable left behind (all of them local), and
// the file removed on every way out. Ctrl+C is one: when the program dies of
// SIGINT, bash and zsh abandon the function at once unless a trap takes the
// signal, so one does for as long as the function runs (zsh puts the user's
// own back itself, bash is given it back); fish abandons it regardless, so
// there a handler that the next prompt runs removes the file instead.

// bash and zsh share the function's body; each keeps the user's traps in
// its own way. %s is the function's name.
constexpr const char* kBashHead =
    "# %s: runs hopscotter, then changes to the directory it was left in.\n"
    "function %s {\n"
    "    local _hopscotter_file= _hopscotter_dir= _hopscotter_status=0 _hopscotter_int=\n"
    "    _hopscotter_int=$(builtin trap -p INT)\n"
    "    builtin trap : INT\n";
constexpr const char* kZshHead =
    "# %s: runs hopscotter, then changes to the directory it was left in.\n"
    "function %s {\n"
    "    builtin setopt local_options local_traps\n"
    "    builtin trap : INT QUIT\n"
    "    local _hopscotter_file= _hopscotter_dir= _hopscotter_status=0\n";
constexpr const char* kBody =
    "    _hopscotter_file=$(command mktemp -t hopscotter.XXXXXXXXXX) || _hopscotter_status=$?\n"
    "    if [[ $_hopscotter_status == 0 ]]; then\n"
    "        command hopscotter --cd-file \"$_hopscotter_file\" \"$@\" ||"
    " _hopscotter_status=$?\n"
    "        IFS= builtin read -r -d '' _hopscotter_dir < \"$_hopscotter_file\" || :\n"
    "        command rm -f -- \"$_hopscotter_file\" || :\n"
    "    fi\n";
constexpr const char* kBashTrapBack =
    "    if [[ -n $_hopscotter_int ]]; then builtin eval \"$_hopscotter_int\";"
    " else builtin trap - INT; fi\n";
constexpr const char* kTail =
    "    if [[ -n $_hopscotter_dir && -d $_hopscotter_dir ]]; then\n"
    "        builtin cd -- \"$_hopscotter_dir\" || [[ $_hopscotter_status != 0 ]] ||"
    " _hopscotter_status=1\n"
    "    fi\n"
    "    return \"$_hopscotter_status\"\n"
    "}\n";

// %s is the function's name.
constexpr const char* kFish =
    "# %s: runs hopscotter, then changes to the directory it was left in.\n"
    "function %s --description 'Run hopscotter, then change to the directory it was left in'\n"
    "    # A run cut short before its prompt came is tidied up first.\n"
    "    functions --query __hopscotter_cleanup; and __hopscotter_cleanup\n"
    "    set --local hopscotter_file (command mktemp -t hopscotter.XXXXXXXXXX); or return\n"
    "    # Ctrl+C ends the function at once; the next prompt then removes the file.\n"
    "    function __hopscotter_cleanup --on-event fish_prompt"
    " --inherit-variable hopscotter_file\n"
    "        command rm -f -- $hopscotter_file\n"
    "        functions --erase __hopscotter_cleanup\n"
    "    end\n"
    "    command hopscotter --cd-file $hopscotter_file $argv\n"
    "    set --local hopscotter_status $status\n"
    "    set --local hopscotter_dir\n"
    "    read --null --local hopscotter_dir < $hopscotter_file\n"
    "    __hopscotter_cleanup\n"
    "    if builtin test -n \"$hopscotter_dir\"; and builtin test -d \"$hopscotter_dir\"\n"
    "        set --local hopscotter_previous $PWD\n"
    "        if builtin cd -- $hopscotter_dir\n"
    "            # The directory history that fish's own cd keeps, for cd - and prevd.\n"
    "            if builtin test \"$PWD\" != \"$hopscotter_previous\"\n"
    "                set --query dirprev[25]; and set --erase dirprev[1]\n"
    "                set --universal --query dirprev\n"
    "                and set --universal --append dirprev $hopscotter_previous\n"
    "                or set --global --append dirprev $hopscotter_previous\n"
    "                set --universal --query dirnext\n"
    "                and set --universal --erase dirnext\n"
    "                or set --erase dirnext\n"
    "                set --universal --query __fish_cd_direction\n"
    "                and set --universal __fish_cd_direction prev\n"
    "                or set --global __fish_cd_direction prev\n"
    "            end\n"
    "        else if builtin test $hopscotter_status -eq 0\n"
    "            set hopscotter_status 1\n"
    "        end\n"
    "    end\n"
    "    return $hopscotter_status\n"
    "end\n";

// Words a function cannot take over: the reserved words of the three
// shells, and the commands the function calls without `command` or
// `builtin` before them, which a function of that name would replace.
constexpr const char* kReservedNames[] = {
    "and",       "argparse", "begin",
    "break",     "builtin",  "case",
    "command",   "continue", "coproc",
    "declare",   "do",       "done",
    "elif",      "else",     "end",
    "esac",      "eval",     "exec",
    "export",    "fi",       "float",
    "for",       "foreach",  "function",
    "functions", "if",       "in",
    "integer",   "local",    "nocorrect",
    "noglob",    "not",      "or",
    "read",      "readonly", "repeat",
    "return",    "select",   "set",
    "setopt",    "status",   "string",
    "switch",    "test",     "then",
    "time",      "trap",     "typeset",
    "until",     "while",    "__hopscotter_cleanup",
};

}  // namespace

bool find_shell(const char* name, Shell* shell) {
    const struct {
        const char* name;
        Shell shell;
    } shells[] = {{"bash", Shell::kBash}, {"zsh", Shell::kZsh}, {"fish", Shell::kFish}};
    for (const auto& known : shells) {
        if (std::strcmp(name, known.name) != 0) continue;
        *shell = known.shell;
        return true;
    }
    return false;
}

bool usable_function_name(const char* name) {
    // A letter or '_' first: the loop below takes no other byte.
    if (name[0] == '\0' || name[0] == '-' || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char* c = name; *c; ++c)
        if (!is_ascii_alnum(*c) && *c != '_' && *c != '-') return false;
    for (const char* reserved : kReservedNames)
        if (std::strcmp(name, reserved) == 0) return false;
    return true;
}

bool write_shell_function(Shell shell, const char* name, std::FILE* out) {
    if (shell == Shell::kFish) {
        std::fprintf(out, kFish, name, name);
    } else {
        std::fprintf(out, shell == Shell::kBash ? kBashHead : kZshHead, name, name);
        std::fputs(kBody, out);
        if (shell == Shell::kBash) std::fputs(kBashTrapBack, out);
        std::fputs(kTail, out);
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace hs
