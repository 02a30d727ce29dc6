/*
 * Answers the calls an editor client makes on a text view from plain fields that can be set and
 * read directly. TQvViewStandIn hands out its TVsViewStandIn, which in turn hands out its
 * TVsBufferStandIn; each is a member of the one before, so a pointer from GetView or GetBuffer is
 * valid only while the outer object lives. The buffer keeps the text as a vector of lines without
 * their line feeds, and the view reads that vector directly for GetTextStream. Methods of the view
 * log a number in calls, while the outer object keeps the marks it was sent.
 */
#include "tools/vsviewstandin/VsViewStandIn.h"

#include <algorithm>

namespace qv {

namespace {
// Answers for IUnknown and the one interface named by own. On success the caller gets a counted
// reference; otherwise *out is nulled before E_NOINTERFACE, as COM requires.
template <class T>
HRESULT Answer(T* self, REFIID iid, REFIID own, void** out) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own)) {
        *out = self;
        self->AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
// No IID is agreed for the buffer: it is only ever handed out by the view.
const IID kBufferIid = {0x9B7E2C31, 0x5A44, 0x4F0B, {0x8E, 0x61, 0x2D, 0x3C, 0x7A, 0x90, 0xB0, 0x11}};
} // namespace

// ---- buffer

HRESULT TVsBufferStandIn::QueryInterface(REFIID iid, void** out) { return Answer(this, iid, kBufferIid, out); }

HRESULT TVsBufferStandIn::GetLengthOfLine(long iLine, long* piLength) {
    if (iLine < 0 || size_t(iLine) >= lines.size()) return E_INVALIDARG;
    *piLength = long(lines[size_t(iLine)].size());
    return S_OK;
}

HRESULT TVsBufferStandIn::GetLineCount(long* n) {
    *n = long(lines.size());
    return S_OK;
}

// Copies within one line only, so sl must equal el. On entry *cch is the room in buf, on return
// the number of characters copied; no terminating null is written. With the line "hello", sc 1, ec
// 99 and *cch 3, ec becomes 5, n is min(3, 4) = 3, and buf gets "ell".
HRESULT TVsBufferStandIn::CopyLineText(long sl, long sc, long el, long ec, wchar_t* buf, long* cch) {
    if (sl != el || sl < 0 || size_t(sl) >= lines.size()) return E_INVALIDARG;
    const std::wstring& l = lines[size_t(sl)];
    ec = std::min<long>(ec, long(l.size()));
    const long n = std::min<long>(*cch, ec - sc);
    // A start column beyond the clamped end makes n negative, which must be refused before copy_n.
    if (n < 0) return E_INVALIDARG;
    std::copy_n(l.data() + sc, n, buf);
    *cch = n;
    return S_OK;
}

// Replaces the span from (sl, sc) to (el, ec) and reports where the new text ended up. With lines
// "abc" and "def", replacing (0,1)-(1,2) by "X\nYZ" keeps head "a" and tail "f", leaves "aX" and
// "YZf", and sets changed to {0, 1, 1, 2}.
HRESULT TVsBufferStandIn::ReplaceLines(long sl, long sc, long el, long ec, const wchar_t* text, long len,
                                       TVsTextSpan* changed) {
    if (sl < 0 || el < sl || size_t(el) >= lines.size()) return E_INVALIDARG;
    std::wstring head = lines[size_t(sl)].substr(0, size_t(sc));
    // substr throws when its start lies past the end, so ec is clamped to the line's length.
    std::wstring tail = lines[size_t(el)].substr(std::min(size_t(ec), lines[size_t(el)].size()));
    std::wstring ins(text, size_t(len));
    std::vector<std::wstring> repl;
    size_t at = 0;
    for (;;) {
        const size_t lf = ins.find(L'\n', at);
        repl.push_back(ins.substr(at, lf == std::wstring::npos ? std::wstring::npos : lf - at));
        if (lf == std::wstring::npos) break;
        at = lf + 1;
    }
    // Must be computed before head and tail are glued on, since the tail is not part of the
    // inserted text. The head counts only when the insertion stays on one line: head "a" plus "X"
    // ends at column 2.
    const long endCol = long((repl.size() == 1 ? head.size() : 0) + repl.back().size());
    repl.front() = head + repl.front();
    repl.back() += tail;
    lines.erase(lines.begin() + sl, lines.begin() + el + 1);
    lines.insert(lines.begin() + sl, repl.begin(), repl.end());
    *changed = {sl, sc, sl + long(repl.size()) - 1, endCol};
    return S_OK;
}

// Yields one line more than there are line feeds: "a\nb\n" gives "a", "b" and "", and an empty
// text gives one empty line. A carriage return stays in its line.
void TVsBufferStandIn::SetText(const std::wstring& text) {
    lines.clear();
    size_t at = 0;
    for (;;) {
        const size_t lf = text.find(L'\n', at);
        lines.push_back(text.substr(at, lf == std::wstring::npos ? std::wstring::npos : lf - at));
        if (lf == std::wstring::npos) break;
        at = lf + 1;
    }
}

