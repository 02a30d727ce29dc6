// Opens the small result windows with sample contents and writes what they show:
//   qv_resultwin_render OUT_DIR  ->  textprv_readonly.png, textprv_nowrap.png, textprv_edit.png,
//                                    rowcounts.png
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "exec/results/win/RowCountForm.h"
#include "exec/results/win/TextPreviewForm.h"
#include "foundation/MyList.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/StdCtrls.h"

using namespace qv;

namespace {

// The sample has CRLF line ends, tab indents and one UPDATE line far longer than the rest, so the
// shots show how the memo treats tabs and long lines.
const wchar_t* const kCell =
    L"CREATE OR REPLACE FUNCTION billing.close_period(p_period date) RETURNS integer AS $$\r\n"
    L"DECLARE\r\n"
    L"\tn integer;\r\n"
    L"BEGIN\r\n"
    L"\tUPDATE billing.invoice SET status = 'closed', closed_at = now() WHERE period = p_period AND status = "
    L"'open' AND amount_due = 0 AND NOT EXISTS (SELECT 1 FROM billing.dispute d WHERE d.invoice_id = invoice.id);\r\n"
    L"\tGET DIAGNOSTICS n = ROW_COUNT;\r\n"
    L"\tRETURN n;\r\n"
    L"END $$ LANGUAGE plpgsql;";

// RDW_UPDATENOW paints the window and its children before the call returns, so the picture is not
// taken of a stale surface. The result is SaveWindowPng's; callers negate it to count failures.
bool Shot(const std::wstring& path, HWND w) {
    PumpQueued(10);
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(200);
    return SaveWindowPng(path, w);
}

} // namespace

// Returns 2 without an output folder, 3 when the first preview does not open, otherwise the sum of
// the shot failures: one failed shot does not stop the later ones.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 2) return 2;
    const std::wstring out = std::wstring(argv[1]) + L"\\";
    int failed = 0;

    std::wstring text = kCell;
    ShowTextPreview(L"definition", text, false);
    TfmTextPrv* f = OpenTextPreview();
    if (!f) return 3;
    ::SendMessageW(f->Memo, EM_SETSEL, 0, 0);
    failed += !Shot(out + L"textprv_readonly.png", f->Handle());
    f->chbLW->Click();
    failed += !Shot(out + L"textprv_nowrap.png", f->Handle());
    FreeTextPreview();

    std::wstring input;
    // The editable preview is opened by the last callback, inside ModalShot; the others find its
    // window (null while no preview is open), insert two tab-separated rows and press its close
    // button.
    failed += ModalShot(
        out + L"textprv_edit.png", [] { return OpenTextPreview() ? OpenTextPreview()->Handle() : nullptr; },
        [](HWND) {
            TfmTextPrv* e = OpenTextPreview();
            ::SendMessageW(e->Memo, EM_REPLACESEL, 0, LPARAM(L"1\tAnn\t2024-05-01\r\n2\tBob\t2024-05-02\r\n"));
        },
        [](HWND) { OpenTextPreview()->btnClose->Click(); },
        [&] { ShowTextPreview(L"Standard Input (COPY staff FROM STDIN)", input, true); });

    TMyStringList tables;
    const std::pair<const wchar_t*, std::intptr_t> rows[] = {
        {L"public.customer", 1520}, {L"public.invoice", 48211}, {L"public.invoice_line", 310455},
        {L"public.audit_log", -1},  {L"public.product", 312},   {L"public.country", 0}};
    // The count travels in the item's data field. The rows include a zero and a -1 beside large
    // counts; the header total is ready text, not computed from them.
    for (const auto& [name, count] : rows) tables.AddStr(L"", name)->data = count;
    ShowRowCounts(nullptr, L"schema qvdemo.public", L"Total rows: 360,500 in 6 tables", tables);
    if (TfmCountRows* rc = OpenRowCounts())
        failed += !Shot(out + L"rowcounts.png", rc->Handle());
    else
        ++failed;
    return failed;
}
