/*
 * Checks CommandState, which turns a command id and a TCmdStateInput into a state such as
 * csDisabled, csEnabled, csChecked or csAlternate. A Target supplies a working baseline, a test
 * spoils or completes part of it, and State passes the result on for one command. The table tests
 * build a new Target for every row, so rows are independent and can be reordered. The suspension
 * and auto-check tests instead change one Target step by step, so their assertions depend on the
 * assignments above them.
 */
#include "attach/CmdState.h"

#include <gtest/gtest.h>

#include "foundation/CommandTable.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

namespace {

// An active target with a completion manager, refactoring rules and a formatting style.
struct Target {
    TTargetPref pref{nullptr};
    TAssistPref assist{nullptr};
    TrfRulesPref rf{nullptr};
    TFormatRulesPref rules{nullptr};
    // Holds raw pointers to the sibling members, set in the constructor. A copied Target would
    // still point into the one it was copied from, so pass it by reference, as the setup functions
    // do.
    TCmdStateInput in;
    Target() {
        // Rows about other database kinds overwrite this; the rest rely on SQL Server, for
        // instance the code generator row whose template exists just for dbSqlServer.
        assist.dbType = dbSqlServer;
        // One refactoring entry is present from the start. No "schema rename" entry is, so 60980
        // is disabled in the baseline and becomes enabled once a row adds that caption.
        rf.AddKid()->FCaption = L"extract view";
        pref.rfPrefs = &rf;
        pref.rules = &rules;
        in.pref = &pref;
        in.hasManager = true;
        in.assist = &assist;
    }
    int State(uint32_t cmd, bool ctx = true) const { return CommandState(in, cmd, ctx); }
};

} // namespace

// The same Target is checked suspended and then resumed, which ties the difference in state to
// that one flag. 60899 is never disabled here: it moves between csAlternate and csEnabled.
TEST(CmdState, SuspendedTargetDisablesWhatNeedsItAndKeepsTheRest) {
    Target t;
    t.in.suspended = true;
    EXPECT_EQ(t.State(60899), csAlternate);
    for (uint32_t cmd : {60894u, 60897u, 60903u, 60915u, 60925u, 60965u, 60976u, 60996u, 61080u, 61015u})
        EXPECT_EQ(t.State(cmd), csDisabled) << cmd;
    // These ids stay enabled during suspension, which guards against a blanket rule that disables
    // everything.
    for (uint32_t cmd : {60932u, 60961u, 61039u, 61040u}) EXPECT_EQ(t.State(cmd), csEnabled) << cmd;
    t.in.suspended = false;
    EXPECT_EQ(t.State(60899), csEnabled);
    // 60976 is in the suspended list but not in this one: it also needs a selection, which the
    // baseline lacks, so it would stay disabled after resuming.
    for (uint32_t cmd : {60894u, 60897u, 60903u, 60915u, 60925u, 60965u, 60996u, 61080u, 61015u})
        EXPECT_EQ(t.State(cmd), csEnabled) << cmd;
}

