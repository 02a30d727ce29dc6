#include "ui/vcl/win/CtrlSubclass.h"

#include "foundation/Global.h"
#include "foundation/win/MyShellApi.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/vcl/ListSort.h"

#include <commctrl.h>

#include <cstdlib>

// ---- TMyWndProc

namespace qv {

TMyWndProc::TMyWndProc(TWinControl* c, TBefore before, TAfter afterProc)
    : TSubclass(c->Handle()), ctrl(c), wndProc(std::move(before)), after(std::move(afterProc)) {}

LRESULT TMyWndProc::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    if (wndProc && wndProc(ctrl, m)) return m.Result;
    m.Result = TSubclass::WndProc(msg, wParam, lParam);
    if (after) after(ctrl, m);
    if (msg == WM_DESTROY) {
        const LRESULT res = m.Result;
        delete this;
        return res;
    }
    return m.Result;
}

TMyWndProc* SuppressPaint(TWinControl* ctrl) {
    return new TMyWndProc(ctrl, [](TWinControl* c, TMessage& m) {
        if (m.Msg != WM_PAINT) return false;
        // Validated, so the system stops asking, but nothing is drawn.
        ::ValidateRect(c->Handle(), nullptr);
        m.Result = 0;
        return true;
    });
}

// ---- MakeLinkLabel

void MakeLinkLabel(TLabel* label, const std::wstring& target, TColor colour) {
    label->SetTag(colour);
    auto swap = [label](TObject*) {
        const TColor normal = label->Font()->FColor;
        label->Font()->FColor = static_cast<TColor>(label->Tag());
        label->SetTag(normal);
        label->Font()->Changed();
        label->Invalidate();
    };
    label->OnMouseEnter = swap;
    label->OnMouseLeave = swap;
    if (target.empty()) return;
    label->SetHint(target);
    label->OnClick = [label](TObject*) { ShellOpenHidden(label->Hint()); };
}

// ---- TPanSubClass

TPanSubClass::TPanSubClass(HWND wnd) : TSubclass(wnd) { AddSubclass(PanPropName); }

TPanSubClass::~TPanSubClass() {
    if (wnd && GetSubclass(wnd, PanPropName) == this) DelSubclass(PanPropName);
}

LRESULT TPanSubClass::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY && autoFree) {
        const LRESULT res = TSubclass::WndProc(msg, wParam, lParam);
        delete this;
        return res;
    }
    return TSubclass::WndProc(msg, wParam, lParam);
}

// ---- TComboBoxSubClass

TComboBoxSubClass::TComboBoxSubClass(TComboBox* c, HWND edit) : TPanSubClass(edit), cmb(c) {}

TComboBoxSubClass* TComboBoxSubClass::CreateCmb(TComboBox* c) {
    HWND edit = c->EditHandle();
    return edit ? new TComboBoxSubClass(c, edit) : nullptr;
}

LRESULT TComboBoxSubClass::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN) {
        // The edit box's own procedure, past every subclass and the host's filters.
        auto toEdit = [&](UINT m, WPARAM w) { return ::CallWindowProcW(WndProcReal(), wnd, m, w, 0); };
        switch (wParam) {
            case VK_BACK:
                return toEdit(WM_CHAR, 8);
            case VK_INSERT:
                if (IsCtrlOnly())
                    toEdit(WM_COPY, 0);
                else if (IsShiftOnly())
                    toEdit(WM_PASTE, 0);
                return 0;
            case 'A':
                if (!IsCtrlOnly()) break;
                ::SendMessageW(cmb->Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
                return 0;
            case 'C':
            case 'V':
            case 'X':
                if (!IsCtrlOnly()) break;
                toEdit(wParam == 'C' ? WM_COPY : wParam == 'V' ? WM_PASTE : WM_CUT, 0);
                return 0;
            default:
                break;
        }
    }
    return TPanSubClass::WndProc(msg, wParam, lParam);
}

// ---- TMyComboBoxStyle, TMyComboBoxStyleEmb

void TMyComboBoxStyle::DefineProps(TClassBuilder<TMyComboBoxStyle>&) {}
QV_IMPLEMENT_CLASS(TMyComboBoxStyle);

