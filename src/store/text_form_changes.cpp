// What an edit of the text form changed, for the one-line summary.
#include "store/text_form.h"
#include "store/text_form_syntax.h"

namespace hs {

// Compares the stores slot by slot, at the same page and key index, so a key moved to an empty
// slot counts as one removed and one added.
KeyChanges count_key_changes(const KeyStore& before, const KeyStore& after) {
    namespace tf = text_form;
    KeyChanges changes;
    for (int page = 0; page < kPages; ++page)
        for (int key = 0; key < kKeysPerPage; ++key) {
            const KeyRecord& a = before.pages[page][key];
            const KeyRecord& b = after.pages[page][key];
            // Must come first: the next test looks at the old record alone and would count a slot
            // empty on both sides as added.
            if (tf::is_empty(a) && tf::is_empty(b)) continue;
            if (tf::is_empty(a))
                ++changes.added;
            else if (tf::is_empty(b))
                ++changes.removed;
            else if (without_line_end(a.description) != without_line_end(b.description) ||
                     without_line_end(a.contents) != without_line_end(b.contents))
                ++changes.changed;
        }
    return changes;
}

}  // namespace hs
