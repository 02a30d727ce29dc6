// A pane that holds several controls, one per tab, with a painted strip of tabs along its
// bottom or top edge: icons, captions cut to fit, a close button on the selected tab, and
// reordering by dragging. Closing a tab asks the pane shown in it whether it may close.
#pragma once
#include <cstdint>
#include <string>

#include "ui/PanBmp.h"

namespace qv {

enum TTabsPos { tpBottom, tpTop, tpRight, tpLeft };
constexpr TColor clPanBtnFace = 0xF0F0F0; // the button face as the panes paint it

// The width rule of one tab: natural width (icon + caption cut at 250 + 13 for the close
// button of the selected tab) until the strip is full, then an even share of the room left,
// never below icon + 10. showX: the selected tab keeps more than 23 pixels beside its icon.
int TabWidth(int iconW, int captWidth, bool selected, int panelW, int left, int tabCount, int idx, bool& showX);

class TTabsPan;

class TPanTab : public TPNBmpNode {
public:
    TPanTab(std::uint32_t code, TPNGroup* parent, TPNData data);
    ~TPanTab() override;
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override;
    TPanNode* HitTest(int x, int y) override;
    void MouseDown(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void SetCaption(const std::wstring& str, bool panRefresh);
    TPan* GetPan() const;
    TTabsPan* Tabs() const;

    std::wstring caption;
    std::int32_t captWidth = 11;
    TColor color = 0;
    std::uintptr_t ctrl = 0;
    bool ctrlHide = true, ctrlFree = true;
    bool showX = false, overX = false;
};

class TPanTabs : public TPNGroup {
public:
    TPanTabs(std::uint32_t code, TPNGroup* parent, TPNData data);
    void AdjustRect() override;
    void _Paint(TPaintData& pd) override;
    std::int32_t offsH = 1;
};

class TTabsPan : public TPan {
public:
    TTabsPan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    ~TTabsPan() override;
    void CreateParms(TPanParms& parms) override;
    void Show(bool val) override;
    void MouseDown(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void MouseUp(TMouseData& md) override;
    virtual void TabSel(TPanTab* tab);

    // Asks every tab's pane, last first; deletes those that agree. True when all agreed.
    bool CloseTabs();
    TPanTab* TabAdd(std::uintptr_t tabCtrl, const std::wstring& tabCapt, const std::wstring& tabHint, TBmpRsrc* icon,
                    bool activate);
    // A tab over a new plain panel of the site in colour pnlColor, no icon; nullptr when the
    // site makes no controls. The panel is freed with its tab.
    TPanTab* TabAddPanel(const std::wstring& tabCapt, const std::wstring& tabHint, TColor pnlColor, bool activate);
    // A pane whose tab was closed with its control kept, to show again: the first hidden child
    // control of the pane's window that carries a pane of class P; nullptr when none.
    template <class P>
    P* TabFindHidden() const {
        for (std::uintptr_t c : site->CtrlHidden())
            if (auto* p = dynamic_cast<P*>(site->CtrlPan(c))) return p;
        return nullptr;
    }
    // The first hidden child control of that class; 0 when none.
    std::uintptr_t TabFindHidden(const std::wstring& ctrlClass) const;
    void TabSetCtrl(TPanTab* tab, std::uintptr_t tabCtrl);
    void TabSel(int tabId);
    void TabDel(TPanTab* tab);
    void TabMove(TPanTab* tab, int pos);
    TPanTab* TabFind(std::uintptr_t tabCtrl) const;
    TPanTab* TabFind(const std::wstring& tabCapt) const;
    TPanTab* CurTab() const;
    int TabCount() const { return tabs->KidCount(); }
    TPanTab* Tab(int i) const { return static_cast<TPanTab*>(tabs->Kid(i)); }
    // Other code took the control away from the panel: its tab goes, the control stays.
    void CtrlRemoved(std::uintptr_t tabCtrl);

    TPanTabs* tabs = nullptr;
    TTabsPos tabsPos;
    TRect childEdges{1, 1, 1, 1};
    TPanTab* dragTab = nullptr;
    int dragIdx = 0;
    int dragX = 0;
};

} // namespace qv