TEST(CmdState, RulesByTargetKindAndOptions) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything; whatever a
        // row needs must be reached through the Target argument.
        void (*setup)(Target&);
        uint32_t cmd;
        int state;
    };
    // An empty setup tests the baseline itself. Where a command has a disabled and an enabled row,
    // the two differ in the one input that decides the state, so keep such pairs together when a
    // rule changes.
    const Case cases[] = {
        {"sqlplus: bookmarks", [](Target& t) { t.in.code = tmSqlPlus; }, 60965, csDisabled},
        {"sqlplus: format", [](Target& t) { t.in.code = tmSqlPlus; }, 60915, csDisabled},
        {"sqlplus: comment", [](Target& t) { t.in.code = tmSqlPlus; }, 60925, csDisabled},
        {"sqlplus: syntax check", [](Target& t) { t.in.code = tmSqlPlus; }, 60897, csDisabled},
        {"sqlplus: execute", [](Target& t) { t.in.code = tmSqlPlus; }, 60922, csDisabled},
        {"sqlplus: explorer", [](Target& t) { t.in.code = tmSqlPlus; }, 61080, csEnabled},
        {"sqlplus: compare", [](Target& t) { t.in.code = tmSqlPlus; }, 60951, csEnabled},
        {"sqlplus: source control", [](Target& t) { t.in.code = tmSqlPlus; }, 61015, csEnabled},
        {"ddl view counts as suspended", [](Target& t) { t.in.code = tmDdlView; }, 61080, csDisabled},
        {"no manager", [](Target& t) { t.in.hasManager = false; }, 60894, csDisabled},
        {"manager without options", [](Target& t) { t.in.assist = nullptr; }, 60901, csDisabled},
        {"completion list never shown", [](Target& t) { t.in.ignoreUvPa = true; }, 60894, csDisabled},
        {"clear bookmarks without bookmarks", [](Target&) {}, 60968, csDisabled},
        {"clear bookmarks with one", [](Target& t) { t.in.bookmarkCount = 1; }, 60968, csEnabled},
        {"api editor holding a host connection",
         [](Target& t) {
             // Both conditions are needed to disable 60900: the next row sets the connection flag
             // alone and the command stays enabled.
             t.in.code = tmApiEditor;
             t.in.hostConnHandle = true;
         },
         60900, csDisabled},
        {"other target with a host connection", [](Target& t) { t.in.hostConnHandle = true; }, 60900, csEnabled},
        {"no formatting style", [](Target& t) { t.pref.rules = nullptr; }, 60917, csDisabled},
        {"no refactoring rules", [](Target& t) { t.pref.rfPrefs = nullptr; }, 60979, csDisabled},
        {"extract view needs a selection", [](Target&) {}, 60976, csDisabled},
        {"extract view with one", [](Target& t) { t.in.hasSelection = true; }, 60976, csEnabled},
        {"extract procedure on redshift",
         [](Target& t) {
             // The selection is supplied so that its absence can't be the reason for csDisabled;
             // the database kind is what remains.
             t.in.hasSelection = true;
             t.assist.dbType = dbRedshift;
         },
         60977, csDisabled},
        {"rename variable on postgres", [](Target& t) { t.assist.dbType = dbPostgre; }, 60978, csDisabled},
        {"rename schema without its template", [](Target&) {}, 60980, csDisabled},
        {"rename schema with it", [](Target& t) { t.rf.AddKid()->FCaption = L"schema rename"; }, 60980, csEnabled},
        {"execution plan on sqlite", [](Target& t) { t.assist.dbType = dbSqlite; }, 60997, csEnabled},
        {"execution plan on access", [](Target& t) { t.assist.dbType = dbAccess; }, 60997, csDisabled},
        {"object ddl on access", [](Target& t) { t.assist.dbType = dbAccess; }, 60903, csDisabled},
        {"sql history kept", [](Target&) {}, 61036, csEnabled},
        {"no sql history", [](Target& t) { t.assist.sqlHistCount = 0; }, 61036, csDisabled},
        {"code generator without template", [](Target&) {}, 61037, csDisabled},
        {"code generator with one of the kind",
         [](Target& t) { t.in.hasCodeGenTemplate = [](int k) { return k == dbSqlServer; }; }, 61037, csEnabled},
        {"code generator of another kind",
         [](Target& t) { t.in.hasCodeGenTemplate = [](int k) { return k == dbOracle; }; }, 61037, csDisabled},
        {"sql reference missing", [](Target&) {}, 60895, csDisabled},
        {"sql reference present", [](Target& t) { t.in.hasSqlReference = [] { return true; }; }, 60895, csEnabled},
        {"code structure in sqlplus",
         [](Target& t) {
             // The SQL reference is made available as well, so the disabled state comes from the
             // SQL*Plus target and not from a missing reference.
             t.in.code = tmSqlPlus;
             t.in.hasSqlReference = [] { return true; };
         },
         60896, csDisabled},
        {"recent documents without manager", [](Target&) {}, 61066, csDisabled},
        {"recent documents with one", [](Target& t) { t.in.docManagerActive = true; }, 61066, csEnabled},
        {"revisions without file", [](Target&) {}, 61065, csDisabled},
        {"statistics active", [](Target&) {}, 60935, csChecked},
        {"statistics off", [](Target& t) { t.pref.statist.active = false; }, 60935, csEnabled},
        {"statistics lines while off", [](Target& t) { t.pref.statist.active = false; }, 60940, csDisabled},
        {"indicator bar on", [](Target&) {}, 60957, csChecked},
        {"add snippet without snippets", [](Target&) {}, 60962, csDisabled},
        {"spelling active shows deactivate",
         [](Target& t) {
             // The flags are filled by position. Compared with the next row just the second one
             // differs, and it moves 60906 from csAlternate to csEnabled.
             t.in.spell = {true, true, false};
         },
         60906, csAlternate},
        {"spelling inactive",
         [](Target& t) {
             t.in.spell = {true, false, false};
         },
         60906, csEnabled},
        {"next misspelling needs real-time",
         [](Target& t) {
             // Same flags as in the csAlternate row for 60906: active spelling is not enough for
             // 60908 while the third flag is clear.
             t.in.spell = {true, true, false};
         },
         60908, csDisabled},
        {"language without spelling object", [](Target&) {}, 60912, csDisabled},
        {"real-time option", [](Target& t) { t.pref.spell_real = true; }, 60911, csChecked},
        {"unlisted id", [](Target& t) { t.in.suspended = true; }, 61061, csEnabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built inside the loop so that no setup leaks into the following row.
        Target t;
        c.setup(t);
        EXPECT_EQ(t.State(c.cmd), c.state);
    }
}

