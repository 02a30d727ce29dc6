/*
 * Checks the command registry from outside: which row answers for an id, what a registration
 * refuses, and which state a command gets. The tests hand it small tables, mostly kOwnerA, whose
 * ranges include both ends, and then ask by id. Each test makes a registry of its own, so their
 * order does not matter. Rows with an owner are registered first, and pending rows fill in the ids
 * left over.
 */
#include "module/CmdRegistry.h"

#include <gtest/gtest.h>

#include <iterator>

namespace qv {

namespace {

int Disabled(const TCmdStateInput&, uint32_t) { return csDisabled; }
// The command carries a parameter above its low 16 bits: 120 + 2 * 65536 is 131192, whose upper
// part is 2, so it comes out checked, while plain 120 is just enabled.
int CheckedByParameter(const TCmdStateInput&, uint32_t cmd) { return (cmd >> 16) == 2 ? csChecked : csEnabled; }
// Looks at the low four bits alone, so 4 and 20 pass and 5 does not.
bool OnlyTables(uint8_t obj) { return (obj & 15) == 4; }

const TCmdRow kOwnerA[] = {
    {100, 109, L"a", prStopCheck, nullptr, OnlyTables, nullptr},
    {120, 120, L"a", 0, CheckedByParameter, nullptr, nullptr},
};

} // namespace

TEST(CmdRegistry, FindsRowsByIdAcrossRanges) {
    TCmdRegistry reg;
    reg.Register(kOwnerA);
    const TCmdRow b[] = {{110, 119, L"b", 0, Disabled, nullptr, nullptr}};
    reg.Register(b);
    struct Case {
        unsigned id;
        const wchar_t* owner; // nullptr: nobody
    };
    // The cases stand on both sides of each range's edge: 109 still belongs to the first row, 110
    // to the second.
    const Case cases[] = {{99, nullptr}, {100, L"a"}, {109, L"a"},   {110, L"b"},
                          {119, L"b"},   {120, L"a"}, {121, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TCmdRow* r = reg.Find(c.id);
        EXPECT_EQ(r != nullptr, c.owner != nullptr);
        if (r && c.owner) {
            EXPECT_STREQ(r->owner, c.owner);
        }
    }
    EXPECT_EQ(reg.Count(), 3u);
}

TEST(CmdRegistry, ASecondOwnerOfAnIdIsRefusedAndNothingOfItsBatchIsAdded) {
    TCmdRegistry reg;
    reg.Register(kOwnerA);
    // The free id 130 comes before the clash at 105, so a registry that added rows while checking
    // them would leave 130 behind.
    const TCmdRow clash[] = {{130, 130, L"c", 0, nullptr, nullptr, nullptr},
                             {105, 105, L"c", 0, nullptr, nullptr, nullptr}};
    EXPECT_THROW(reg.Register(clash), ECmdConflict);
    EXPECT_EQ(reg.Find(130), nullptr);
    EXPECT_STREQ(reg.Find(105)->owner, L"a");
    EXPECT_THROW(reg.Register(kOwnerA), ECmdConflict); // the same rows twice
    // These two rows clash with each other over 145, not with a registered row.
    const TCmdRow inBatch[] = {{140, 145, L"d", 0, nullptr, nullptr, nullptr},
                               {145, 150, L"d", 0, nullptr, nullptr, nullptr}};
    EXPECT_THROW(reg.Register(inBatch), ECmdConflict);
    // A range whose first id lies above its last is refused with the same exception.
    const TCmdRow empty[] = {{161, 160, L"e", 0, nullptr, nullptr, nullptr}};
    EXPECT_THROW(reg.Register(empty), ECmdConflict);
    EXPECT_EQ(reg.Count(), 2u);
}

TEST(CmdRegistry, StateFromTheRuleThenTheObjectUnderTheCaret) {
    TCmdRegistry reg;
    reg.Register(kOwnerA);
    TCmdStateInput in;
    EXPECT_EQ(reg.State(in, 120, true), csEnabled);
    EXPECT_EQ(reg.State(in, 120 + 2 * 65536u, true), csChecked);
    EXPECT_EQ(reg.State(in, 999, true), csEnabled); // nobody's: enabled, as a menu item without rules
    in.ctxObjType = 5;
    // Row 100-109 has no state function, so the object filter decides: 5 & 15 is not 4. With the
    // last argument false the filter is not applied.
    EXPECT_EQ(reg.State(in, 101, true), csDisabled);
    EXPECT_EQ(reg.State(in, 101, false), csEnabled);
    in.ctxObjType = 4;
    EXPECT_EQ(reg.State(in, 101, true), csEnabled);
    in.ctxObjType = 5;
    EXPECT_EQ(reg.State(in, 120 + 2 * 65536u, true), csChecked); // only an enabled state is restricted
}

// A pending row keeps only the ids nobody owns: its range is cut around the owners' rows, and a
// pending row wholly owned goes.
TEST(CmdRegistry, PendingRowsGiveWayToOwnedIds) {
    TCmdRegistry reg;
    const TCmdRow owned[] = {{203, 204, L"owner", 0, nullptr, nullptr, nullptr},
                             {207, 207, L"owner", 0, nullptr, nullptr, nullptr},
                             {300, 300, L"owner", 0, nullptr, nullptr, nullptr}};
    reg.Register(owned);
    const TCmdRow pending[] = {{200, 209, L"pending", prEditText, Disabled, nullptr, nullptr},
                               {300, 300, L"pending", 0, nullptr, nullptr, nullptr},
                               {310, 310, L"pending", 0, nullptr, nullptr, nullptr}};
    reg.RegisterPending(pending, std::size(pending));
    struct Case {
        unsigned id;
        const wchar_t* owner;
    };
    const Case cases[] = {{200, L"pending"}, {202, L"pending"}, {203, L"owner"},   {204, L"owner"},
                          {205, L"pending"}, {206, L"pending"}, {207, L"owner"},   {208, L"pending"},
                          {209, L"pending"}, {300, L"owner"},   {310, L"pending"}, {210, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TCmdRow* r = reg.Find(c.id);
        // Stops the test on a mismatch, since the row is read below.
        ASSERT_EQ(r != nullptr, c.owner != nullptr);
        if (!r) continue;
        EXPECT_STREQ(r->owner, c.owner);
        if (c.owner[0] == L'p') { // the pieces keep the pending row's state and preparations
            EXPECT_EQ(r->preps, c.id < 300 ? unsigned(prEditText) : 0u);
            EXPECT_EQ(r->state != nullptr, c.id < 300);
        }
    }
    EXPECT_EQ(reg.Count(), 3u + 3u + 1u); // 200-202, 205-206, 208-209 and 310
}

} // namespace qv