void TMyComboBoxStyle::CreateParams(TCreateParams& p) {
    TComboBox::CreateParams(p);
    p.Style |= static_cast<DWORD>(static_cast<std::uintptr_t>(Tag()) & 0xFFFFFFFFu);
}

void TMyComboBoxStyleEmb::DefineProps(TClassBuilder<TMyComboBoxStyleEmb>&) {}
QV_IMPLEMENT_CLASS(TMyComboBoxStyleEmb);

TMyComboBoxStyleEmb::~TMyComboBoxStyleEmb() {
    delete subCls;
    subCls = nullptr;
}

void TMyComboBoxStyleEmb::CreateHandle() {
    TMyComboBoxStyle::CreateHandle();
    delete subCls;
    subCls = TComboBoxSubClass::CreateCmb(this);
}

// ---- TListViewSubClass

TListViewSubClass::TListViewSubClass(TListView* view) : TSubclass(view->Handle(), false), lv(view) {
    lv->OnColumnClick = [this](TObject*, TListColumn* c) { ColumnClick(c); };
    lv->OnCompare = [this](TObject*, TListItem* a, TListItem* b, int, int& result) { result = CompareItems(a, b); };
    SetSubclassed(true);
    lv->AlphaSort();
}

LRESULT TListViewSubClass::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == LVM_SORTITEMS && !ignoreOrderMsg) {
        savedOrder.clear();
        FSavedPos.clear();
        for (int i = 0; i < lv->ItemCount(); ++i) {
            savedOrder.push_back(lv->Items(i));
            FSavedPos[lv->Items(i)] = i;
        }
    }
    HWND header = reinterpret_cast<HWND>(::SendMessageW(wnd, LVM_GETHEADER, 0, 0));
    const LRESULT res = TSubclass::WndProc(msg, wParam, lParam);
    if (msg == WM_DESTROY) {
        lv->OnColumnClick.Clear();
        lv->OnCompare.Clear();
        delete this;
        return res;
    }
    if (msg == WM_NOTIFY && header) {
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
        if (cd->hdr.hwndFrom == header && cd->hdr.code == NM_CUSTOMDRAW) {
            if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
            if (cd->dwDrawStage == CDDS_POSTPAINT && lv->Tag() != 0) DrawArrow(cd->hdc);
        }
    }
    return res;
}

void TListViewSubClass::DrawArrow(HDC dc) const {
    const std::intptr_t n = std::abs(lv->Tag());
    int right = 0;
    for (int i = 0; i < n && i < lv->Columns()->Count(); ++i)
        right += static_cast<int>(::SendMessageW(wnd, LVM_GETCOLUMNWIDTH, i, 0));
    // A small triangle in the column's right end: point up ascending, down descending.
    const int x = right - 18, y = 3;
    POINT up[] = {{x + 4, y + 11}, {x + 12, y + 11}, {x + 8, y + 5}};
    POINT down[] = {{x + 4, y + 5}, {x + 12, y + 5}, {x + 8, y + 11}};
    HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Polygon(dc, lv->Tag() > 0 ? up : down, 3);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
}

void TListViewSubClass::ColumnClick(TListColumn* column) {
    lv->SetTag(SortTagAfterClick(lv->Tag(), column->Index()));
    ignoreOrderMsg = true;
    try {
        lv->AlphaSort();
    } catch (...) {
        ignoreOrderMsg = false;
        throw;
    }
    ignoreOrderMsg = false;
    if (HWND header = reinterpret_cast<HWND>(::SendMessageW(wnd, LVM_GETHEADER, 0, 0)))
        ::InvalidateRect(header, nullptr, TRUE);
}

int TListViewSubClass::CompareItems(TListItem* item1, TListItem* item2) const {
    auto row = [this](TListItem* it) {
        TListSortRow r;
        r.caption = it->Caption;
        for (int i = 0; i < it->SubItems->Count(); ++i) r.subItems.push_back(it->SubItems->Get(i));
        const auto p = FSavedPos.find(it);
        r.savedPos = p == FSavedPos.end() ? int(FSavedPos.size()) : p->second;
        return r;
    };
    std::vector<std::intptr_t> kinds;
    for (int i = 0; i < lv->Columns()->Count(); ++i) kinds.push_back(lv->Column(i)->FTag);
    return CompareListRows(row(item1), row(item2), lv->Tag(), kinds);
}

} // namespace qv