TEST(CmdState, AutoCheckChoicesAreCheckedByIdleSeconds) {
    Target t;
    t.assist.synCheck = 5;
    // From the second choice on, choice p stands for 2p - 1 seconds: p = 3 gives 5, so with
    // synCheck at 5 the non-zero entry is expect5[2].
    const int expect5[] = {0, 0, 8, 0, 0}; // choices Off, 3, 5, 7, 9
    for (unsigned p = 1; p <= 5; ++p) EXPECT_EQ(t.State(CmdValue(60956, p)), expect5[p - 1]) << p;
    t.assist.synCheck = 0; // choice 1 also matches 0 while the target's switch is clear
    EXPECT_EQ(t.State(CmdValue(60956, 1)), csChecked);
    t.assist.synCheck = 9;
    // The switch outranks the seconds: synCheck 9 would match choice 5, yet Off is checked and
    // choice 5 is merely enabled.
    t.in.synOff = true;
    EXPECT_EQ(t.State(CmdValue(60956, 1)), csChecked);
    EXPECT_EQ(t.State(CmdValue(60956, 5)), csEnabled);
    EXPECT_EQ(t.State(60956), csEnabled);
    // The performance-analysis choice follows bit 0 and ignores suspension.
    t.in.suspended = true;
    EXPECT_EQ(t.State(CmdValue(60956, 6)), csEnabled);
    t.assist.paFlags = 1;
    EXPECT_EQ(t.State(CmdValue(60956, 6)), csChecked);
    // Suspension and bit 0 are both still set here. A missing manager overrides them and disables
    // the choice instead of leaving it checked.
    t.in.hasManager = false;
    EXPECT_EQ(t.State(CmdValue(60956, 6)), csDisabled);
}

TEST(CmdState, ObjectUnderCaretRestrictsOnlyWhenAsked) {
    struct Case {
        uint32_t cmd;
        uint8_t obj;
        int state;
    };
    // The object value combines a kind in the low bits with flags such as 16 and 64. For 60981,
    // kind 4 alone is refused, 4 | 64 = 68 is accepted and 4 | 16 = 20 is refused, so the
    // particular flag matters. 60982 accepts 7 | 64 = 71 but not 68, so the kind matters too.
    // 60894 is enabled for kind 2, a value that disables 60903.
    const Case cases[] = {
        {60903, 2, csDisabled},      {60903, 4, csEnabled},       {60921, 5, csEnabled},
        {60921, 6, csDisabled},      {60979, 3, csDisabled},      {60979, 8, csEnabled},
        {60981, 4, csDisabled},      {60981, 4 | 64, csEnabled},  {60981, 4 | 16, csDisabled},
        {60982, 7 | 64, csEnabled},  {60982, 4 | 64, csDisabled}, {61004, 4 | 64, csEnabled},
        {61005, 5 | 64, csDisabled}, {60894, 2, csEnabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        Target t;
        t.in.ctxObjType = c.obj;
        // The cast makes the message show a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(t.State(c.cmd, true), c.state) << int(c.obj);
        EXPECT_EQ(t.State(c.cmd, false), csEnabled);
        t.in.ctxObjType = 0;
        // Zero means no object is known, which lifts the restriction even though the caller asked
        // for it.
        EXPECT_EQ(t.State(c.cmd, true), csEnabled);
    }
}

} // namespace qv