std::wstring TVsBufferStandIn::Text() const {
    std::wstring s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? L"\n" : L"") + lines[i];
    return s;
}

// ---- view

HRESULT TVsViewStandIn::QueryInterface(REFIID iid, void** out) { return Answer(this, iid, IID_IVsTextView, out); }

HRESULT TVsViewStandIn::GetSelection(long* al, long* ac, long* el, long* ec) {
    calls.push_back(8);
    *al = anchorLine, *ac = anchorCol, *el = endLine, *ec = endCol;
    return S_OK;
}

HRESULT TVsViewStandIn::SetSelection(long al, long ac, long el, long ec) {
    calls.push_back(9);
    anchorLine = al, anchorCol = ac, endLine = el, endCol = ec;
    return S_OK;
}

// Joins the lines with CR LF although the buffer itself holds no line ends. Over "abc" and "def",
// (0,1)-(1,2) gives "bc\r\nde". The caller owns the BSTR and frees it.
HRESULT TVsViewStandIn::GetTextStream(long tl, long tc, long bl, long bc, BSTR* out) {
    calls.push_back(16);
    std::wstring s;
    for (long l = tl; l <= bl && size_t(l) < buffer.lines.size(); ++l) {
        const std::wstring& t = buffer.lines[size_t(l)];
        const size_t from = l == tl ? size_t(tc) : 0, to = l == bl ? std::min(size_t(bc), t.size()) : t.size();
        s += t.substr(from, to - from);
        if (l != bl) s += L"\r\n";
    }
    *out = ::SysAllocStringLen(s.data(), UINT(s.size()));
    return S_OK;
}

HRESULT TVsViewStandIn::GetBuffer(IVsTextLines** out) {
    calls.push_back(17);
    buffer.AddRef();
    *out = &buffer;
    return S_OK;
}

HRESULT TVsViewStandIn::GetPointOfLineColumn(long line, long col, POINT* pt) {
    pt->x = left + col * 8;
    pt->y = (line - topLine) * lineHeight;
    return S_OK;
}

HRESULT TVsViewStandIn::GetLineHeight(long* h) {
    calls.push_back(36);
    *h = lineHeight;
    return S_OK;
}

HRESULT TVsViewStandIn::SetTopLine(long line) {
    calls.push_back(39);
    topLine = line;
    return S_OK;
}

// ---- the add-in's view object

HRESULT TQvViewStandIn::QueryInterface(REFIID iid, void** out) {
    // IQvTextView derives from IDispatch, so both are served by the same object; Answer covers the
    // remaining two interfaces.
    if (IsEqualIID(iid, IID_IDispatch)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return Answer(this, iid, IID_IQvTextView, out);
}

HRESULT TQvViewStandIn::GetTypeInfoCount(UINT* n) {
    *n = 0;
    return S_OK;
}

HRESULT TQvViewStandIn::SetMarks(const int32_t* marks, int32_t count, BYTE* accepted) {
    if (fail) return E_FAIL;
    // The batch is recorded even when accept is false, but not when fail is set.
    received.emplace_back(marks ? std::vector<int32_t>(marks, marks + count) : std::vector<int32_t>{});
    // A null pointer leaves a single negative entry carrying the count: count 0 gives -1000, count
    // 3 gives -1003. An empty list leaves an empty batch.
    if (!marks) received.back().push_back(-count - 1000); // nil is told apart from an empty list
    *accepted = accept ? 1 : 0;
    return S_OK;
}

HRESULT TQvViewStandIn::GetView(IUnknown** out) {
    if (fail) return E_FAIL;
    view.AddRef();
    *out = &view;
    return S_OK;
}

HRESULT TQvViewStandIn::GetEditorWindow(HWND* wnd) {
    if (fail) return E_FAIL;
    *wnd = editor;
    return S_OK;
}

HRESULT TQvViewStandIn::GetClientRect(long* l, long* t, long* r, long* b) {
    if (fail) return E_FAIL;
    *l = client.left, *t = client.top, *r = client.right, *b = client.bottom;
    return S_OK;
}

HRESULT TQvViewStandIn::GetZoom(long* percent) {
    if (fail) return E_FAIL;
    *percent = zoom;
    return S_OK;
}

HRESULT TQvViewStandIn::GetConnectionString(BSTR* text) {
    if (fail) return E_FAIL;
    *text = ::SysAllocStringLen(connStr.data(), UINT(connStr.size()));
    return S_OK;
}

HRESULT TQvViewStandIn::GetTopRightOffset(long* px) {
    if (fail) return E_FAIL;
    *px = topRight;
    return S_OK;
}

} // namespace qv
