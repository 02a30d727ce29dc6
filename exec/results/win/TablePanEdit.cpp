#include "exec/results/win/TablePanEdit.h"

#include <algorithm>

#include "db/DbUnit.h"
#include "db/ExportWriter.h"
#include "db/win/TableClipboard.h"
#include "exec/results/GridTarget.h"
#include "exec/results/TableEdit.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanNodes.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

TScriptFileChooser& Chooser() {
    static TScriptFileChooser c;
    return c;
}

std::wstring ChooseScriptFile(const std::wstring& proposal) {
    if (Chooser()) return Chooser()(proposal);
    TSaveDialog d(nullptr);
    d.FFilter = L"SQL Files (*.sql)|*.sql|All Files (*.*)|*.*";
    d.FDefaultExt = L"sql";
    d.FFileName = proposal;
    d.FOptions = TOpenOptions{ofHideReadOnly, ofEnableSizing, ofOverwritePrompt};
    return d.Execute() ? d.FFileName : std::wstring();
}

struct TWaitCursorScope {
    TWaitCursorScope() { SetWaitCursor(true); }
    ~TWaitCursorScope() { SetWaitCursor(false); }
    TWaitCursorScope(const TWaitCursorScope&) = delete;
    TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;
};

TInpEditSubclass* Sub(TTablePan& p) { return p.inpEditSub.get(); }

std::wstring EditorText(HWND e) {
    const int n = ::GetWindowTextLengthW(e);
    std::wstring s(size_t(n) + 1, L'\0');
    ::GetWindowTextW(e, s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

wchar_t DecimalSeparator() {
    wchar_t buf[4] = L".";
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 4);
    return buf[0] ? buf[0] : L'.';
}

// The client rectangle of grid cell (col, row) in the pane's window; false when not shown.
bool CellRect(TTablePan& p, int col, int row, RECT& rc) {
    const int i = row - p.FirstRow();
    if (i < 1 || i >= p.RowNodes()) return false;
    TPCell* c = p.RowNode(i)->Cell(col);
    if (!c || !c->Visible()) return false;
    TRect r = c->Rect2();
    if (c->canScroll) {
        r.left -= p.offs.x;
        r.right -= p.offs.x;
    }
    rc = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    return rc.bottom > rc.top;
}

// The selected node as a data cell (1-based column and row above 0), else {0, 0}.
TPoint SelectedDataCell(TTablePan& p) {
    if (auto* c = dynamic_cast<TPCell*>(p.NodeSelect()); c && c->Col() > 0 && c->Row() > 0) return {c->Col(), c->Row()};
    return {0, 0};
}

// (Re)creates the editor window for the alignment wanted: an EDIT control keeps the alignment
// it was created with.
void MakeEditor(TTablePan& p, bool right) {
    if (p.inpEdit && Sub(p) && Sub(p)->rightAligned == right) return;
    HWND parent = PanWindow(&p);
    HFONT font = nullptr;
    if (p.inpEdit) {
        if (Sub(p)) {
            font = Sub(p)->font;
            Sub(p)->font = nullptr;
        }
        p.inpEditSub.reset();
        ::DestroyWindow(p.inpEdit);
        p.inpEdit = nullptr;
    }
    const DWORD style =
        WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | (right ? ES_RIGHT : ES_LEFT);
    p.inpEdit =
        ::CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 10, 10, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!p.inpEdit) {
        LogWrite(L"In-place editor: CreateWindowEx failed (" + std::to_wstring(::GetLastError()) + L")");
        return;
    }
    auto sub = std::make_shared<TInpEditSubclass>(p.inpEdit, p);
    sub->rightAligned = right;
    if (!font) {
        HDC dc = ::GetDC(parent);
        const int h = -::MulDiv(p.fontSize, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
        ::ReleaseDC(parent, dc);
        font = ::CreateFontW(h, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, p.fontName.c_str());
    }
    sub->font = font;
    ::SendMessageW(p.inpEdit, WM_SETFONT, WPARAM(font), FALSE);
    ::SendMessageW(p.inpEdit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    p.inpEditSub = std::move(sub);
}

void SaveMessage(TTablePan& p, const std::wstring& text, int dmlKind) {
    const int kind = dmlKind == 2 ? 0 : dmlKind == 3 ? 1 : 3;
    if (kind == 3) return; // notes are no rows of the pane
    TSaveMessagesSink& s = SaveMessagesSink();
    HWND editor = p.trm ? HWND(p.trm->EditorWnd()) : nullptr;
    if (s.newPane && s.addRow && editor) {
        if (!p.msgPanWnd || !::IsWindow(p.msgPanWnd))
            p.msgPanWnd =
                s.newPane(editor, L"Update table " + (p.tbl ? p.tbl->tblName : std::wstring()) + L" messages");
        if (p.msgPanWnd) {
            s.addRow(p.msgPanWnd, text, kind);
            return;
        }
    }
    if (kind == 0) ShowError(text); // no Messages pane to hold it
}

void SetCellCheckedImpl(TTablePan& p, int col, int row, const TVariant& v, bool& ok) {
    std::wstring err;
    ok = p.tbl && SetCellChecked(*p.tbl, p.editData, col, row, v, &err);
    if (!ok) {
        p.mdown = TPanMDown();
        if (!err.empty()) ShowError(err);
        return;
    }
    p.Repaint();
    p.UpdateToolbar();
}

} // namespace

TSaveMessagesSink& SaveMessagesSink() {
    static TSaveMessagesSink s;
    return s;
}

void SetScriptFileChooser(TScriptFileChooser chooser) { Chooser() = std::move(chooser); }

std::wstring ScriptHeaderProduct() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ScriptHeaderProduct), &self);
    return std::wstring(L"Generated by ") + ProductDirName + L" " + ModuleVerStr(self);
}

