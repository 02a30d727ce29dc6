/*
 * Checks that macros survive being written as text and parsed back, and that adding, renaming and
 * moving them in a list is accepted or refused correctly. The first test feeds MacrosText's output
 * to ParseMacros, then gives the parser hand-written XML. The second keeps one vector through its
 * whole length, so later expectations depend on the names and order that earlier edits left.
 */
#include <gtest/gtest.h>

#include "editors/textproc/Macros.h"

namespace qv {

TEST(MacroFile, NamedMacrosRoundTripAndUnsafeStepsAreDropped) {
    std::vector<TMacro> macros(3);
    macros[0].name = L"Comment line \x00E4";
    macros[0].steps = {{2310, 0, "", false}, {2170, 0, "-- \"<&>\" \xC3\xA4", true}, {2300, 0, "", false}};
    macros[1].steps = {{2170, 0, "unnamed", true}}; // the last recorded one: not kept
    macros[2].name = L"Empty text";
    macros[2].steps = {{2170, 0, "", true}, {2367, 4, "x", true}};
    const std::vector<TMacro> back = ParseMacros(MacrosText(macros));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], macros[0]);
    EXPECT_EQ(back[1], macros[2]) << "an empty text is still a text";

    const std::vector<TMacro> read = ParseMacros(
        "<macros><macro name='m'><step msg='16' wparam='0'/><step wparam='1'/><step msg='2300'/>"
        "<step msg='3000'/></macro></macros>");
    // An unacceptable step costs only itself: the macro stays with its one good step and nothing
    // is thrown, unlike the malformed XML and the foreign root element below.
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].steps.size(), 1u) << "WM_CLOSE, a step without msg and one past the range go";
    EXPECT_EQ(read[0].steps[0].msg, 2300u);

    EXPECT_THROW(ParseMacros("<macros><macro"), EMacroFile);
    EXPECT_THROW(ParseMacros("<other/>"), EMacroFile);
}

} // namespace qv

namespace qv {

// The macro editor's edits: names are trimmed, never empty nor another's (ignoring case), a
// refused edit changes nothing, and an empty recording is not kept.
TEST(MacroEdits, NamesAreUniqueAndARefusedEditChangesNothing) {
    const TMacro last{L"", {{2170, 0, "x", true}}};
    std::vector<TMacro> macros;
    EXPECT_EQ(AddNamedMacro(macros, last, L"  Upper  "), L"");
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].name, L"Upper");
    EXPECT_EQ(macros[0].steps, last.steps);
    EXPECT_EQ(AddNamedMacro(macros, last, L"Lower"), L"");

    struct TCase {
        const wchar_t* name;
        std::size_t index; // the macro renamed
        bool refused;
    };
    const TCase cases[] = {
        {L"", 0, true},       {L" \t ", 0, true},   {L"upper", 1, true}, // another's name, other case
        {L"UPPER", 0, false}, {L"Upper", 0, false}, {L"Third", 5, true}, // no such macro
    };
    // The cases share one list and run in order. Renaming macro 0 to UPPER passes because the only
    // clash is with itself, and the next case puts Upper back, which the check after the loop
    // relies on.
    for (const TCase& c : cases) {
        const std::vector<TMacro> before = macros;
        const std::wstring error = RenameMacro(macros, c.index, c.name);
        EXPECT_EQ(!error.empty(), c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(macros, before) << c.name;
        }
    }
    EXPECT_EQ(macros[0].name, L"Upper");
    EXPECT_NE(AddNamedMacro(macros, last, L"lower"), L"");
    EXPECT_NE(AddNamedMacro(macros, TMacro{}, L"Empty"), L"") << "nothing recorded";
    EXPECT_EQ(macros.size(), 2u);

    // The list is Upper, Lower here, so the first cannot go up nor the last down.
    EXPECT_FALSE(MoveMacro(macros, 0, -1));
    EXPECT_FALSE(MoveMacro(macros, 1, 1));
    EXPECT_TRUE(MoveMacro(macros, 1, -1));
    EXPECT_EQ(macros[0].name, L"Lower");
}

} // namespace qv
