// Stand-in for a Visual Studio text view and its buffer, and for the view object of the
// product's add-in around it. Lines are kept as they are; a column is 8 pixels wide, a line
// lineHeight pixels high, the text starts at (left, 0) for the top line.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "edit/win/VsTextEC.h"

namespace qv {

// Text buffer whose lifetime is that of the view holding it as a member, not that of its reference
// count.
class TVsBufferStandIn : public IVsTextLines {
public:
    std::vector<std::wstring> lines{L""};
    long refs = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    // Only counts down and never deletes, because the object is a member or is owned elsewhere.
    // The balance of AddRef and Release can therefore still be read from refs after the last
    // Release.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE GetLengthOfLine(long iLine, long* piLength) override;
    HRESULT STDMETHODCALLTYPE GetLineCount(long* piLineCount) override;
    HRESULT STDMETHODCALLTYPE CopyLineText(long iStartLine, long iStartIndex, long iEndLine, long iEndIndex,
                                           wchar_t* pszBuf, long* pcchBuf) override;
    HRESULT STDMETHODCALLTYPE ReplaceLines(long iStartLine, long iStartIndex, long iEndLine, long iEndIndex,
                                           const wchar_t* pszText, long iNewLen, TVsTextSpan* pChangedSpan) override;
    void SetText(const std::wstring& text); // lines split at LF
    std::wstring Text() const;              // lines joined by LF
};

// View over its own buffer. Selection, top line and metrics are plain fields, which can be set
// before a call and inspected after it.
class TVsViewStandIn : public IVsTextView {
public:
    TVsBufferStandIn buffer;
    long refs = 1;
    // Stored exactly as given to SetSelection: not ordered, so the anchor may lie after the end,
    // and not checked against the buffer.
    long anchorLine = 0, anchorCol = 0, endLine = 0, endCol = 0;
    // Inputs of GetPointOfLineColumn; SetTopLine changes topLine without clamping it to the line
    // count.
    long lineHeight = 16, topLine = 0, left = 4;
    std::vector<int> calls; // the places called, in order

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE GetSelection(long* piAnchorLine, long* piAnchorCol, long* piEndLine,
                                           long* piEndCol) override;
    HRESULT STDMETHODCALLTYPE SetSelection(long iAnchorLine, long iAnchorCol, long iEndLine, long iEndCol) override;
    HRESULT STDMETHODCALLTYPE GetTextStream(long iTopLine, long iTopCol, long iBottomLine, long iBottomCol,
                                            BSTR* pbstrText) override;
    HRESULT STDMETHODCALLTYPE GetBuffer(IVsTextLines** ppBuffer) override;
    HRESULT STDMETHODCALLTYPE GetPointOfLineColumn(long iLine, long iCol, POINT* ppt) override;
    HRESULT STDMETHODCALLTYPE GetLineHeight(long* piLineHeight) override;
    HRESULT STDMETHODCALLTYPE SetTopLine(long iBaseLine) override;
};

// Outer object that a client starts from: GetView leads to the text view, and the other getters
// return the fields below.
class TQvViewStandIn : public IQvTextView {
public:
    TVsViewStandIn view;
    long refs = 1;
    HWND editor = nullptr;
    // Left, top, right and bottom, so the default area is 400 wide and 300 high.
    RECT client{10, 20, 410, 320};
    long zoom = 100, topRight = 0;
    std::wstring connStr;
    // The answer SetMarks gives through its accepted parameter; the call itself returns S_OK
    // either way.
    bool accept = true;
    // Checked by SetMarks and the getters for view, window, rectangle, zoom, connection string and
    // offset, which then return E_FAIL and leave their out parameters untouched. QueryInterface
    // and the inner view do not look at it.
    bool fail = false;                          // every call fails, as a dying add-in's would
    std::vector<std::vector<int32_t>> received; // the mark batches received, in order

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override;
    // Late binding is not offered: GetTypeInfoCount answers 0 and names cannot be resolved, so
    // clients must call through the vtable.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetMarks(const int32_t* marks, int32_t count, BYTE* accepted) override;
    HRESULT STDMETHODCALLTYPE GetView(IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE GetEditorWindow(HWND* wnd) override;
    HRESULT STDMETHODCALLTYPE GetClientRect(long* l, long* t, long* r, long* b) override;
    HRESULT STDMETHODCALLTYPE GetZoom(long* percent) override;
    HRESULT STDMETHODCALLTYPE GetConnectionString(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE GetTopRightOffset(long* pixels) override;
};

} // namespace qv
