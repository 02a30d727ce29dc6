#include "exec/results/win/TablePanCopy.h"

#include <shlobj.h>

#include "db/ExportFormat.h"
#include "db/ExportWriter.h"
#include "db/win/TableClipboard.h"
#include "exec/results/GridTarget.h"
#include "exec/results/SheetSave.h"
#include "exec/results/TableSearch.h"
#include "exec/results/TableSel.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanNodes.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/win/MyShellApi.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/PanHint.h"
#include "ui/win/PanWnd.h"

namespace qv {

bool PutTableValuesOnClipboard(const std::wstring& text, std::uint8_t marker) {
    const UINT f = TableValuesClipboardFormat();
    return f != 0 && CopyTextToClipboard(text, f, &marker, 1);
}

int TableValuesMarkerOnClipboard() {
    const UINT f = TableValuesClipboardFormat();
    if (!f || !::IsClipboardFormatAvailable(f) || !::OpenClipboard(nullptr)) return -1;
    int marker = -1;
    if (HANDLE h = ::GetClipboardData(f)) {
        if (::GlobalSize(h) >= 1)
            if (const auto* p = static_cast<const std::uint8_t*>(::GlobalLock(h))) {
                marker = *p;
                ::GlobalUnlock(h);
            }
    }
    ::CloseClipboard();
    return marker;
}

namespace {

TSaveFileChooser& Chooser() {
    static TSaveFileChooser c;
    return c;
}

std::wstring ChooseSaveFile(const std::wstring& filter, const std::wstring& defExt, const std::wstring& proposal) {
    if (Chooser()) return Chooser()(filter, defExt, proposal);
    TSaveDialog d(nullptr);
    d.FFilter = filter;
    d.FDefaultExt = defExt;
    d.FFileName = proposal;
    d.FOptions = TOpenOptions{ofHideReadOnly, ofEnableSizing, ofOverwritePrompt};
    return d.Execute() ? d.FFileName : std::wstring();
}

// The process-wide search object as the grid sees it.
class TTableSearcher final : public IGridSearcher {
public:
    const std::wstring& Text() override { return TableSearch().text; }
    bool SearchBack() override { return TableSearch().searchBack; }
    bool SelRange() override { return TableSearch().selRange; }
    bool EntireTbl() override { return TableSearch().entireTbl; }
    void SetScope(bool range) override { TableSearch().selRange = TableSearch().entireTbl = range; }
    const void* LastTbl() override { return TableSearch().lastTbl; }
    void SetLastTbl(const void* pane) override { TableSearch().lastTbl = pane; }
    int ShowDlg() override { return TableSearch().ShowDlg(); }
    bool Search(const std::wstring& cellText, int& sPos, int& sLen) override {
        return TableSearch().Search(cellText, sPos, sLen);
    }
};

// The grid's regular expressions in the engine of the memo search (PCRE2, no recursion per
// character, so a long cell cannot exhaust the stack).
bool Pcre2Find(const std::wstring& pattern, bool caseSense, const std::wstring& text, std::size_t& pos,
               std::size_t& len) {
    TSearchOptions o;
    o.text = pattern;
    o.matchCase = caseSense;
    o.regex = true;
    TSearchMatch m;
    try {
        if (!FindText(text, 0, o, m)) return false;
    } catch (const ESearchPattern& e) {
        throw ETableSearchPattern(std::string("The regular expression is not valid: ") + e.what());
    }
    pos = m.pos;
    len = m.len;
    return true;
}

struct TWaitCursorScope {
    TWaitCursorScope() { SetWaitCursor(true); }
    ~TWaitCursorScope() { SetWaitCursor(false); }
    TWaitCursorScope(const TWaitCursorScope&) = delete;
    TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;
};

} // namespace

void SetSaveFileChooser(TSaveFileChooser chooser) { Chooser() = std::move(chooser); }

std::unique_ptr<TExportFormat> TTablePan::GetExportFormat() {
    const TDbType db = tbl ? tbl->dbType : trm ? TDbType(trm->DbType()) : dbOracle;
    auto f = std::make_unique<TExportFormat>(ExportFormatFromText(trm ? trm->ExportFmt() : std::wstring(), db));
    if (f->defDir.empty()) f->defDir = GetSpecialFolder(nullptr, CSIDL_PERSONAL);
    return f;
}

void TTablePan::CopyToClipboard() {
    if (!tbl) return;
    const std::unique_ptr<TExportFormat> fmt = GetExportFormat();
    // The clipboard takes UTF-16 text: a memory writer in the settings' 8-bit code page would
    // lose every character that page lacks, so the copy is always written as UTF-16.
    PExportWriter w = MakeExportWriter(L"", 1200);
    const std::uint8_t marker = tblSel->CopyText(*w, *tbl, fmt.get());
    if (!PutTableValuesOnClipboard(w->GetText(), marker)) ShowError(L"The clipboard could not take the copied cells.");
}

std::wstring TTablePan::SaveToFile(int openExcel, const std::wstring& filePref) {
    if (!tbl) return {};
    const std::wstring proposal = singleTbl && !Caption().empty() ? Caption() : filePref;
    std::wstring fileName;
    if (openExcel == 2)
        fileName = ChooseSaveFile(L"Excel Workbook (*.xls)|*.xls;*.xlsx", L"xls", proposal);
    else if (openExcel == 0)
        fileName = ChooseSaveFile(
            L"Comma Separated (*.csv)|*.csv|Tab Delimited (*.txt)|*.txt|Column Formatted "
            L"(*.tbl)|*.tbl|Excel Workbook (*.xls)|*.xls;*.xlsx|XML Files(*.xml)|*.xml|JSON "
            L"Files(*.json)|*.json|All Files (*.*)|*.*",
            L"csv", proposal);
    // Open in Excel needs no file: the workbook is shown, never saved.
    if (fileName.empty() && openExcel != 1) return {};
    if (openExcel != 0 || SaveFileKindOf(fileName) == sfkWorkbook) {
        TWaitCursorScope wait;
        try {
            TSheetApp app;
            const TWorkbookTitles titles{repTitle, repHeader1, repHeader2, repFooter};
            return SaveTableToWorkbook(app, *tbl, fileName, TWorkbookAction(openExcel),
                                       WorkbookSheetName(Caption(), singleTbl), titles);
        } catch (const EAutoError& e) {
            ShowError(WorkbookErrorText(e));
        } catch (const std::exception& e) {
            ShowError(L"Export to Excel workbook failed.\r\nError: " + ExceptionText(e));
        }
        return {};
    }
    const std::unique_ptr<TExportFormat> fmt = GetExportFormat();
    try {
        TWaitCursorScope wait;
        SaveTableToFile(*tbl, fileName, *fmt);
    } catch (const std::exception& e) {
        ShowError(L"The data could not be saved to \"" + fileName + L"\".\r\nError: " + ExceptionText(e));
        return {};
    }
    return fileName;
}

std::wstring TTablePan::SelectionStats() { return tbl ? tblSel->SelectionStats(*tbl) : std::wstring(); }

void TTablePan::UpdateStatsHint() {
    const std::wstring text = tbl && MouseInSel() ? SelectionStats() : std::wstring();
    if (text.empty()) {
        HideHint();
        return;
    }
    TPanHint& h = TPanHint::Shared();
    POINT p{};
    ::GetCursorPos(&p);
    // The figures are right-aligned with blanks: the hint shows them in its fixed font, and
    // the pane (its data window) keeps it up while the mouse stays in the range.
    h.owner = PanWindow(this);
    h.data = h.owner;
    const TRect r = h.CalcHintRect(200, text, h.data);
    if (h.IsShown())
        h.ActivateHint({p.x + 5, p.y + 5, p.x + 5 + r.right, p.y + 5 + r.bottom}, text);
    else
        h.ActivateHint({p.x, p.y + 20, p.x + r.right, p.y + 20 + r.bottom}, text);
}

void InstallTablePanCopy() {
    SetTableRegexFind(Pcre2Find);
    TTablePanSections& s = TablePanSections();
    s.copyToClipboard = [](TTablePan& p) { p.CopyToClipboard(); };
    s.saveData = [](TTablePan& p, const std::wstring& fileName, int fmt) {
        if (!p.tbl) return false;
        return SaveTableData(*p.tbl, fileName, fmt, *p.GetExportFormat());
    };
    s.saveToFile = [](TTablePan& p, int openExcel, const std::wstring& filePref) {
        return p.SaveToFile(openExcel, filePref);
    };
    s.selectionStats = [](TTablePan& p) { return p.SelectionStats(); };
    s.updateStatsHint = [](TTablePan& p) { p.UpdateStatsHint(); };
    s.searcher = []() -> IGridSearcher& {
        static TTableSearcher searcher;
        return searcher;
    };
}

} // namespace qv
