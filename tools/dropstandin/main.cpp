// dropstandin target X Y W H OUTFILE
//   A top-most window at X,Y (W x H) that takes one drop of anything offering files or text as a
//   copy and writes OUTFILE (UTF-8): a line "formats:" with the offered formats' names, a line
//   "file: " per dropped name, then "text:" and the UTF-16 text; then it ends (0). OUTFILE.ready
//   is written once the window takes drops. Without a drop it ends after 60 s (2).
// dropstandin source X Y W H FILE...
//   A top-most window that drags the files (CF_HDROP) when the left button goes down on it; it
//   ends when the drag ends: 0 for a copy taken, 1 for none. OUTFILE-less; after 60 s (2).
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "foundation/TextCodec.h"
#include "ui/vcl/win/OleDragDrop.h"

using namespace qv;

namespace {

std::vector<std::wstring> gFiles;
int gResult = 2;

bool WriteFileText(const std::wstring& path, const std::string& text) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return true;
}

std::wstring FormatName(CLIPFORMAT c) {
    switch (c) {
        case CF_HDROP:
            return L"HDROP";
        case CF_UNICODETEXT:
            return L"UNICODETEXT";
        case CF_TEXT:
            return L"TEXT";
        default: {
            wchar_t name[128] = {};
            return ::GetClipboardFormatNameW(c, name, 128) > 0 ? name : L"#" + std::to_wstring(c);
        }
    }
}

std::string Describe(IDataObject* data) {
    std::wstring r = L"formats:";
    IEnumFORMATETC* en = nullptr;
    if (SUCCEEDED(data->EnumFormatEtc(DATADIR_GET, &en)) && en) {
        FORMATETC f{};
        ULONG got = 0;
        while (en->Next(1, &f, &got) == S_OK && got == 1) {
            if (f.ptd) ::CoTaskMemFree(f.ptd);
            r += L" " + FormatName(f.cfFormat);
        }
        en->Release();
    }
    r += L"\n";
    std::vector<std::wstring> files;
    if (DroppedFiles(data, files))
        for (const std::wstring& f : files) r += L"file: " + f + L"\n";
    FORMATETC f{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    if (data->GetData(&f, &m) == S_OK) {
        if (const void* p = ::GlobalLock(m.hGlobal)) {
            r += L"text:\n" + std::wstring(static_cast<const wchar_t*>(p));
            ::GlobalUnlock(m.hGlobal);
        }
        ::ReleaseStgMedium(&m);
    }
    return EncodeUtf8(r);
}

LRESULT CALLBACK SourceProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) {
        TOleDataObject* data = NewBlockDataObject(CF_HDROP, MakeFileDropBlock(gFiles));
        const DWORD effect = RunOleDrag(data, DROPEFFECT_COPY);
        data->Release();
        gResult = effect == DROPEFFECT_COPY ? 0 : 1;
        ::PostQuitMessage(gResult);
        return 0;
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

} // namespace

// Nothing came within the minute: the run ends with code 2.
static void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(2); }

int wmain(int argc, wchar_t** argv) {
    if (argc < 7) {
        std::fwprintf(stderr, L"usage: dropstandin target|source X Y W H OUTFILE|FILE...\n");
        return 3;
    }
    const std::wstring mode = argv[1];
    const int x = _wtoi(argv[2]), y = _wtoi(argv[3]), cx = _wtoi(argv[4]), cy = _wtoi(argv[5]);
    if (!EnsureOle()) return 4;
    WNDCLASSW wc{};
    wc.lpfnWndProc = mode == L"source" ? SourceProc : ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = ::CreateSolidBrush(mode == L"source" ? RGB(200, 230, 200) : RGB(230, 200, 200));
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"QvDropStandin";
    ::RegisterClassW(&wc);
    HWND w = ::CreateWindowExW(WS_EX_TOPMOST, L"QvDropStandin", L"dropstandin", WS_POPUP | WS_VISIBLE | WS_BORDER, x, y,
                               cx, cy, nullptr, nullptr, wc.hInstance, nullptr);
    if (!w) return 5;
    TOleDropTarget* target = nullptr;
    std::wstring out;
    if (mode == L"target") {
        out = argv[6];
        target = new TOleDropTarget;
        target->OnDragOver = [](IDataObject* data, DWORD, POINT, DWORD allowed) -> DWORD {
            return DataOffers(data, CF_HDROP) || DataOffers(data, CF_UNICODETEXT) ? (allowed & DROPEFFECT_COPY)
                                                                                  : DROPEFFECT_NONE;
        };
        target->OnDrop = [&out](IDataObject* data, DWORD, POINT, DWORD) {
            gResult = WriteFileText(out, Describe(data)) ? 0 : 6;
            ::PostQuitMessage(gResult);
        };
        if (!target->Register(w)) return 7;
        WriteFileText(out + L".ready", "ready");
    } else {
        for (int i = 6; i < argc; ++i) gFiles.push_back(argv[i]);
    }
    ::SetTimer(w, 1, 60000, &GiveUp);
    MSG m;
    while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    FreeDropTarget(target);
    ::DestroyWindow(w);
    return gResult;
}
