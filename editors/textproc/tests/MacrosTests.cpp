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
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].steps.size(), 1u) << "WM_CLOSE, a step without msg and one past the range go";
    EXPECT_EQ(read[0].steps[0].msg, 2300u);

    EXPECT_THROW(ParseMacros("<macros><macro"), EMacroFile);
    EXPECT_THROW(ParseMacros("<other/>"), EMacroFile);
}

} // namespace qv
