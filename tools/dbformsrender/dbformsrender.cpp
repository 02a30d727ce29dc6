// Renders the database forms to PNG files (window and frame as the screen shows them): the
// connection dialog for several kinds and clients, with its options and its raw view, the
// kind selector, and the "New Connection" chooser.
//   qv_dbformsrender OUTDIR
#include <windows.h>
#include <objidl.h>
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>

#include <memory>
#include <string>

#include "db/DbUnit.h"
#include "ui/dbforms/win/ConnectForm.h"
#include "ui/dbforms/win/SelectDbTypeForm.h"

namespace {

void Pump() {
    MSG msg;
    for (int i = 0; i < 5; ++i) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(20);
    }
}

bool PngEncoder(CLSID& clsid) {
    UINT n = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&n, &size);
    std::unique_ptr<BYTE[]> buf(new BYTE[size]);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.get());
    Gdiplus::GetImageEncoders(n, size, codecs);
    for (UINT i = 0; i < n; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png") {
            clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

bool Capture(HWND wnd, const std::wstring& file) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    HDC wdc = ::GetWindowDC(wnd);
    ::BitBlt(dc, 0, 0, w, h, wdc, 0, 0, SRCCOPY);
    ::ReleaseDC(wnd, wdc);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    bool ok = false;
    {
        Gdiplus::Bitmap image(bmp, nullptr);
        CLSID png;
        ok = PngEncoder(png) && image.Save(file.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    ::DeleteObject(bmp);
    return ok;
}

struct TShot {
    const wchar_t* file;
    TDbType dbType;
    TDcType dcType;
    int showType;
    bool options, raw;
};

bool RenderConnect(const TShot& s, const std::wstring& dir) {
    TConnRecord r;
    r.dbType = s.dbType;
    r.dcType = s.dcType;
    r.userPswd = L"secret";
    if (s.dbType == dbSqlServer) {
        r.srvName = L"sqlprod01";
        r.dbName = L"Sales";
        r.userName = L"report";
        r.custVals = L"App=Quorvane;WSID=desk7";
    }
    TConnectPref* conn = NewConnectPref(r);
    std::unique_ptr<TDBManager> dbm;
    auto* form = new TfmConnect(nullptr);
    form->Setup(&dbm, &conn, nullptr, false);
    form->Prepare(s.showType);
    form->Show();
    // After the show: it restores the options' state from the forms file.
    form->SetOptionsVisible(s.options);
    if (s.raw) form->SetRawVisible(true);
    Pump();
    const bool ok = Capture(form->Handle(), dir + L"\\" + s.file);
    delete form;
    FreeConnectPref(conn);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring dir = argv[1];
    Gdiplus::GdiplusStartupInput in;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &in, nullptr);
    int failures = 0;
    const TShot shots[] = {
        {L"connect_pg.png", dbPostgre, dcPgLib, 0, false, false},
        {L"connect_mssql_options.png", dbSqlServer, dcOdbc, 0, true, false},
        {L"connect_mssql_raw.png", dbSqlServer, dcOdbc, 0, true, true},
        {L"connect_mysql_options.png", dbMySql, dcMySql, 0, true, false},
        {L"connect_sqlite.png", dbSqlite, dcOdbc, 0, false, false},
        {L"connect_oracle_selector.png", dbOracle, dcOci, -1, false, false},
    };
    for (const TShot& s : shots) failures += !RenderConnect(s, dir);
    // The chooser is modal: capture it from a timer while it shows, then close it.
    static std::wstring chooserFile;
    chooserFile = dir + L"\\selectdbtype.png";
    static int chooserFailed = 1;
    ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        if (TfmSelectDBType* f = OpenSelectDbTypeDialog()) {
            chooserFailed = !Capture(f->Handle(), chooserFile);
            f->SetModalResult(mrCancel);
        }
    });
    TDbType t = dbSqlServer;
    std::wstring name = L"Sales reporting";
    SelectDbType(t, name);
    failures += chooserFailed;
    Gdiplus::GdiplusShutdown(token);
    return failures;
}