// ---- the key filter ---------------------------------------------------------------------------

TInpEditSubclass::TInpEditSubclass(HWND edit, TTablePan& p) : TSubclass(edit, true), pan(p) {}

TInpEditSubclass::~TInpEditSubclass() {
    SetSubclassed(false);
    if (font) ::DeleteObject(font);
}

LRESULT TInpEditSubclass::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        case WM_KEYDOWN:
            if (EditorKeyGoesToPane(unsigned(wParam))) {
                ::SendMessageW(PanWindow(&pan), WM_KEYDOWN, wParam, lParam);
                return 0;
            }
            break;
        case WM_CHAR: {
            const wchar_t ch = wchar_t(wParam);
            if (ch == L'\r' || ch == 27) return 0; // the pane took Enter and Esc as keys
            if (!EditorCharAllowed(rawStorage, ch, DecimalSeparator())) {
                ::MessageBeep(MB_OK);
                return 0;
            }
            undone_ = false;
            break;
        }
        case WM_CONTEXTMENU: {
            HMENU m = ::CreatePopupMenu();
            DWORD sel = DWORD(::SendMessageW(wnd, EM_GETSEL, 0, 0));
            const bool hasSel = LOWORD(sel) != HIWORD(sel);
            const bool canUndo = ::SendMessageW(wnd, EM_CANUNDO, 0, 0) != 0;
            const bool nullable = pan.tbl && pan.editCell.x >= 1 && pan.editCell.x <= pan.tbl->ColsCnt() &&
                                  pan.tbl->cols[size_t(pan.editCell.x - 1)].isNull;
            auto add = [&](int id, const wchar_t* cap, bool on) {
                ::AppendMenuW(m, MF_STRING | (on ? 0 : MF_GRAYED), UINT_PTR(id), cap);
            };
            add(miUndo, L"Undo", canUndo && !undone_);
            add(miRedo, L"Redo", canUndo && undone_);
            ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            add(miCut, L"Cut", hasSel);
            add(miCopy, L"Copy", hasSel);
            add(miPaste, L"Paste", ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE);
            add(miDelete, L"Delete", hasSel);
            add(miSetNull, L"Set NULL", nullable);
            ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            add(miSelectAll, L"Select All", true);
            POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
            if (pt.x == -1 && pt.y == -1) {
                pt = {0, 0};
                ::ClientToScreen(wnd, &pt);
            }
            const int id = ::TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, 0, wnd, nullptr);
            ::DestroyMenu(m);
            if (id) RunMenu(id);
            return 0;
        }
        default:
            break;
    }
    return TSubclass::WndProc(msg, wParam, lParam);
}

