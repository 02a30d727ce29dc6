/*
 * Keeps a live list of GDI handles by routing the program's imported creators and deleters through
 * wrappers. Each wrapper calls the real function through a stored pointer and then adds the handle
 * to, or removes it from, one map shared by the whole process. The constructor creates that map
 * before diverting the slots, and the destructor restores the slots before freeing it. Since the
 * map and the list of diversions are global, only one tally may live at a time.
 */
#include "GdiTally.h"

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/win/MyImageHlp.h"

namespace qv {

namespace {

// Guards both the pointer and the map behind it, as wrappers may run on any thread that makes or
// frees a handle.
std::mutex gLock;
std::map<void*, std::string>* gLive = nullptr; // while a tally lives

// A null handle means the creator failed, so nothing is recorded. A handle value seen again takes
// the name of its latest creator.
void Made(void* h, const char* by) {
    if (!h) return;
    std::lock_guard<std::mutex> g(gLock);
    if (gLive) (*gLive)[h] = by;
}

// Erasing an unknown handle does nothing, so objects made before the tally began can be deleted
// while it lives.
void Gone(void* h) {
    std::lock_guard<std::mutex> g(gLock);
    if (gLive) gLive->erase(h);
}

// One diverted import: its replacement and where the real function's address is kept.
struct TSlot {
    const char* dll;
    const char* name;
    void* replacement;
    void** real;
};

// Defines a pointer and a wrapper for one function: for CreatePen they are realCreatePen and
// tallyCreatePen, and the recorded name is "CreatePen". Params and Args carry their own
// parentheses, so their inner commas do not split the macro's arguments.
#define QV_CREATOR(Ret, Name, Params, Args)         \
    Ret(WINAPI* real##Name) Params = nullptr;       \
    Ret WINAPI tally##Name Params {                 \
        Ret made = real##Name Args;                 \
        Made(reinterpret_cast<void*>(made), #Name); \
        return made;                                \
    }

QV_CREATOR(HFONT, CreateFontIndirectW, (const LOGFONTW* lf), (lf))
QV_CREATOR(HFONT, CreateFontW,
           (int h, int w, int esc, int orient, int weight, DWORD italic, DWORD under, DWORD strike, DWORD charset,
            DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch, LPCWSTR face),
           (h, w, esc, orient, weight, italic, under, strike, charset, outPrec, clipPrec, quality, pitch, face))
QV_CREATOR(HPEN, CreatePen, (int style, int width, COLORREF c), (style, width, c))
QV_CREATOR(HBRUSH, CreateSolidBrush, (COLORREF c), (c))
QV_CREATOR(HBRUSH, CreateBrushIndirect, (const LOGBRUSH* b), (b))
QV_CREATOR(HBRUSH, CreatePatternBrush, (HBITMAP b), (b))
QV_CREATOR(HBITMAP, CreateCompatibleBitmap, (HDC dc, int w, int h), (dc, w, h))
QV_CREATOR(HBITMAP, CreateBitmap, (int w, int h, UINT planes, UINT bits, const void* data), (w, h, planes, bits, data))
QV_CREATOR(HBITMAP, CreateDIBSection,
           (HDC dc, const BITMAPINFO* bi, UINT usage, void** bits, HANDLE section, DWORD offset),
           (dc, bi, usage, bits, section, offset))
QV_CREATOR(HRGN, CreateRectRgn, (int l, int t, int r, int b), (l, t, r, b))
QV_CREATOR(HRGN, CreateRectRgnIndirect, (const RECT* r), (r))
QV_CREATOR(HDC, CreateCompatibleDC, (HDC dc), (dc))
QV_CREATOR(HDC, GetDC, (HWND w), (w))
QV_CREATOR(HDC, GetWindowDC, (HWND w), (w))
QV_CREATOR(HDC, GetDCEx, (HWND w, HRGN clip, DWORD flags), (w, clip, flags))

BOOL(WINAPI* realDeleteObject)(HGDIOBJ) = nullptr;
BOOL WINAPI tallyDeleteObject(HGDIOBJ h) {
    const BOOL ok = realDeleteObject(h);
    // A failed delete leaves the object in existence, so it must stay in the tally.
    if (ok) Gone(h);
    return ok;
}
BOOL(WINAPI* realDeleteDC)(HDC) = nullptr;
BOOL WINAPI tallyDeleteDC(HDC h) {
    const BOOL ok = realDeleteDC(h);
    if (ok) Gone(h);
    return ok;
}
int(WINAPI* realReleaseDC)(HWND, HDC) = nullptr;
int WINAPI tallyReleaseDC(HWND w, HDC h) {
    const int ok = realReleaseDC(w, h);
    if (ok) Gone(h);
    return ok;
}

// Builds the table entry from the same name as the wrapper, so a function needs its definition
// above before it can be listed.
#define QV_SLOT(dll, Name) \
    { dll, #Name, reinterpret_cast<void*>(&tally##Name), reinterpret_cast<void**>(&real##Name) }
const TSlot kSlots[] = {
    QV_SLOT("gdi32.dll", CreateFontIndirectW),
    QV_SLOT("gdi32.dll", CreateFontW),
    QV_SLOT("gdi32.dll", CreatePen),
    QV_SLOT("gdi32.dll", CreateSolidBrush),
    QV_SLOT("gdi32.dll", CreateBrushIndirect),
    QV_SLOT("gdi32.dll", CreatePatternBrush),
    QV_SLOT("gdi32.dll", CreateCompatibleBitmap),
    QV_SLOT("gdi32.dll", CreateBitmap),
    QV_SLOT("gdi32.dll", CreateDIBSection),
    QV_SLOT("gdi32.dll", CreateRectRgn),
    QV_SLOT("gdi32.dll", CreateRectRgnIndirect),
    QV_SLOT("gdi32.dll", CreateCompatibleDC),
    QV_SLOT("user32.dll", GetDC),
    QV_SLOT("user32.dll", GetWindowDC),
    QV_SLOT("user32.dll", GetDCEx),
    QV_SLOT("gdi32.dll", DeleteObject),
    QV_SLOT("gdi32.dll", DeleteDC),
    QV_SLOT("user32.dll", ReleaseDC),
};

// Owns the active diversions; clearing it ends them.
std::vector<std::unique_ptr<TImgIntercept>> gDiverted;

} // namespace

TGdiTally::TGdiTally() {
    {
        // The lock is held for this block only: std::mutex is not recursive, so a wrapper called
        // during the loop below would otherwise block on it.
        std::lock_guard<std::mutex> g(gLock);
        gLive = new std::map<void*, std::string>();
    }
    // The program imports only what its code calls: a creator it never calls needs no slot, but
    // the deleters must be diverted or nothing would ever leave the tally.
    bool deleters = true;
    for (const TSlot& s : kSlots) {
        auto icpt = std::make_unique<TImgIntercept>(nullptr, ::GetModuleHandleW(nullptr), s.replacement);
        if (!icpt->Init(s.dll, s.name)) {
            // A missing import is accepted for creators but not for the three functions that
            // remove handles.
            if (std::string(s.name).starts_with("Delete") || std::string(s.name) == "ReleaseDC") deleters = false;
            continue;
        }
        *s.real = icpt->Original();
        // The wrapper calls through the real pointer, so that pointer must be stored before the
        // slot is switched over.
        icpt->SetEnabled(true);
        if (!icpt->Enabled()) {
            // Here the import exists but could not be diverted, so even a creator makes the tally
            // incomplete.
            deleters = false;
            continue;
        }
        gDiverted.push_back(std::move(icpt));
    }
    // The three deleters alone give a count of 3, so more than 3 means at least one creator is
    // watched too.
    FInstalled = deleters && gDiverted.size() > 3;
}

TGdiTally::~TGdiTally() {
    gDiverted.clear(); // puts the slots back
    std::lock_guard<std::mutex> g(gLock);
    delete gLive;
    gLive = nullptr;
}

// Returns a copy taken under the lock, so the caller can walk it while further handles come and
// go.
std::map<void*, std::string> TGdiTally::Live() const {
    std::lock_guard<std::mutex> g(gLock);
    return gLive ? *gLive : std::map<void*, std::string>{};
}

} // namespace qv
