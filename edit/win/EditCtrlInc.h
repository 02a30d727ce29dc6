// A host source editor behind an "ATL:" window that exposes ISourceView4: the interface is
// found through the host's view object, whose address is the window's identifier. Reading a
// pointer out of a foreign object is only done for a host whose layout is known: its
// executable and version are listed (SetSrcViewHosts), the window belongs to this process, and
// every read is checked against the memory that is really there.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <string>
#include <vector>

#include "edit/EditCtrl.h"

namespace qv {

// {AB12C5BD-A76A-4A8A-8702-9B6EE8483C11}
extern const IID IID_ISourceView4;

// A host whose view object holds the source-view interface pointer in its field `field`
// (counted in pointers: the 36 bytes of a 32-bit object are field 9, 72 bytes in a 64-bit one).
struct TSrcViewHost {
    std::wstring exeName;                     // file name of the host's executable, compared ignoring case
    unsigned minMajor = 0, maxMajor = 0xFFFF; // file version's major number
    int field = 9;
};
// The known hosts (none until set: every window is refused).
void SetSrcViewHosts(std::vector<TSrcViewHost> hosts);
const std::vector<TSrcViewHost>& SrcViewHosts();

// The ISourceView4 of the window (one reference for the caller), nullptr when the window is
// not a source view of a known host, its identifier is 0, the memory cannot be read or the
// query fails.
IUnknown* GetSrcViewIntf(HWND wnd);

// The source view's adapter (column scale: positions are columns of their line). Its calls go
// to the host's methods by their places in ISourceView4's method table and in the table of the
// view's text object.
class TSrcViewEC : public TEditCtrl {
public:
    TSrcViewEC(TWndHandle _wnd, void* _wndProc, bool clone);
    ~TSrcViewEC() override;

    bool CheckView();
    std::wstring GetText() override;
    void SetText(const std::wstring& value) override;
    int GetCurSel(TEditPos* pos) override;
    void SetCurSel(TEditPos* pos) override;
    void DelCurSel(TEditPos* pos) override;
    int GetLineCount() override;
    int GetLineLen(int line_num) override;
    bool GetLine(TEditPos* pos) override;
    int GetLineHeight() override;
    void PutText(const wchar_t* pch) override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    void ScrollTopLine(int line_num) override;

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;

private:
    IUnknown* iView = nullptr;
    IUnknown* TextObject(); // one reference for the caller; nullptr without one
};

} // namespace qv
