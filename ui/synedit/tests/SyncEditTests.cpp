/*
 * Checks how repeated words are gathered into groups of byte spans, and which keystrokes in such a
 * word keep its group going.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/synedit/SyncEdit.h"

namespace qv {

// Only words that occur twice or more form groups, compared exactly, found whole (never inside
// a longer word), with non-ASCII letters kept in their word.
TEST(SyncEdit, GroupsAreTheWordsThatOccurMoreThanOnce) {
    struct TCase {
        const char* text;
        std::vector<std::vector<TSyncSpan>> groups;
    };
    // A span is a byte offset and a byte length, and groups follow the order of their first word.
    // In the fourth case t matches at 0 and 23, while tt and t_1 are other words.
    const TCase cases[] = {
        {"", {}},
        {"select a from t", {}},
        {"a = a", {{{0, 1}, {4, 1}}}},
        {"t.id = tt.id and t_1 = t", {{{0, 1}, {23, 1}}, {{2, 2}, {10, 2}}}},
        {"Name name NAME", {}},
        {"@p1 + @p1 - p1", {{{0, 3}, {6, 3}}}},
        {"Gr\xC3\xB6\xC3\x9F"
         "e, Gr\xC3\xB6\xC3\x9F"
         "e",
         {{{0, 7}, {9, 7}}}},
        {"x\r\nx\r\n", {{{0, 1}, {3, 1}}}},
    };
    for (const TCase& c : cases) EXPECT_EQ(SyncEditGroups(c.text), c.groups) << c.text;
    // The second argument shifts the spans: offsets 0 and 2 become 100 and 102.
    EXPECT_EQ(SyncEditGroups("a a", 100), (std::vector<std::vector<TSyncSpan>>{{{100, 1}, {102, 1}}}));
}

TEST(SyncEdit, AKeyThatWouldEmptyTheWordLeavesTheGroup) {
    struct TCase {
        TSyncKey key;
        std::ptrdiff_t offset, length, bytes;
        bool group;
    };
    // Back at 0 and Delete at 3 of 3 would reach outside the word. Removing 2 bytes of 2 would
    // empty it, while removing 2 of 4 leaves a word to edit.
    const TCase cases[] = {
        {TSyncKey::Type, 0, 3, 1, true},    {TSyncKey::Type, 3, 3, 1, true},   {TSyncKey::Type, 4, 3, 1, false},
        {TSyncKey::Back, 0, 3, 1, false},   {TSyncKey::Back, 3, 3, 1, true},   {TSyncKey::Back, 1, 1, 1, false},
        {TSyncKey::Delete, 3, 3, 1, false}, {TSyncKey::Delete, 0, 3, 1, true}, {TSyncKey::Delete, 0, 2, 2, false},
        {TSyncKey::Back, 2, 4, 2, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SyncKeyEditsGroup(c.key, c.offset, c.length, c.bytes), c.group)
            << int(c.key) << " at " << c.offset << " of " << c.length;
}

} // namespace qv
