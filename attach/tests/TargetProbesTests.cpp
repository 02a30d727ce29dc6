#include <gtest/gtest.h>

#include "attach/TargetProbes.h"

namespace qv {

namespace {

TEST(TargetProbes, VisualStudioTextPanes) {
    using A = TProbeAnswer;
    struct Case {
        const wchar_t* exe;
        bool ssms;
        std::vector<TProbeWindow> up; // parent first
        A want;
    };
    const Case cases[] = {
        // Visual Studio: the nearest titled ancestor names the document.
        {L"devenv.exe", false, {{L"p", L""}, {L"doc", L"Query.sql*"}}, A::Accept},
        {L"DEVENV.EXE", false, {{L"doc", L"create.DDL"}}, A::Accept},
        {L"devenv.exe", false, {{L"doc", L"SQLQuery1 (sa)*"}}, A::Accept},
        {L"devenv.exe", false, {{L"doc", L"Program.cs"}, {L"top", L"x.sql"}}, A::Refuse},
        {L"devenv.exe", false, {{L"doc", L"(a)*"}}, A::Refuse}, // four characters without the "*"
        {L"devenv.exe", false, {{L"doc", L""}}, A::Refuse},
        // Other hosts: not the results or messages panes, nor Management Studio's XML documents.
        {L"ssms.exe", true, {{L"p", L""}, {L"gp", L"Results"}}, A::Refuse},
        {L"ssms.exe", true, {{L"p", L""}, {L"gp", L"Messages"}}, A::Refuse},
        {L"ssms.exe", true, {{L"p", L""}, {L"GenericPane", L"plan.XML - x"}}, A::RefuseHideBars},
        {L"ssms.exe", true, {{L"p", L""}, {L"GenericPane", L"SQLQuery1.sql"}, {L"GenericPane", L"a.xml"}}, A::Accept},
        {L"other.exe", false, {{L"GenericPane", L"a.xml"}}, A::Accept},
        {L"other.exe", false, {{L"p", L"Messages"}}, A::Accept}, // the parent, not the grandparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.exe) + L" / " + c.up[0].title));
        EXPECT_EQ(VsEditProbe(c.exe, c.ssms, c.up), c.want);
    }
}

TEST(TargetProbes, PowerBuilderScriptViewsOnly) {
    EXPECT_TRUE(IsPowerBuilderExe(L"PB125.exe"));
    EXPECT_FALSE(IsPowerBuilderExe(L"pb12.exe"));
    EXPECT_FALSE(IsPowerBuilderExe(L"pbx125.exe"));
    EXPECT_TRUE(WeditProbe(L"pb125.exe", L"CPBDS_BaseView"));
    EXPECT_TRUE(WeditProbe(L"pb170.exe", L"PdvEditor"));
    EXPECT_FALSE(WeditProbe(L"pb125.exe", L"SomeOtherView"));
    EXPECT_TRUE(WeditProbe(L"notepad.exe", L"SomeOtherView"));
}

} // namespace

} // namespace qv
