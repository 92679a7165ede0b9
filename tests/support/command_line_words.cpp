#include "support/command_line_words.h"

namespace hs::test {

CommandLine command_line_of(std::vector<const char*> words) {
    words.insert(words.begin(), "hopscotter");
    words.push_back(nullptr);  // argv ends with a null, as the system gives it
    return parse_command_line(static_cast<int>(words.size()) - 1, const_cast<char**>(words.data()));
}

}  // namespace hs::test
