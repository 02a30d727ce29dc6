#include "attach/win/DdlView.h"

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {
constexpr UINT kSciSetReadOnly = 2171, kSciGotoPos = 2025;
}

void TDdlView::OnResize() {
    TDockablePan::OnResize();
    if (memo && ::IsWindow(memo))
        ::SetWindowPos(memo, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TDdlView::SetPage(const std::wstring& text, int dbType) {
    if (!memo) {
        if (!RegisterSynMemoClasses()) return;
        memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                 PanelWidth(), PanelHeight(), Window(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (!memo) return;
        TSqlDialect d;
        if (dbType >= 0 && SqlDialectFor(dbType, d)) SetMemoSqlLexer(memo, d);
    }
    ::SendMessageW(memo, kSciSetReadOnly, 0, 0);
    ::SetWindowTextW(memo, text.c_str());
    ::SendMessageW(memo, kSciSetReadOnly, 1, 0);
    ::SendMessageW(memo, kSciGotoPos, 0, 0);
}

std::wstring TDdlView::Text() const {
    if (!memo) return {};
    std::wstring s(size_t(::GetWindowTextLengthW(memo)) + 1, L'\0');
    s.resize(size_t(::GetWindowTextW(memo, s.data(), int(s.size()))));
    return s;
}

TDdlView* ShowDdlView(HWND editorWnd, const std::wstring& caption, const std::wstring& text, int dbType,
                      const std::wstring& hint) {
    try {
        TDdlView* v = TDockablePan::CreateNew<TDdlView>(caption, hint.empty() ? L"SQL code for " + caption : hint,
                                                        nullptr, editorWnd, 1, 0,
                                                        dcEdBottom);
        v->SetPage(text, dbType);
        if (!v->memo) LogWrite(L"DDL view of " + caption + L": its code view could not be made");
        return v;
    } catch (const std::exception& e) {
        LogWrite(L"DDL view of " + caption + L": " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv
