// Subclasses that change how standard controls behave inside host programs: one that can free
// itself with its window, combo boxes whose edit box keeps the editing keys when the host would
// take them, and a list view sorted by a clicked column (an arrow in the header) that returns
// to the order it was filled in.
#pragma once
#include "foundation/win/Subclass.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/StdCtrls.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace qv {

// A message filter on a control's window: before runs first and may consume the message (true);
// otherwise the control handles it, then after runs. Frees itself when the window is
// destroyed; deleting it earlier takes the filter away.
class TMyWndProc : public TSubclass {
public:
    using TBefore = std::function<bool(TWinControl* ctrl, TMessage& m)>;
    using TAfter = std::function<void(TWinControl* ctrl, TMessage& m)>;
    // ctrl must have its window.
    TMyWndProc(TWinControl* ctrl, TBefore before, TAfter after = {});
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    TWinControl* ctrl;
    TBefore wndProc;
    TAfter after;
};

// A filter that consumes every paint message of the control until it is freed.
TMyWndProc* SuppressPaint(TWinControl* ctrl);

// The label becomes a link: Tag := colour, and entering or leaving it with the mouse swaps its
// font colour with its Tag; a non-empty target becomes its hint and a click opens it through
// the shell.
void MakeLinkLabel(TLabel* label, const std::wstring& target, TColor colour);

// Registered on its window as "Subclass.Pan"; with autoFree it frees itself when the window is
// destroyed (after passing the message on).
class TPanSubClass : public TSubclass {
public:
    explicit TPanSubClass(HWND wnd);
    ~TPanSubClass() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool autoFree = false;
};

// On the edit box of a combo box: Backspace, Ctrl+Insert / Shift+Insert, Ctrl+A, Ctrl+C/V/X are
// done here, so they work even where the host's loop would take them.
class TComboBoxSubClass : public TPanSubClass {
public:
    // cmb must have its window and be a drop-down combo box (one with an edit box).
    static TComboBoxSubClass* CreateCmb(TComboBox* cmb);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    TComboBox* cmb;

private:
    TComboBoxSubClass(TComboBox* c, HWND edit);
};

// A combo box whose window takes the style bits in the low 32 bits of its Tag.
class TMyComboBoxStyle : public TComboBox {
    QV_CLASS(TMyComboBoxStyle, TComboBox)
public:
    explicit TMyComboBoxStyle(TComponent* owner) : TComboBox(owner) {}

protected:
    void CreateParams(TCreateParams& p) override;
};

// ... whose edit box gets a new TComboBoxSubClass whenever the window is (re)created.
class TMyComboBoxStyleEmb : public TMyComboBoxStyle {
    QV_CLASS(TMyComboBoxStyleEmb, TMyComboBoxStyle)
public:
    explicit TMyComboBoxStyleEmb(TComponent* owner) : TMyComboBoxStyle(owner) {}
    ~TMyComboBoxStyleEmb() override;
    TSubclass* subCls = nullptr; // owned
protected:
    void CreateHandle() override;
};

// Sorts its list view by the clicked column: the view's Tag is the sort state (0 the filled
// order, +n ascending by column n - 1, -n descending), a column's Tag its comparison kind
// (1 integer, 2 number, else text). Takes over the view's OnColumnClick and OnCompare; frees
// itself with the view's window.
class TListViewSubClass : public TSubclass {
public:
    // lv must have its window.
    explicit TListViewSubClass(TListView* lv);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ColumnClick(TListColumn* column);
    int CompareItems(TListItem* item1, TListItem* item2) const;
    TListView* lv;
    std::vector<TListItem*> savedOrder; // the order before the last sort the user did not ask for
    bool ignoreOrderMsg = false;        // a user-requested sort is running
private:
    void DrawArrow(HDC dc) const;
    std::unordered_map<TListItem*, int> FSavedPos;
};

} // namespace qv
