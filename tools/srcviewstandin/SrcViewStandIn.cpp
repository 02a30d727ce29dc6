/*
 * Imitates a source view COM object, and the text object it hands out, with two hand-built tables
 * of function pointers instead of C++ interfaces. A call through a table lands in a free function,
 * which casts the interface pointer back to its object and works on that object's fields. The text
 * is kept as a list of lines without their breaks; whole-text reads, writes and replacements go
 * through Text and SetText, which join and split it. Both objects share one reference count.
 */
#include "tools/srcviewstandin/SrcViewStandIn.h"

#include <algorithm>

#include "edit/win/EditCtrlInc.h"

namespace qv {

namespace {

using S = TSrcViewStandIn;
// Valid only while the table pointer is the object's first field, since a COM caller finds the
// table at the very address it holds.
S* Self(IUnknown* o) { return reinterpret_cast<S*>(o); }
S* Owner(IUnknown* t) { return reinterpret_cast<S::TTextObj*>(t)->owner; }

// Fills every place the tables don't name, so a call there gets an error code instead of jumping
// through a null pointer.
HRESULT STDMETHODCALLTYPE NotImpl(IUnknown*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE QI(IUnknown* o, REFIID iid, void** out) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISourceView4)) {
        *out = o;
        ++Self(o)->refs;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE AddRef(IUnknown* o) { return ULONG(++Self(o)->refs); }
// Only counts: reaching zero frees nothing, so the object's lifetime belongs to whoever created
// it.
ULONG STDMETHODCALLTYPE Release(IUnknown* o) { return ULONG(--Self(o)->refs); }

HRESULT STDMETHODCALLTYPE TextObject(IUnknown* o, IUnknown** t) {
    // The number logged is this method's own place in the table.
    Self(o)->placesCalled.push_back(21);
    *t = reinterpret_cast<IUnknown*>(&Self(o)->text);
    ++Self(o)->refs; // an out interface comes with its reference
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Height(IUnknown* o, long* h) {
    *h = Self(o)->lineHeight;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CaretCol(IUnknown* o, long* c) {
    *c = Self(o)->caretCol;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CaretLine(IUnknown* o, long* l) {
    *l = Self(o)->caretLine;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE HasSel(IUnknown* o, long* f) {
    *f = Self(o)->hasSel ? 1 : 0;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE MoveCaret(IUnknown* o, long c, long l) {
    S* s = Self(o);
    s->caretCol = c;
    s->caretLine = l;
    // Only the flag drops; the selection's ends keep their last values.
    s->hasSel = false;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Select(IUnknown* o, long sc, long sl, long ec, long el) {
    S* s = Self(o);
    s->selSC = sc, s->selSL = sl, s->selEC = ec, s->selEL = el;
    // Equal ends make an empty selection, which counts as none and just places the caret.
    s->hasSel = sc != ec || sl != el;
    s->caretCol = ec, s->caretLine = el;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE GetSel(IUnknown* o, long* sc, long* sl, long* ec, long* el) {
    S* s = Self(o);
    // Reported from the caret end first, as a selection made backwards is.
    *sc = s->selEC, *sl = s->selEL, *ec = s->selSC, *el = s->selSL;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE ScrollTo(IUnknown* o, long zero, long line, long line2) {
    // Takes only a zero first argument and the same line twice; any other call fails and leaves
    // the top line as it was.
    if (zero != 0 || line != line2) return E_INVALIDARG;
    Self(o)->topLine = line;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE PutAll(IUnknown* o, BSTR t) {
    Self(o)->SetText(std::wstring(t, ::SysStringLen(t)));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE GetAll(IUnknown* o, BSTR* t) {
    const std::wstring s = Self(o)->Text();
    *t = ::SysAllocStringLen(s.c_str(), UINT(s.size()));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE PointOf(IUnknown* o, long col, long line, long* x, long* y) {
    *x = 20 + 7 * col;
    *y = (line - Self(o)->topLine) * Self(o)->lineHeight;
    return S_OK;
}
// The inverse of PointOf: column 3 is drawn at x = 41, and x from 41 to 47 gives 3 again. Points
// outside are pulled to the nearest line and column, the column after the last character included.
// The line is settled first because its length bounds the column.
HRESULT STDMETHODCALLTYPE PlaceAt(IUnknown* o, long x, long y, long* col, long* line) {
    S* s = Self(o);
    *line = std::clamp(y / s->lineHeight + s->topLine, 0L, long(s->lines.size()) - 1);
    *col = std::clamp((x - 20) / 7, 0L, long(s->lines[size_t(*line)].size()));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TQI(IUnknown* t, REFIID, void** out) {
    *out = t;
    return S_OK;
}
ULONG STDMETHODCALLTYPE TAddRef(IUnknown* t) { return ULONG(++Owner(t)->refs); }
ULONG STDMETHODCALLTYPE TRelease(IUnknown* t) { return ULONG(--Owner(t)->refs); }
HRESULT STDMETHODCALLTYPE TCount(IUnknown* t, long* n) {
    *n = long(Owner(t)->lines.size());
    return S_OK;
}
HRESULT STDMETHODCALLTYPE TLine(IUnknown* t, long line, BSTR* out) {
    const auto& l = Owner(t)->lines;
    if (line < 0 || line >= long(l.size())) return E_INVALIDARG;
    *out = ::SysAllocStringLen(l[size_t(line)].c_str(), UINT(l[size_t(line)].size()));
    return S_OK;
}
// Unlike TLine, a line out of range is no error here but has length 0.
HRESULT STDMETHODCALLTYPE TLen(IUnknown* t, long line, long* n) {
    const auto& l = Owner(t)->lines;
    *n = line >= 0 && line < long(l.size()) ? long(l[size_t(line)].size()) : 0;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE TReplace(IUnknown* t, long sc, long sl, long ec, long el, BSTR text) {
    S* s = Owner(t);
    std::wstring all = s->Text();
    auto off = [&](long c, long l) {
        size_t p = 0;
        for (long i = 0; i < l; ++i) p += s->lines[size_t(i)].size() + 1;
        return p + size_t(c);
    };
    const size_t a = off(sc, sl), b = off(ec, el);
    all.replace(a, b - a, std::wstring(text, ::SysStringLen(text)));
    s->SetText(all);
    return S_OK;
}

// The array is static per N, so each table needs a size of its own: a second call with the same N
// would overwrite the first table. Places must be below N.
template <size_t N>
void** Table(std::initializer_list<std::pair<int, void*>> places) {
    static void* t[N];
    std::fill(std::begin(t), std::end(t), reinterpret_cast<void*>(&NotImpl));
    for (const auto& [i, f] : places) t[i] = f;
    return t;
}

} // namespace

TSrcViewStandIn::TSrcViewStandIn() {
    static void** view = Table<125>({{0, (void*)&QI},
                                     {1, (void*)&AddRef},
                                     {2, (void*)&Release},
                                     {21, (void*)&TextObject},
                                     {31, (void*)&Height},
                                     {32, (void*)&CaretCol},
                                     {33, (void*)&CaretLine},
                                     {48, (void*)&HasSel},
                                     {71, (void*)&MoveCaret},
                                     {75, (void*)&Select},
                                     {82, (void*)&GetSel},
                                     {89, (void*)&ScrollTo},
                                     {121, (void*)&PutAll},
                                     {122, (void*)&GetAll},
                                     {123, (void*)&PointOf},
                                     {124, (void*)&PlaceAt}});
    static void** txt = Table<37>({{0, (void*)&TQI},
                                   {1, (void*)&TAddRef},
                                   {2, (void*)&TRelease},
                                   {7, (void*)&TCount},
                                   {26, (void*)&TLine},
                                   {32, (void*)&TLen},
                                   {36, (void*)&TReplace}});
    vtbl = view;
    // The text object points back at this one, so a plain copy would have a text still working on
    // the original's lines.
    text = {txt, this};
}

// There is at least one line even for an empty text, which PlaceAt's clamping relies on. A closing
// break gives a last empty line, so "a\n" is two lines and Text returns it unchanged.
void TSrcViewStandIn::SetText(const std::wstring& t) {
    lines.assign(1, L"");
    for (wchar_t ch : t) {
        if (ch == L'\n')
            lines.emplace_back();
        else
            lines.back() += ch;
    }
}

std::wstring TSrcViewStandIn::Text() const {
    std::wstring r;
    for (size_t i = 0; i < lines.size(); ++i) r += (i ? L"\n" : L"") + lines[i];
    return r;
}

} // namespace qv
