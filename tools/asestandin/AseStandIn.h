// Stand-in for the Actipro add-in's IAseEditor object: answers for the windows it drives from
// its own text (lines joined by LF, positions are character offsets); a method can be made to
// fail, as a .NET add-in reports an exception.
#pragma once
#include <windows.h>

#include <set>
#include <string>

#include "edit/win/AseCtrl.h"

namespace qv {

class TAseStandIn : public IAseEditor {
public:
    std::wstring text;
    int selStart = 0, selEnd = 0, topLine = 0, lineHeight = 15;
    std::set<HWND> editors;
    int failMethod = 0; // 1..15: that method fails
    long refs = 1;

    // IUnknown / IDispatch
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); } // owned by the test
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // IAseEditor
    HRESULT STDMETHODCALLTYPE IsEditor(HWND wnd, BYTE* flag) override;
    HRESULT STDMETHODCALLTYPE GetSelection(HWND wnd, TEditPos* pos, int* unused) override;
    HRESULT STDMETHODCALLTYPE SetSelection(HWND wnd, int startPos, int endPos) override;
    HRESULT STDMETHODCALLTYPE LineCount(HWND wnd, int* count) override;
    HRESULT STDMETHODCALLTYPE LineHeight(HWND wnd, int* pixels) override;
    HRESULT STDMETHODCALLTYPE LineLength(HWND wnd, int line, int* chars) override;
    HRESULT STDMETHODCALLTYPE LineStart(HWND wnd, int line, int* pos) override;
    HRESULT STDMETHODCALLTYPE LineOfPos(HWND wnd, int pos, int* line) override;
    HRESULT STDMETHODCALLTYPE LineText(HWND wnd, int line, wchar_t* buf, int chars) override;
    HRESULT STDMETHODCALLTYPE TextLength(HWND wnd, int* chars) override;
    HRESULT STDMETHODCALLTYPE WholeText(HWND wnd, wchar_t* buf, int chars) override;
    HRESULT STDMETHODCALLTYPE PutText(HWND wnd, BSTR text) override;
    HRESULT STDMETHODCALLTYPE Coord(HWND wnd, int pos, POINT* pt) override;
    HRESULT STDMETHODCALLTYPE PlaceAt(HWND wnd, int x, int y, POINT* place) override;
    HRESULT STDMETHODCALLTYPE Scroll(HWND wnd, int line) override;

private:
    bool Serves(HWND wnd, int method) const { return editors.count(wnd) && failMethod != method; }
    int LineCountOf() const;
    int StartOf(int line) const;
    int LenOf(int line) const;
    int LineOf(int pos) const;
};

} // namespace qv