void TInpEditSubclass::RunMenu(int id) {
    switch (id) {
        case miUndo:
        case miRedo:
            // The EDIT control keeps one step: undoing it again redoes it.
            ::SendMessageW(wnd, EM_UNDO, 0, 0);
            undone_ = id == miUndo;
            break;
        case miCut:
            ::SendMessageW(wnd, WM_CUT, 0, 0);
            break;
        case miCopy:
            ::SendMessageW(wnd, WM_COPY, 0, 0);
            break;
        case miPaste:
            ::SendMessageW(wnd, WM_PASTE, 0, 0);
            break;
        case miDelete:
            ::SendMessageW(wnd, WM_CLEAR, 0, 0);
            break;
        case miSetNull:
            pan.RunCommand(gcSetNull);
            break;
        case miSelectAll:
            ::SendMessageW(wnd, EM_SETSEL, 0, -1);
            break;
        default:
            break;
    }
}

// ---- the pane's editing members ---------------------------------------------------------------

bool TTablePan::IsEditing() { return inpEdit && ::IsWindowVisible(inpEdit); }

void TTablePan::EditCell(bool open) {
    if (IsEditing()) {
        if (::SendMessageW(inpEdit, EM_GETMODIFY, 0, 0)) {
            ::SendMessageW(inpEdit, EM_SETMODIFY, FALSE, 0);
            SetCellChecked(editCell.x, editCell.y, TVariant(EditorText(inpEdit)));
        }
        ::ShowWindow(inpEdit, SW_HIDE);
        if (HWND w = PanWindow(this)) ::SetFocus(w);
    }
    if (!open || !editMode || !tbl) return;
    const TPoint cell = SelectedDataCell(*this);
    if (cell.x <= 0 || cell.x > tbl->ColsCnt() || cell.y > tbl->RowsCnt()) return;
    const bool right = size_t(cell.x) < tblCols.size() && tblCols[size_t(cell.x)].typ == odtNum;
    MakeEditor(*this, right);
    if (!inpEdit) return;
    editCell = cell;
    PlaceEditor();
    std::wstring text;
    try {
        text = tbl->GetCellValue(cell.x - 1, cell.y - 1, true).ToText();
    } catch (const std::exception& e) {
        LogWrite(L"In-place editor: " + ExceptionText(e));
    }
    inpEditSub->rawStorage = tbl->cols[size_t(cell.x - 1)].rawStorage;
    ::SetWindowTextW(inpEdit, text.c_str());
    if (text.find(L'\n') != std::wstring::npos)
        ::SendMessageW(inpEdit, EM_SETSEL, WPARAM(text.size()), 0); // caret at the start, all selected
    else
        ::SendMessageW(inpEdit, EM_SETSEL, 0, -1);
    ::SendMessageW(inpEdit, EM_SETMODIFY, FALSE, 0);
    if (::GetFocus() != inpEdit) {
        ::ShowWindow(inpEdit, SW_SHOW);
        ::SetFocus(inpEdit);
    }
}

void TTablePan::CancelEdit() {
    if (inpEdit) ::SendMessageW(inpEdit, EM_SETMODIFY, FALSE, 0);
    EditCell(false);
}

