#include "datatools/win/SqlCellEdit.h"

#include "ui/synedit/win/SynMemo.h"

namespace qv {

QV_IMPLEMENT_CLASS(TSqlCellEdit);
void TSqlCellEdit::DefineProps(TClassBuilder<TSqlCellEdit>&) {}

TSqlCellEdit::TSqlCellEdit(TDrawGrid* grid) : TCustomEdit(grid), FGrid(grid) {
    OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
        if (key == VK_UP || key == VK_DOWN) FGrid->EditorKey(key, shift);
    };
    OnExit = [this](TObject*) { FGrid->EditorLostFocus(); };
}

void TSqlCellEdit::CreateParams(TCreateParams& p) {
    TCustomEdit::CreateParams(p);
    RegisterSynMemoClasses();
    p.Style &= ~DWORD(WS_BORDER | WS_HSCROLL | WS_VSCROLL);
    p.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    p.WinClassName = L"TqvSqlCellEdit";
    p.BaseClassName = L"TqvSyntaxMemo";
}

void TSqlCellEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    SetMemoCellEditor(FHandle);
    SetDbType(FDbType);
}

void TSqlCellEdit::SetDbType(int dbType) {
    FDbType = dbType;
    TSqlDialect d;
    if (HandleAllocated() && dbType >= 0 && SqlDialectFor(dbType, d)) SetMemoSqlLexer(FHandle, d);
}

void TSqlCellEdit::Begin(const std::wstring& text) {
    FOrigin = text;
    SetCaption(text);
    if (HandleAllocated()) SetSel(int(text.size()), 0);
}

bool TSqlCellEdit::DialogKey(WORD key, TShiftState shift) {
    if (key != VK_RETURN && key != VK_ESCAPE) return false;
    if (key == VK_ESCAPE && GetText() != FOrigin) SetCaption(FOrigin);
    FGrid->EditorKey(key, shift);
    return true;
}

void TSqlCellEdit::WndProc(TMessage& m) {
    TCustomEdit::WndProc(m);
    if (m.Msg == WM_APP_TEXTCHANGED) {
        FCaption = GetText();
        if (OnChange) OnChange(this);
    }
}

} // namespace qv
