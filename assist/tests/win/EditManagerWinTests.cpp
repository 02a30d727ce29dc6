// The context analyser over a real EDIT control: the same walks as over memory, through the
// standard adapter, and a clone that talks to the window by SendMessage.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "assist/EditUnit.h"
#include "edit/win/EditChoiceWin.h"

namespace qv {

TEST(EditManagerWin, ContextAndFromEntriesOverAnEditControl) {
    HWND h = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, 0,
                               0, 400, 300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(h);
    TWndHandle wnd = reinterpret_cast<TWndHandle>(h);
    TEditCode code = GetEditCode(wnd);
    ASSERT_EQ(code, ecStandard);
    TEditManager em(code, wnd, nullptr, false);
    EXPECT_EQ(em.ec->code, ecStdEdit);
    em.ec->SetText(L"SELECT e.name, | -- pick\r\n  FROM emp e\r\n  JOIN dept d ON d.id = e.dept");
    std::wstring text = em.ec->GetText();
    int caret = int(text.find(L'|'));
    TEditPos del{caret, 0, caret + 1, 0};
    em.ec->DelCurSel(&del);
    em.ec->SetCurSel(caret, 0);

    TEditToken t;
    EXPECT_EQ(em.GetKwContext(t, nullptr), kwSelect);
    TTokenArr froms;
    int n = em.GetFromTokens(froms, nullptr, nullptr, false);
    ASSERT_GE(n, 2);
    EXPECT_EQ(froms[0].Text(), L"e");
    EXPECT_EQ(froms[1].Text(), L"d");
    em.commState = -1;
    EXPECT_FALSE(em.InComment(nullptr));

    std::unique_ptr<TEditManager> clone(em.Clone());
    EXPECT_TRUE(clone->ec->isSendMsg);
    EXPECT_EQ(clone->dbType, em.dbType);
    TEditPos end{int(em.ec->GetText().size()), 2, int(em.ec->GetText().size()), 2};
    TEditToken u;
    EXPECT_EQ(clone->GetKwContext(u, &end), kwOn);
    ::DestroyWindow(h);
}

} // namespace qv
