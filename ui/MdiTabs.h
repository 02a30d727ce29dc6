// The strip of document tabs over a program's multiple-document client: one tab per document
// with its caption (cut to 200 pixels), a picture state for modified documents and a close
// button on the active tab; switching, closing, dragging to reorder, scrolling when the tabs
// do not fit, and a menu of pages. Portable: the documents and the client are reached through
// TMdiTabsHost, which ui/win/MdiTabsWin implements on a real MDI client.
#pragma once
#include <cstdint>
#include <string>

#include "ui/Pan.h"
#include "ui/PanBmp.h"

namespace qv {

// Strip position and caption alignment (its own order; not the tab pane's TTabsPos).
enum class TMdiTabsPos { tpTop, tpBottom, tpLeft, tpRight };

class TMdiTab;

// What the strip needs of the client and its documents (documents are opaque handles).
class TMdiTabsHost {
public:
    virtual ~TMdiTabsHost() = default;
    virtual std::uintptr_t ActiveDoc() = 0;
    virtual bool IsModified(std::uintptr_t doc) = 0;
    virtual std::wstring FileName(std::uintptr_t doc) = 0; // empty: a document without a file
    virtual std::wstring DocHint(std::uintptr_t doc) = 0;  // the document's own hint, or empty
    virtual std::wstring DocText(std::uintptr_t doc) = 0;  // its caption, at most 1024 characters
    virtual void CloseDoc(std::uintptr_t doc) = 0;         // posted
    virtual void ActivateDoc(std::uintptr_t doc) = 0;      // posted
    virtual void TabMoved(int oldIdx, int newIdx) = 0;     // to the frame, synchronously
    virtual void TabManager() = 0;                         // command cmdTabManager to the frame
    virtual void OpenFolder(const std::wstring& file) = 0; // the file selected in the explorer
    virtual bool HostIsScrivlet() = 0;                     // the host program is the tabbed editor
    virtual void FrameChanged() = 0;                       // the client's frame is recalculated
    // RGB(211, 218, 237) with visual themes, else the button-face colour.
    virtual TColor PanelColor() = 0;
    virtual void TabCreated(TMdiTab&) {} // a tab's document gets its subclass
    virtual void TabFreed(TMdiTab&) {}   // ... and loses it
};

// The tab pictures: left end, middle (repeated), right end, the edge at a tab's left, the
// close button and the two scroll buttons. States: 2 active + 1 hover + 4 modified.
extern TBmpRsrc mdiTabRsrc[7];
enum { mbTabsL, mbTabsM, mbTabsR, mbTabsC, mbTabX, mbScrollL, mbScrollR };

class TMdiTab : public TPNBmpNode {
public:
    TMdiTab(std::uint32_t code, TPNGroup* parent, TPNData data);
    ~TMdiTab() override;
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override;
    TPanNode* HitTest(int x, int y) override;
    void MouseDown(TMouseData& md) override;
    void SetMouseOver(bool val) override;
    void SetCaption(const std::wstring& text, bool refresh);
    TMdiTabsPos GetCaptPos() const;
    std::uintptr_t Doc() const { return Data.s.dw; }
    bool IsActive() const;
    int State() const; // picture state without the modified part
    // The close button's rectangle (the active tab only).
    TRect CloseRect() const;

    void* child = nullptr; // the document's subclass (the window layer's)
    std::wstring caption;
    std::int32_t captWidth = 0, captWidthB = 0;
    std::uint8_t captPos = 0; // 0: the strip's; 3 left, 4 right
    bool overX = false;
};

class TMdiScrollGr : public TPNGroup {
public:
    TMdiScrollGr(std::uint32_t code, TPNGroup* parent, TPNData data);
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override;
    TPNBmpNode* btnL = nullptr;
    TPNBmpNode* btnR = nullptr;
};

class TMdiTabsPan : public TPan {
public:
    TMdiTabsPan(std::uintptr_t code, TPanSite* site, std::intptr_t data, TMdiTabsHost* host);
    ~TMdiTabsPan() override;
    void CreateParms(TPanParms& parms) override;
    void Show(bool val) override;
    void Paint() override;
    void AdjustRect() override;
    void MouseDown(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void MouseUp(TMouseData& md) override;
    void PopupOnShow() override;
    void PopupOnClick(int mId) override;
    void OnTimer(std::uint32_t id) override;

    TMdiTab* TabAdd(std::uintptr_t doc, bool refresh);
    void TabDel(TMdiTab* tab);
    void TabDel(std::uintptr_t doc);
    void TabClose(TMdiTab* tab);
    void TabActivate(TMdiTab* tab);
    TMdiTab* TabFind(std::uintptr_t doc) const;
    int TabCount() const { return root->KidCount(); }
    TMdiTab* Tab(int i) const { return static_cast<TMdiTab*>(root->Kid(i)); }
    int GetVisWidth() const;
    int TabsWidth() const;
    // Position change: the shared pictures turned upside down, the client's frame recalculated.
    void SetTabsPos(TMdiTabsPos pos);
    void ScrollBy(int dx);

    TMdiTabsHost* host;
    TMdiTab* activeTab = nullptr;
    TMdiTab* prevTab = nullptr;
    TMdiTabsPos tabsPos = TMdiTabsPos::tpTop;
    TMdiTabsPos textPos = TMdiTabsPos::tpLeft;
    TPanNode* dragTab = nullptr;
    int dragIdx = 0;
    int dragX = 0;
    TMdiScrollGr* scrollGr = nullptr;
    int scrollDir = 0; // the scroll button held: -1 left, 1 right
    TMdiTab* popupTab = nullptr;
};

// The strip's height with the shipped pictures (the active left end + 2).
int MdiStripHeight();

} // namespace qv