void TTablePan::PlaceEditor() {
    if (!inpEdit) return;
    const bool visible = ::IsWindowVisible(inpEdit) != FALSE;
    const TPoint sel = SelectedDataCell(*this);
    // Opening places the editor before showing it; an open one follows its cell.
    if (visible && !(sel == editCell)) {
        EditCell(false);
        return;
    }
    RECT rc;
    if (!CellRect(*this, editCell.x, editCell.y, rc)) {
        if (visible) EditCell(false);
        return;
    }
    ::MoveWindow(inpEdit, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

bool TTablePan::SetCellChecked(int col, int row, const TVariant& value) {
    bool ok = false;
    SetCellCheckedImpl(*this, col, row, value, ok);
    return ok;
}

void TTablePan::PushUndo(int col, int row) {
    if (!tbl) return;
    qv::PushUndo(*tbl, editData, col, row);
    UpdateToolbar();
}

void TTablePan::RefreshRows() {
    if (!tbl) return;
    dataMax.y = tbl->RowsCnt();
    RebindRows();
}

void TTablePan::Undo() {
    if (!tbl || editData.empty()) return;
    CancelEdit();
    const TUndoResult u = UndoLast(*tbl, editData);
    if (!u.done) return;
    if (u.refresh) RefreshRows();
    if (u.row > 0) ShowCell(u.col, u.row, true);
    Repaint();
    UpdateToolbar();
}

bool TTablePan::PasteFromClipboard() {
    if (!tbl) return false;
    std::wstring text;
    bool header = false;
    if (!::OpenClipboard(PanWindow(this))) return false;
    if (const UINT f = TableValuesClipboardFormat(); f && ::IsClipboardFormatAvailable(f))
        if (HANDLE h = ::GetClipboardData(f))
            if (::GlobalSize(h) >= 1)
                if (const auto* b = static_cast<const std::uint8_t*>(::GlobalLock(h))) {
                    header = *b == 1;
                    ::GlobalUnlock(h);
                }
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* w = static_cast<const wchar_t*>(::GlobalLock(h))) {
            text.assign(w, wcsnlen(w, ::GlobalSize(h) / sizeof(wchar_t)));
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    EditCell(false);
    const std::vector<TRect> sel = tblSel->arr;
    const TPastePlan plan = PlanPaste(text, header, sel);
    TPoint bad{};
    std::wstring err;
    if (!ApplyPaste(*tbl, editData, plan, sel, &bad, &err)) {
        RefreshRows();
        if (!err.empty()) ShowError(err);
        if (bad.y <= tbl->RowsCnt()) ShowCell(bad.x, bad.y, true);
        Repaint();
        UpdateToolbar();
        return false;
    }
    RefreshRows();
    Repaint();
    UpdateToolbar();
    return true;
}

void TTablePan::SaveChanges() {
    if (!tbl) return;
    EditCell(false);
    TWaitCursorScope wait;
    msgPanWnd = nullptr;
    if (!tbl->dbm) {
        SaveMessage(*this, L"The result has no connection to write its changes to.", 2);
        return;
    }
    TTableData::TDMLOutcome out;
    try {
        tbl->ExecDML(
            *tbl->dbm, [this](const std::wstring& m, int kind) { SaveMessage(*this, m, kind); }, nullptr, &editData,
            editLinkType, &out);
    } catch (const EAbort&) {
        // The connection was given up (busy): what was written before stays written.
        tbl->AcceptSaved(out, &editData);
        RefreshRows();
        throw;
    }
    // What reached the database stops being an edit; what failed stays for the next save.
    tbl->AcceptSaved(out, &editData);
    if (editData.empty() && out.failed.empty() && CommandEnabled(gcRefresh)) {
        RunCommand(gcRefresh);
        return;
    }
    RefreshRows();
    Repaint();
    UpdateToolbar();
}

void TTablePan::SaveChangesAsScript() {
    if (!tbl) return;
    EditCell(false);
    std::wstring proposal = L"data";
    if (singleTbl) {
        const std::wstring& caption = Caption();
        if (!caption.empty()) proposal = caption;
    }
    const std::wstring file = ChooseScriptFile(proposal);
    if (file.empty()) return;
    PExportWriter w;
    try {
        w = MakeExportWriter(file, 0);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return;
    }
    const std::wstring stars(60, L'*');
    w->WriteWideStr(L"/" + stars);
    w->NewLine(1);
    w->WriteWideStr(L" * " + ScriptHeaderProduct());
    w->NewLine(1);
    w->WriteWideStr(L" * Time:   " + SysTimeToText(nullptr, nullptr, nullptr));
    w->NewLine(1);
    w->WriteWideStr(L" * Source: " + tbl->tblName);
    w->NewLine(1);
    w->WriteWideStr(L" " + stars + L"/");
    w->NewLine(2);
    msgPanWnd = nullptr;
    tbl->MakeUpdateScript(
        *w, tbl->dbType, [this](const std::wstring& m, int kind) { SaveMessage(*this, m, kind); }, nullptr, &editData,
        editLinkType, false);
}

// ---- the section's entries ------------------------------------------------------------------

namespace {

void EditCommand(TTablePan& p, int id) {
    if (!p.tbl) return;
    switch (id) {
        case gcEdit:
            p.editMode = !p.editMode;
            if (!p.tblSel->IsRange())
                p.EditCell(true);
            else if (!p.editMode)
                p.EditCell(false);
            break;
        case gcAddRow: {
            p.EditCell(false);
            AddEditRow(*p.tbl, p.editData);
            p.RefreshRows();
            p.ShowCell(1, p.tbl->RowsCnt(), true);
            break;
        }
        case gcDeleteRows: {
            p.EditCell(false);
            const TRect cur = p.tblSel->GetCurSel();
            if (cur.left < 0) break;
            const TRect r = NormRect(cur);
            DeleteEditRows(*p.tbl, p.editData, r);
            p.RefreshRows();
            if (p.tbl->RowsCnt() > 0)
                p.ShowCell(std::max(r.left, 1), std::min(std::max(r.top, 1), p.tbl->RowsCnt()), true);
            break;
        }
        case gcUndo:
            p.Undo();
            break;
        case gcSetNull: {
            p.EditCell(false);
            bool skipped = false;
            std::wstring err;
            const bool ok = SetNullCells(*p.tbl, p.editData, p.tblSel->arr, &skipped, &err);
            p.Repaint();
            if (!ok && !err.empty()) ShowError(err);
            if (skipped) ShowWarning(L"Not all selected cells support NULL values. They will be ignored.");
            break;
        }
        case gcPaste:
            p.PasteFromClipboard();
            break;
        case gcSaveChanges:
            p.SaveChanges();
            break;
        case gcSaveChangesAsScript:
            p.SaveChangesAsScript();
            break;
        default:
            break;
    }
}

void TypeChar(TTablePan& p, wchar_t ch) {
    if (!p.tbl || !p.editMode || p.IsEditing()) return;
    const TPoint cell = SelectedDataCell(p);
    if (cell.x <= 0 || cell.x > p.tbl->ColsCnt()) return;
    // A character the column refuses opens nothing: the cell stays as it was.
    if (!EditorCharAllowed(p.tbl->cols[size_t(cell.x - 1)].rawStorage, ch, DecimalSeparator())) {
        ::MessageBeep(MB_OK);
        return;
    }
    p.EditCell(true);
    if (p.IsEditing()) ::SendMessageW(p.inpEdit, WM_CHAR, WPARAM(ch), 1);
}

} // namespace

void InstallTablePanEdit() {
    TTablePanSections& s = TablePanSections();
    s.editCommand = [](TTablePan& p, int id) { EditCommand(p, id); };
    s.editCell = [](TTablePan& p, bool open) { p.EditCell(open); };
    s.cancelEdit = [](TTablePan& p) { p.CancelEdit(); };
    s.placeEditor = [](TTablePan& p) { p.PlaceEditor(); };
    s.isEditing = [](TTablePan& p) { return p.IsEditing(); };
    s.isModified = [](TTablePan& p, int x, int y) { return p.tbl && IsCellModified(*p.tbl, p.editData, x, y); };
    s.typeChar = [](TTablePan& p, wchar_t ch) { TypeChar(p, ch); };
    s.setCellChecked = [](TTablePan& p, int col, int row, const TVariant& v) { return p.SetCellChecked(col, row, v); };
    s.editRefused = [](TTablePan& p) {
        ShowWarning(EditRefusedText(p.tbl ? p.tbl->tblName : std::wstring(), p.memTbl));
    };
}

} // namespace qv
