// The later pages of the schema compare window: the result trees with the filter bar and the
// DDL of the selected object, the synchronisation script and the report.
#include "compare/schema/win/SchemaCompareForm.h"

#include <commctrl.h>

#include <algorithm>
#include <ctime>

#include "assist/cache/AssistUnit.h"
#include "compare/schema/win/SchCmpDdlView.h"
#include "compare/schema/win/SchCmpFiltersForm.h"
#include "ui/synedit/win/MemoMarkers.h"
#include "db/DbUnit.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TextPreviewForm.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/prefs/ToolPrefs.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/win/ContextMenuRoute.h"
#include "ui/win/DockPan.h"
#include "ui/win/PanWnd.h"
#include "ui/win/RichMenuWin.h"

namespace qv {

namespace {

// Page measures in pixels. kActionW is both the width of the "Action" column and what FitColumns
// takes off the source tree for it.
constexpr int kMargin = 8, kFilterH = 58, kDdlH = 220, kActionW = 70;
constexpr int kSubstIndicator = 26;

COLORREF StyleColour(const TResultStyle& s) {
    // The value 0xFFFFFFFF gives the system's window text colour, so such rows follow the user's
    // colour scheme.
    return s.color == 0xFFFFFFFF ? ::GetSysColor(COLOR_WINDOWTEXT) : COLORREF(s.color);
}

std::wstring NowText() {
    std::time_t t = std::time(nullptr);
    wchar_t buf[64] = {};
    std::tm tmv{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order: the Windows one wants the result
    // first, the POSIX one the time first.
    localtime_s(&tmv, &t);
#else
    localtime_r(&t, &tmv);
#endif
    std::wcsftime(buf, 64, L"%Y-%m-%d %H:%M:%S", &tmv);
    return buf;
}

} // namespace

// ---- page 1: the result trees ----

void TfmSchemaCompare::CreatePage1() {
    // Aligned controls take their space in turn: the filter bar at the top, the DDL view and its
    // splitter at the bottom, and the trees in what is left. Positions given as 0 for the two
    // filter buttons are filled in by LayoutPage1.
    TPanel* p = pages[1];
    pnlFilter = NewControl<TPanel>(this, p, L"pnlFilter", 0, 0, 10, kFilterH);
    pnlFilter->FBevelOuter = bvNone;
    pnlFilter->FShowCaption = false;
    pnlFilter->SetAlign(alTop);
    // Each entry holds the address of a member pointer, so the loop below can create the four
    // check boxes and store them in the form's own members.
    struct TBox {
        TCheckBox** box;
        const wchar_t* name;
        const wchar_t* caption;
        COLORREF colour;
    } boxes[4] = {{&chbSourceOnly, L"chbSourceOnly", L"Objects in Source only", RGB(0, 128, 0)},
                  {&chbTargetOnly, L"chbTargetOnly", L"Objects in Target only", RGB(128, 128, 128)},
                  {&chbIdentical, L"chbIdentical", L"Identical objects", RGB(0, 0, 0)},
                  {&chbDifferent, L"chbDifferent", L"Different objects", RGB(61, 149, 255)}};
    int x = kMargin;
    static const wchar_t* const squares[4] = {L"pnlSourceOnly", L"pnlTargetOnly", L"pnlIdentical", L"pnlDifferent"};
    for (TBox& b : boxes) {
        // The index comes from the entry's address in the array, so the square names must stay in
        // the same order as the boxes.
        TPanel* sq = NewControl<TPanel>(this, pnlFilter, squares[&b - boxes], x, 9, 10, 10);
        sq->FShowCaption = false;
        sq->FBevelOuter = bvNone;
        sq->SetColor(TColor(b.colour));
        *b.box = NewControl<TCheckBox>(this, pnlFilter, b.name, x + 14, 5, 160, 18, b.caption);
        (*b.box)->OnClick = [this](TObject*) { ApplyFilter(); };
        // A step of 184 is 14 for the square, 160 for the box and a gap of 10, so the groups start
        // at 8, 192, 376 and 560.
        x += 184;
    }
    // "Identical objects" stays clear, so the first view leaves those out. A click handler that
    // runs here does no harm: ApplyFilter returns at once while there is no compare result, and
    // the trees do not exist yet.
    chbSourceOnly->SetChecked(true);
    chbTargetOnly->SetChecked(true);
    chbDifferent->SetChecked(true);
    cbFltType = NewControl<TComboBox>(this, pnlFilter, L"cbFltType", kMargin, 30, 210, 21);
    cbFltType->SetStyle(csDropDownList);
    // FilterBar casts the item index to TscFilterType, so the texts must stand in the order of
    // that enumeration.
    for (const wchar_t* t : kScFilterTypeTexts) cbFltType->Items()->Add(t);
    cbFltType->SetItemIndex(ftObjNames);
    cbFltType->OnChange = [this](TObject*) { ApplyFilter(); };
    edFilter = NewControl<TEdit>(this, pnlFilter, L"edFilter", kMargin + 218, 30, 300, 21);
    edFilter->OnChange = [this](TObject*) { ApplyFilter(); };
    edFilter->OnExit = [this](TObject*) {
        // ApplyFilter runs while the user types and just colours the text red; the message waits
        // until the field is left, so a half-written condition does not raise a dialog at each
        // key.
        if (cbFltType->ItemIndex() == ftCustomObj && filterRed_ && !filterError_.empty()) ShowError(filterError_);
    };
    sbFilterSave = NewControl<TButton>(this, pnlFilter, L"sbFilterSave", 0, 29, 60, 23, L"Save");
    sbFilterSave->SetHint(L"Save current filter");
    sbFilterSave->SetShowHint(true);
    sbFilterSave->OnClick = [this](TObject*) {
        std::wstring name;
        if (InputQuery(L"Save Filter", L"Enter name for current filter", name)) SaveCurrentFilter(name);
    };
    sbSelectFilter = NewControl<TButton>(this, pnlFilter, L"sbSelectFilter", 0, 29, 60, 23, L"Filters...");
    sbSelectFilter->SetHint(L"Select/edit filter");
    sbSelectFilter->SetShowHint(true);
    sbSelectFilter->OnClick = [this](TObject*) { SelectFilter(); };

    ddl = new TSchCmpDdlView(this);
    ddl->SetName(L"pnlDDL");
    ddl->SetParent(p);
    ddl->SetBounds(0, 0, 10, kDdlH);
    ddl->SetAlign(alBottom);
    ddl->SetOneSided(false);
    // Keeps the source tree as wide as the left DDL pane. The result splitter below does the same
    // the other way round, through SetLeftWidth, which does not call this handler back.
    ddl->OnSplitterMoved = [this] {
        // The handler is set before pnlSource is created, hence the test. A one-sided view has no
        // divider position to follow.
        if (pnlSource && !ddl->OneSided()) {
            pnlSource->SetWidth(ddl->LeftWidth());
            pnlTrees->Realign();
        }
    };
    ddlSplitter_ = NewControl<TSplitter>(this, p, L"ddlSplitter", 0, 0, 10, 4);
    ddlSplitter_->SetAlign(alBottom);
    pnlTrees = NewControl<TPanel>(this, p, L"pnlTrees", 0, 0, 10, 10);
    pnlTrees->FBevelOuter = bvNone;
    pnlTrees->FShowCaption = false;
    pnlTrees->SetAlign(alClient);
    pnlSource = NewControl<TPanel>(this, pnlTrees, L"pnlSource", 0, 0, 400, 10);
    pnlSource->FBevelOuter = bvNone;
    pnlSource->FShowCaption = false;
    pnlSource->SetAlign(alLeft);
    resultSplitter_ = NewControl<TSplitter>(this, pnlTrees, L"treeSplitter", 400, 0, 4, 10);
    resultSplitter_->SetAlign(alLeft);
    resultSplitter_->OnMoved = [this](TObject*) {
        ddl->SetLeftWidth(pnlSource->Width());
        LayoutPage1();
    };
    for (int side = 0; side < 2; ++side) {
        tv[side] = new TSchCmpResultTree(this);
        tv[side]->SetName(side ? L"tvTarget" : L"tvSource");
        // The source tree sits in a panel of its own that the splitter resizes; the target tree
        // fills the rest of pnlTrees directly.
        tv[side]->SetParent(side ? static_cast<TWinControl*>(pnlTrees) : pnlSource);
        tv[side]->SetAlign(alClient);
        SetupResultTree(tv[side], side);
    }
    pmTrees = new TPopupMenu(this);
}

void TfmSchemaCompare::TakeSplitters() {
    // Takes the three splitter pointers from the components that bear these names now, so the
    // names given at creation must not change. The splitter inside the DDL view is found here too,
    // because the view creates its controls with its own owner, which is this form.
    resultSplitter_ = static_cast<TSplitter*>(FindComponent(L"treeSplitter"));
    ddlSplitter_ = static_cast<TSplitter*>(FindComponent(L"ddlSplitter"));
    ddl->Splitter = static_cast<TSplitter*>(FindComponent(L"Splitter"));
}

void TfmSchemaCompare::SetupResultTree(TSchCmpResultTree* t, int side) {
    // Both trees show the same TSchCmpItem objects, and each handler picks its side of the item
    // through the captured side. What the user does in one tree is repeated in the other by
    // looking up the item's node there with NodeOf, while mirroring_ stops the second tree from
    // answering back.
    t->side = TSourceIndex(side);
    t->SetTag(side);
    t->AddColumn(side ? L"Target" : L"Source", 220);
    t->AddColumn(L"Attributes", 200);
    // The source tree alone has a third column, so column 2 means "Action" in the handlers below
    // and its drawing and click handlers are set for side 0.
    if (side == 0) t->AddColumn(L"Action", kActionW);
    t->FImageWidth = 16;
    t->FHintHideMs = 8000;
    TVirtualTree& m = t->Model();
    m.OnGetText = [side](TVirtualTree&, PVirtualNode n, int col) -> std::wstring {
        TSchCmpItem* it = TSchCmpResultTree::ItemOf(n);
        if (!it) return {};
        switch (col) {
            case 0:
                return ResultNameText(*it, TSourceIndex(side));
            case 1:
                return ResultAttributesText(*it, TSourceIndex(side));
            default:
                return ResultActionText(*it);
        }
    };
    t->OnDrawImage = [this, side](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        TSchCmpItem* it = TSchCmpResultTree::ItemOf(n);
        // An item that is just a placeholder on this side gets no icon, and no expand button
        // either.
        if (!it || IsPlaceholder(*it, TSourceIndex(side))) return;
        // The 16 pixel image is centred in the row: in a row 20 high it starts 2 below the top.
        ImageList_Draw(SharedRes().ilSchCmpObj.Handle(), objTypes.ImageIndexOf(it->objType), dc, r.left,
                       r.top + (r.bottom - r.top - 16) / 2, ILD_TRANSPARENT);
    };
    if (side == 0)
        t->OnDrawCellImage = [](TVirtualStringTree&, HDC dc, PVirtualNode n, int col, const RECT& cell, int& textLeft) {
            TSchCmpItem* it = TSchCmpResultTree::ItemOf(n);
            if (!it || col != 2) return;
            const int img = ResultActionImage(*it);
            // A negative index means that the item has no action image; the text then keeps its
            // normal start.
            if (img < 0) return;
            ImageList_Draw(SharedRes().imgChBoxes.Handle(), img, dc, cell.left + 1,
                           cell.top + (cell.bottom - cell.top - 16) / 2, ILD_TRANSPARENT);
            // Moves the text past the image, which covers the pixels 1 to 16 of the cell.
            textLeft = cell.left + 20;
        };
    t->OnHideButton = [side](TVirtualStringTree&, PVirtualNode n) {
        TSchCmpItem* it = TSchCmpResultTree::ItemOf(n);
        return it && IsPlaceholder(*it, TSourceIndex(side));
    };
    t->OnPaintText = [this, side](TVirtualStringTree& tree, PVirtualNode n, int col, TVTTextStyle& style) {
        TSchCmpItem* it = TSchCmpResultTree::ItemOf(n);
        if (!it) return;
        // The characters a text filter matched, in the highlight colour of the side's options.
        const TAssistManager* am = cmpProj ? cmpProj->objInfo[side].am : nullptr;
        // hilite_ exists while a text filter on names or properties is active; a highlight colour
        // of 0 turns the marks off.
        if (hilite_ && am && am->pref && am->pref->fltHlt != 0 && hilite_->Highlights(it, col)) {
            style.marks = hilite_->MatchMarks(tree.Model().GetText(n, col), TSourceIndex(side));
            style.markColor = COLORREF(am->pref->fltHlt);
        }
        // Selected rows keep the colour the tree gives them. The test comes after the marks, so
        // matches stay highlighted in a selected row as well.
        if (tree.Model().Selected(n)) return;
        style.color = StyleColour(ResultStyle(*it, col));
    };
    t->OnGetHint = [side](TVirtualStringTree&, PVirtualNode n, int col) -> std::wstring {
        TSchCmpItem* it = TSchCmpResultTree::ItemOf(n);
        if (!it || col != 1) return {};
        return ResultAttributesText(*it, TSourceIndex(side));
    };
    t->OnFocusChanged = [this, side](TVirtualStringTree&, PVirtualNode n) {
        // Setting the focus in the other tree below raises this same event there. The flag makes
        // that second call return, so the trees do not send the focus back and forth and the DDL
        // is loaded once per move.
        if (mirroring_) return;
        mirroring_ = true;
        if (TSchCmpItem* it = TSchCmpResultTree::ItemOf(n))
            if (PVirtualNode other = NodeOf(1 - side, it)) {
                TVirtualStringTree* o = tv[1 - side];
                // The old selection is cleared first so that the other tree ends with the matching
                // node as its single selection.
                o->Model().ClearSelection();
                o->Model().Select(other);
                o->SetFocusedNode(other);
                o->ScrollIntoView(other);
            }
        mirroring_ = false;
        // Comes after the mirroring because ShowSelectedDdl reads the source tree's selection,
        // which is not yet up to date when the user moved in the target tree.
        ShowSelectedDdl();
    };
    // Both model events copy this lambda, as it is a local that ends with the method. An item
    // without a node in the other tree changes nothing there.
    auto mirrorExpand = [this, side](PVirtualNode n, bool expand) {
        if (mirroring_) return;
        if (TSchCmpItem* it = TSchCmpResultTree::ItemOf(n))
            if (PVirtualNode other = NodeOf(1 - side, it)) {
                mirroring_ = true;
                if (expand)
                    tv[1 - side]->Model().Expand(other);
                else
                    tv[1 - side]->Model().Collapse(other);
                tv[1 - side]->Invalidate();
                mirroring_ = false;
            }
    };
    m.OnExpanding = [mirrorExpand](TVirtualTree&, PVirtualNode n, bool&) { mirrorExpand(n, true); };
    m.OnCollapsing = [mirrorExpand](TVirtualTree&, PVirtualNode n, bool&) { mirrorExpand(n, false); };
    t->OnTopRowChanged = [this, side](TVirtualStringTree& self) {
        if (mirroring_) return;
        mirroring_ = true;
        TVirtualStringTree* o = tv[1 - side];
        // Carrying over the bare row number works because both trees are filled from the same
        // items in the same order, open and close together and are filtered by the same bar.
        o->Model().SetTopRow(self.Model().TopRow());
        o->Invalidate();
        mirroring_ = false;
    };
    if (side == 0)
        t->OnLeftClick = [this](PVirtualNode n, int col, int x) {
            // The click area of 18 pixels covers the action image; a click on the text beside it
            // changes nothing.
            if (col == 2 && x >= 0 && x < 18) ToggleSyncAt(n);
        };
    t->OnDblClick = [this, t, side](TObject*) {
        const POINT p = t->ClickPos();
        const TVTHitInfo hit = t->GetHitTestInfoAt(p.x, p.y);
        TSchCmpItem* it = TSchCmpResultTree::ItemOf(hit.node);
        // The preview is for the "Attributes" column, and just when the item exists on this side
        // and has a value to show.
        if (!it || hit.column != 1 || !it->HasSrc(TSourceIndex(side)) || it->value[side].empty()) return;
        std::wstring text = it->value[side];
        ShowTextPreview(it->GetFullName(TSourceIndex(side), false), text, false);
    };
    t->OnContextPopup = [this, t](TVirtualStringTree&, int x, int y) {
        TPopupMenu menu(nullptr);
        AddMenuItem(&menu, menu.Items(), L"Select All", [this] { SelectAllSync(1); });
        AddMenuItem(&menu, menu.Items(), L"Deselect All", [this] { SelectAllSync(0); });
        // The event gives client coordinates, while the menu is opened at a screen position.
        POINT pt{x, y};
        ::ClientToScreen(t->Handle(), &pt);
        menu.Popup(pt.x, pt.y, Handle());
    };
    t->OnResize = [this, side](TObject*) { FitColumns(side); };
}

void TfmSchemaCompare::FitColumns(int side) {
    // "Attributes" takes what the name (and "Action") leave.
    TSchCmpResultTree* t = tv[side];
    // Can be called by a resize before the columns have been added.
    if (!t || t->ColumnCount() < 2) return;
    // With a client width of 400 the source tree has 400 - 70 - 4 = 326 for two columns. A name
    // column of 220 is below the limit of 266 and stays, so "Attributes" gets 106. The target tree
    // has no action column and gets 396 - 220 = 176.
    const int cw = t->ClientWidth() - (side == 0 ? kActionW : 0) - 4;
    const int maxName = std::max(100, cw - 60);
    if (t->ColumnWidth(0) > maxName) t->SetColumnWidth(0, maxName);
    // The minimum of 60 wins over the space that is left, so a very narrow tree can have columns
    // wider than itself.
    const int attrs = std::max(60, cw - t->ColumnWidth(0));
    if (t->ColumnWidth(1) != attrs) t->SetColumnWidth(1, attrs);
}

void TfmSchemaCompare::LayoutPage1() {
    // Changing sizes here can raise resize events that ask for the layout again; laying_ ends such
    // a nested call. Without pnlFilter the page has not been created yet.
    if (!pnlFilter || laying_) return;
    laying_ = true;
    const int w = pnlFilter->ClientWidth();
    sbSelectFilter->SetBounds(w - kMargin - 70, 29, 70, 23);
    sbFilterSave->SetBounds(w - kMargin - 146, 29, 70, 23);
    // The edit takes what the two buttons leave, with a gap of 8: at a width of 800 it runs from
    // 226 to 638, "Save" from 646 to 716 and "Filters..." from 722 to 792.
    edFilter->SetBounds(kMargin + 218, 30, std::max(60, w - kMargin - 154 - (kMargin + 218)), 21);
    // A page laid out while it was too small squeezed its bars: once it has room, the filter
    // bar takes its height again, and the DDL panel gives way when the page gets low.
    const int h = pages[1]->ClientHeight();
    // The condition asks for 203 pixels: the filter bar, 85 for the trees and at least 60 for the
    // DDL.
    if (h >= kFilterH + 85 + 60) {
        if (pnlFilter->Height() != kFilterH) pnlFilter->SetHeight(kFilterH);
        // At a page height of 300 the DDL may take 300 - 58 - 85 = 157. A height the user dragged
        // to between 60 and that limit is left alone.
        const int ddlH = std::min(kDdlH, h - kFilterH - 85);
        if (ddl->Height() < 60 || ddl->Height() > ddlH) ddl->SetHeight(ddlH);
    }
    // With the target tree hidden, the source panel fills the whole width; otherwise it goes back
    // to the left.
    const bool two = tv[1]->Visible();
    const TAlign align = two ? alLeft : alClient;
    if (pnlSource->Align() != align) pnlSource->SetAlign(align);
    // A source panel squeezed below 100 gets half the width again, less 2 for its part of the
    // splitter.
    if (two && pnlSource->Width() < 100) pnlSource->SetWidth(std::max(100, pnlTrees->ClientWidth() / 2 - 2));
    FitColumns(0);
    FitColumns(1);
    laying_ = false;
}

PVirtualNode TfmSchemaCompare::NodeOf(int side, TSchCmpItem* item) const {
    // Gives null for an item that has no node on this side, for example a hidden one. Callers test
    // for that before they mirror or filter.
    auto it = nodeOf_[side].find(item);
    return it == nodeOf_[side].end() ? nullptr : it->second;
}

void TfmSchemaCompare::FillNodes(int side, PVirtualNode parent, TSchCmpItem* item) {
    TVirtualTree& m = tv[side]->Model();
    PVirtualNode n = m.AddChild(parent, item);
    // Recorded for each node, as this map is the one way back from an item to its row.
    nodeOf_[side][item] = n;
    // A hidden item is left out together with everything below it, since the recursion does not
    // enter it.
    for (auto& k : item->items)
        if (!k->hidden) FillNodes(side, n, k.get());
}

void TfmSchemaCompare::FillTrees() {
    TSchCmpItem* root = cmpProj->CmpRoot();
    const bool two = cmpProj->hasTarget;
    for (int side = 0; side < (two ? 2 : 1); ++side) {
        TVirtualTree& m = tv[side]->Model();
        m.BeginUpdate();
        m.Clear();
        // The stored node pointers belong to the rows just cleared, so the map is emptied along
        // with the model and filled again by FillNodes.
        nodeOf_[side].clear();
        // Without a compare result the trees are left empty.
        if (root)
            for (TSchCmpItem* top : ResultTopItems(root, cmpProj->rootLevel))
                if (!top->hidden) FillNodes(side, nullptr, top);
        m.EndUpdate();
    }
    // The target tree's top nodes open (and the schemas of a "Schemas" folder); the source
    // tree follows.
    const int shown = two ? 1 : 0;
    TVirtualTree& t = tv[shown]->Model();
    for (unsigned i = 0, n = t.ChildCount(nullptr); i < n; ++i) {
        PVirtualNode top = t.Child(nullptr, i);
        // Expanding raises OnExpanding, whose handler opens the same item in the other tree; that
        // is why one tree is enough here and why both must have been filled before.
        t.Expand(top);
        if (TSchCmpItem* it = TSchCmpResultTree::ItemOf(top); it && it->IsFolder() && it->objName == L"Schemas")
            for (unsigned k = 0, c = t.ChildCount(top); k < c; ++k) t.Expand(t.Child(top, k));
    }
    for (int side = 0; side < 2; ++side) tv[side]->Invalidate();
}

void TfmSchemaCompare::ToggleSyncAt(PVirtualNode node) {
    TSchCmpItem* it = TSchCmpResultTree::ItemOf(node);
    if (!it) return;
    ToggleSyncAction(it, depAttribs);
    // The action is shown in the source tree alone, so the target tree needs no repaint.
    tv[0]->Invalidate();
    UpdateButtons();
}

void TfmSchemaCompare::SelectAllSync(int value) {
    // The context menu can be opened on empty trees, where there is no root to set.
    if (!cmpProj->CmpRoot()) return;
    SetSyncActionAll(cmpProj->CmpRoot(), value);
    tv[0]->Invalidate();
    tv[1]->Invalidate();
    UpdateButtons();
}

void TfmSchemaCompare::ShowSelectedDdl() {
    // The source tree's selection stands for both trees, as focus changes are mirrored to it
    // before this is called.
    PVirtualNode n = tv[0]->Model().GetFirstSelected();
    TSchCmpItem* it = TSchCmpResultTree::ItemOf(n);
    // A selected node that the filter has just hidden counts as no selection, and the memos and
    // the status are emptied.
    if (!it || !tv[0]->Model().IsVisible(n)) {
        ddl->DoCompareText(L"", L"");
        ddl->SetStatus(L"");
        return;
    }
    try {
        cmpProj->LoadDDL(it);
    } catch (const std::exception& e) {
        // A failed load is logged and not shown in a dialog, since this runs on each move through
        // the tree. The method goes on with whatever DDL the item holds.
        LogWrite(L"Schema compare: DDL of " + it->DisplayName() + L": " + ExceptionText(e));
    }
    // Blank lines around the text are cut on both sides, so they cannot count as differences.
    const std::wstring src = TrimStr(it->DDL[0]);
    if (cmpProj->hasTarget) {
        const std::wstring trg = TrimStr(it->DDL[1]);
        if (!src.empty() && !trg.empty()) {
            // Must come before Marked is read, because the counts are those of the comparison made
            // here.
            ddl->DoCompareText(src, trg);
            const std::size_t a = ddl->Marked(0).size(), b = ddl->Marked(1).size();
            // No marked line means identical under the current ignore settings: with "Ignore Case"
            // on, two texts that differ just in case are also reported as identical.
            ddl->SetStatus(a + b == 0 ? std::wstring(L"Identical DDL")
                                      : CountNoun(int64_t(a), L"line") + L" only in source, " +
                                            CountNoun(int64_t(b), L"line") + L" only in target");
        } else {
            // When neither side has DDL, as a folder may, the status counts the children instead;
            // with DDL on one side it stays empty.
            ddl->SetStatus(src.empty() && trg.empty() ? ChildCountsText(*it) : std::wstring());
            ddl->DoCompareText(src, trg);
        }
    } else {
        // Without a target there is nothing to compare, so the status gives the number of direct
        // children.
        ddl->SetStatus(CountNoun(int64_t(it->items.size()), L"item"));
        ddl->DoCompareText(src, L"");
    }
}

// ---- the filter bar ----

TscFilterBar TfmSchemaCompare::FilterBar() const {
    TscFilterBar b;
    b.sourceOnly = chbSourceOnly->Checked();
    b.targetOnly = chbTargetOnly->Checked();
    b.identical = chbIdentical->Checked();
    b.different = chbDifferent->Checked();
    // The index is -1 while nothing is selected; it is raised to 0, the first filter type, before
    // the cast.
    b.type = TscFilterType(std::max(0, cbFltType->ItemIndex()));
    b.text = edFilter->GetText();
    return b;
}

void TfmSchemaCompare::TakeFilter(const TscFilter& f) {
    TscFilterBar b;
    b.Take(f);
    // The old text goes first. Each change below may start a filter pass, and the old text must
    // not be tried against the new type or boxes in between.
    edFilter->SetText(L"");
    chbSourceOnly->SetChecked(b.sourceOnly);
    chbTargetOnly->SetChecked(b.targetOnly);
    chbDifferent->SetChecked(b.different);
    chbIdentical->SetChecked(b.identical);
    cbFltType->SetItemIndex(b.type);
    edFilter->SetText(b.text);
    // Applied once more at the end, when all controls hold the new filter's values.
    ApplyFilter();
}

void TfmSchemaCompare::SaveCurrentFilter(const std::wstring& name) {
    // New filters go to the end of the list, so the positions of the saved ones do not change.
    FFilters.items.push_back(FilterBar().AsFilter(name));
    FFilters.Modified = true;
}

void TfmSchemaCompare::SelectFilter() {
    const int i = EditSchCmpFilters(FFilters);
    // The dialog returns -1 on Cancel. The index is checked against the list as it is after the
    // dialog, which may have rebuilt it.
    if (i >= 0 && i < int(FFilters.items.size())) TakeFilter(FFilters.items[std::size_t(i)]);
}

void TfmSchemaCompare::ApplyFilter() {
    // The controls can raise this before there is a result or while one is being built; the trees
    // are then left as they are.
    if (!cmpProj || !cmpProj->CmpRoot() || isComparing) return;
    TscFilterBar bar = FilterBar();
    TSchCmpFilterer f(*cmpProj, bar);
    filterError_.clear();
    filterRed_ = false;
    // PrepareCustom puts its message into filterError_, so that text is cleared above and not
    // later. An empty condition is not parsed and so is not an error. After a failed one the
    // filter pass below still runs.
    if (bar.type == ftCustomObj && !TrimStr(bar.text).empty()) filterRed_ = !f.PrepareCustom(filterError_);
    edFilter->Font()->FColor = filterRed_ ? clRed : clWindowText;
    edFilter->Invalidate();
    // The local filterer is used for this pass; a second one is kept for OnPaintText, which asks
    // it for the matched characters long after this method has returned. It is dropped when the
    // text is empty or the type has nothing to highlight.
    hilite_.reset();
    if (!TrimStr(bar.text).empty() && (bar.type == ftObjNames || bar.type == ftAllNames || bar.type == ftProps))
        hilite_ = std::make_unique<TSchCmpFilterer>(*cmpProj, bar);
    for (int side = 0; side < 2; ++side) {
        TVirtualTree& m = tv[side]->Model();
        m.BeginUpdate();
        // Each tree is filtered from its own top nodes, and items without a node on that side are
        // passed over.
        std::vector<TSchCmpItem*> tops;
        for (unsigned i = 0, n = m.ChildCount(nullptr); i < n; ++i)
            tops.push_back(TSchCmpResultTree::ItemOf(m.Child(nullptr, i)));
        f.FilterTreeNodes(tops, [&](TSchCmpItem* it, bool visible) {
            if (PVirtualNode node = NodeOf(side, it)) m.SetVisible(node, visible);
        });
        m.EndUpdate();
        tv[side]->Invalidate();
    }
    // Last, because the selected node may have just become hidden or visible again.
    ShowSelectedDdl();
}

// ---- page 2: the script ----

void TfmSchemaCompare::CreatePage2() {
    TPanel* p = pages[2];
    RegisterSynMemoClasses();
    // Unlike the memos of the DDL view this one is not set to read-only, so later steps read the
    // script from the window and not from what was generated.
    memoScript = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, 0, 0,
                                   100, 100, p->Handle(), nullptr, nullptr, nullptr);
    if (memoScript) {
        SharedRes().InitEditor(memoScript);
        DefineMemoBoxIndicator(memoScript, kSubstIndicator, RGB(0, 255, 0), 200, 255);
    }
    gbSubst = NewControl<TGroupBox>(this, p, L"gbSubst", 0, 0, 200, 100, L"Substitution fields:");
    lbSubst = NewControl<TListBox>(this, gbSubst, L"lbSubst", 8, 18, 184, 70);
    lbSubst->OnClick = [this](TObject*) {
        // The fields are looked up again at each click because an edit in the script moves their
        // positions. An index beyond the new list is ignored.
        const std::vector<TSubstField> fields = SubstitutionFields(ScriptText());
        const int i = lbSubst->ItemIndex();
        if (i < 0 || i >= int(fields.size()) || !memoScript) return;
        SetMemoSelection(memoScript, std::intptr_t(fields[std::size_t(i)].at),
                         std::intptr_t(fields[std::size_t(i)].at + fields[std::size_t(i)].len));
        ::SetFocus(memoScript);
    };
    gbSubst->SetVisible(false);
    rgSyncAction = NewControl<TGroupBox>(this, p, L"rgSyncAction", 0, 0, 240, 84, L"Synchronization Script");
    static const wchar_t* const kActionNames[3] = {L"rbSave", L"rbOpen", L"rbExecute"};
    static const wchar_t* const actions[3] = {L"Save Script...", L"Open Script in Editor", L"Execute Script"};
    for (int i = 0; i < 3; ++i)
        rbAction[i] =
            NewControl<TRadioButton>(this, rgSyncAction, kActionNames[i], 12, 18 + i * 20, 220, 18, actions[i]);
    // Opening the script in an editor is the default; executing it has to be chosen.
    rbAction[1]->SetChecked(true);
    lvExecMsgs = NewControl<TListView>(this, p, L"lvExecMsgs", 0, 0, 100, 80);
    lvExecMsgs->AddColumn(L"Line", 50);
    lvExecMsgs->AddColumn(L"Message", 600);
    lvExecMsgs->SetVisible(false);
}

std::wstring TfmSchemaCompare::ScriptText() const {
    if (!memoScript) return {};
    const int n = int(::SendMessageW(memoScript, WM_GETTEXTLENGTH, 0, 0));
    std::wstring s(size_t(n) + 1, L'\0');
    // The buffer has room for the closing null that the copy writes; the returned count does not
    // include it and gives the final length.
    s.resize(size_t(::SendMessageW(memoScript, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

void TfmSchemaCompare::UpdateSubstFields() {
    const std::wstring text = ScriptText();
    const std::vector<TSubstField> fields = SubstitutionFields(text);
    // The selection is kept by name, not by index, since fields may have been added or removed. If
    // a name occurs more than once, its first entry is selected.
    const std::wstring keep = lbSubst->ItemIndex() >= 0 ? lbSubst->Items()->Get(lbSubst->ItemIndex()) : L"";
    lbSubst->Items()->Clear();
    int again = -1;
    for (const TSubstField& f : fields) {
        if (again < 0 && f.name == keep) again = lbSubst->Items()->Count();
        lbSubst->Items()->Add(f.name);
    }
    lbSubst->SetItemIndex(again);
    if (memoScript) {
        // The marks cover the fields' markers as the editor counts its text (UTF-16 here).
        ClearMemoIndicator(memoScript, kSubstIndicator, 0, std::intptr_t(text.size()));
        for (const TSubstField& f : fields) {
            const std::size_t open = text.rfind(L"/*{", f.at);
            const std::size_t close = text.find(L"}*/", f.at + f.len);
            if (open == std::wstring::npos || close == std::wstring::npos) continue;
            FillMemoIndicator(memoScript, kSubstIndicator, std::intptr_t(open), std::intptr_t(close + 3 - open));
        }
    }
    // The group is shown just while the script has fields, and Layout then shares the space out
    // anew.
    gbSubst->SetVisible(!fields.empty());
    Layout();
}

void TfmSchemaCompare::ShowSyncScript() {
    // The script editor is an editor of the caller's target, with the product's aids.
    if (memoScript && host.attachEditor) (void)host.attachEditor(memoScript);
    // The result of an earlier run does not belong to the script about to be generated.
    wasExecuted = false;
    lastExecError.clear();
    SetPage(2);
    gbSubst->SetVisible(false);
    lvExecMsgs->SetVisible(false);
    // The highlighter is taken off and the old text emptied before the wait, so the new text
    // arrives in a plain memo.
    SharedRes().SetMemoLexer(memoScript, 0);
    ::SendMessageW(memoScript, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    // The progress panel says what the wait is for while the script is generated.
    lblProgress->SetCaption(L"Generating script...");
    // The generator runs inside this call and reports no progress here, so neither the bar nor the
    // cancel button would work. Both are made visible again below, because the panel is shared
    // with other waits.
    pbProgress->SetVisible(false);
    btnCancel->SetVisible(false);
    // The panel is raised above the memo and painted at once by the calls below; otherwise it
    // would not appear until the generator has returned.
    pnlProgress->SetVisible(true);
    ::SetWindowPos(pnlProgress->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::UpdateWindow(Handle());
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    std::wstring script;
    try {
        script = cmpProj->GenerateSyncSQL();
    } catch (const std::exception& e) {
        // The exception ends here, so the cursor and the panel are restored below in either case.
        // After a failure the script stays empty.
        ShowError(L"Generating script failed: " + ExceptionText(e));
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    pnlProgress->SetVisible(false);
    pbProgress->SetVisible(true);
    btnCancel->SetVisible(true);
    if (!cmpProj->genErrors.empty()) LogWrite(L"Schema compare: unresolved template macros: " + cmpProj->genErrors);
    ::SendMessageW(memoScript, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(script.c_str()));
    // The lexer follows the target's kind, as the script is meant to run there. Above 10,000,000
    // characters the text stays without highlighting.
    if (script.size() <= 10000000) SharedRes().SetMemoLexer(memoScript, int(cmpProj->SideKind(1)));
    // Needs the new text in the memo, since it reads the script back from there.
    UpdateSubstFields();
    UpdateButtons();
    ::SetFocus(memoScript);
}

void TfmSchemaCompare::RunSyncAction() {
    // Read from the editor, so the user's changes and filled-in fields are saved or run too.
    const std::wstring text = ScriptText();
    TSchCmpSide& trg = cmpProj->objInfo[1];
    std::vector<std::wstring> levels;
    // Levels are counted from 1: a root level of 2 gives two names for the file name, a root level
    // of 0 gives none.
    for (int l = 1; l <= cmpProj->rootLevel; ++l) levels.push_back(cmpProj->LevelName(nullptr, 1, true, l));
    const TConnectPref* stored = trg.am ? trg.am->StoredConn() : nullptr;
    const std::wstring fileName = SyncScriptFileName(stored ? stored->Caption() : std::wstring(), levels);
    auto saveTo = [&](const std::wstring& path) {
        // The file starts with the UTF-8 byte order mark, so editors recognise the encoding.
        // Returns true when the file was written; a failure has by then been shown to the user.
        const std::string err = SaveFileWhole(path, "\xEF\xBB\xBF" + EncodeUtf8(text));
        if (!err.empty()) ShowError(L"Cannot save \"" + path + L"\": " + DecodeUtf8(err));
        return err.empty();
    };
    if (rbAction[0]->Checked()) {
        TSaveDialog dlg(nullptr);
        dlg.FTitle = L"Save Schema Synchronization Script";
        dlg.FDefaultExt = L"sql";
        dlg.FFilter = L"SQL files (*.sql)|*.sql|All Files (*.*)|*.*";
        dlg.FFileName = fileName;
        dlg.FOptions = {ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
        // Cancelling the file dialog changes nothing, and the window stays open after saving.
        if (dlg.Execute()) {
            scriptFile_ = dlg.FFileName;
            saveTo(dlg.FFileName);
        }
    } else if (rbAction[1]->Checked()) {
        std::wstring dbName;
        const TDbType kind = cmpProj->SideKind(1);
        // A database name is passed along just for kinds without two-part naming, and when the
        // compare was made at level 1 or below.
        if (!IsTwoPartNaming(kind) && cmpProj->rootLevel >= 1) dbName = cmpProj->LevelName(nullptr, 1, true, 1);
        const std::wstring conn = trg.am ? trg.am->GetConnInfo(false, dbName.empty() ? nullptr : dbName.c_str()) : L"";
        // The host's own editor comes first. If there is none or it declines, the script goes to
        // the temporary folder and an external program is started with that file.
        if (host.openInEditor && host.openInEditor(text, fileName, dbName, conn)) {
            Close();
            return;
        }
        const std::wstring path = host.tempDir + fileName;
        // If the file cannot be written the window stays open, so the script is not lost.
        if (!saveTo(path)) return;
        scriptFile_ = path;
        // The path is quoted because it may contain blanks, which would otherwise split it into
        // several arguments.
        if (host.startProgram && !host.startProgram(host.editorProgram, L"\"" + path + L"\""))
            ShowError(L"Cannot start \"" + host.editorProgram + L"\".");
        Close();
        return;
    } else {
        // Executing runs the script on the target's connection; what it said is listed below.
        MemoGotoPos(memoScript, 0);
        wasExecuted = true;
        lvExecMsgs->ClearItems();
        lvExecMsgs->SetVisible(true);
        // The script runs on the connection of side 1, the target. Without one, the reason goes
        // into the message list and lastExecError, and nothing is executed.
        TDBManager* dbm = trg.am ? trg.am->dbm.get() : nullptr;
        if (!dbm) {
            lastExecError = L"Destination connection failed.";
            TListItem* li = lvExecMsgs->AddItem(L"");
            li->SubItems->Add(lastExecError);
            li->Update();
        } else {
            TExecMsgArr msgs;
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            const bool ok = ExecuteScript(text, *dbm, trg.am->pref ? trg.am->pref->batchDelim : std::wstring(), msgs);
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
            for (const TExecMessage& m : msgs) {
                // A message without a line number gets an empty first cell instead of 0.
                TListItem* li = lvExecMsgs->AddItem(m.errLine > 0 ? std::to_wstring(m.errLine) : L"");
                li->SubItems->Add((m.errType == 0 ? L"Error: " : L"") + m.errMsg);
                li->Update();
                // Type 0 is an error. The first one is kept, as later ones often just follow from
                // it.
                if (m.errType == 0 && lastExecError.empty()) lastExecError = m.errMsg;
            }
            TListItem* li = lvExecMsgs->AddItem(L"");
            li->SubItems->Add(ok ? L"The script was executed." : L"The script was executed with errors.");
            li->Update();
            // What the target's catalogue held below the compared context is stale now. Only that
            // goes: the context object itself stays, so the scope tree's checked nodes (which hold
            // it) still name it when the compare runs again.
            const int level = std::clamp(cmpProj->rootLevel, 0, 4);
            // Done after a failed run too, because statements before the error may already have
            // changed the target.
            if (trg.am && trg.am->cache) {
                if (PCacheObject ctx = trg.ad.pobj[level])
                    trg.am->cache->ClearObjSub(ctx);
                else
                    trg.am->cache->Clear(true);
            }
        }
        // The message list has just become visible and needs its place on the page.
        Layout();
        UpdateButtons();
    }
}

// ---- page 3: the report ----

void TfmSchemaCompare::CreatePage3() {
    TPanel* p = pages[3];
    pnlReportBar = NewControl<TPanel>(this, p, L"pnlReportBar", 0, 0, 10, 32);
    pnlReportBar->FBevelOuter = bvNone;
    pnlReportBar->FShowCaption = false;
    pnlReportBar->SetAlign(alTop);
    pnlReport = NewControl<TPanel>(this, p, L"pnlReport", 0, 32, 10, 10);
    pnlReport->FBevelOuter = bvNone;
    pnlReport->FShowCaption = false;
    pnlReport->SetAlign(alClient);
    static const wchar_t* const caps[4] = {L"Print...", L"Preview...", L"Save as PDF...", L"Save as XLS..."};
    for (int i = 0; i < 4; ++i) {
        static const wchar_t* const names[4] = {L"btnPrint", L"btnPreview", L"btnPdf", L"btnXls"};
        btnRep[i] = NewControl<TButton>(this, pnlReportBar, names[i], kMargin + i * 110, 4, 104, 24, caps[i]);
        btnRep[i]->OnClick = [this, i](TObject*) {
            // There is no pane until a report has been made, nor if creating it failed.
            if (!FReportPan) return;
            try {
                // Saving as XLS goes through SaveToFile. The other buttons map to ShowReport
                // modes: 0 "Print..." to 1, 1 "Preview..." to 0 and 2 "Save as PDF..." to 2.
                if (i == 3)
                    FReportPan->SaveToFile(2, L"SchemaCompare");
                else
                    FReportPan->ShowReport(i == 0 ? 1 : i == 1 ? 0 : 2);
            } catch (const std::exception& e) {
                ShowError(ExceptionText(e));
            }
        };
    }
}

void TfmSchemaCompare::btnReportClick() {
    // The rows are used twice: for the texts around the report and for the table itself.
    const std::vector<TSchCmpReportRow> rows = ReportRows(*cmpProj);
    TSchCmpReportFacts facts;
    facts.generatedAt = NowText();
    facts.srcTree = treeCaption[0];
    facts.trgTree = treeCaption[1];
    facts.srcRules = cmpProj->objInfo[0].pref ? cmpProj->objInfo[0].pref->Caption() : L"None";
    facts.trgRules = cmpProj->objInfo[1].pref ? cmpProj->objInfo[1].pref->Caption() : L"None";
    // The rows of both option lists stand in the order of their tables, so a row number is also
    // the index of its caption. Adding an option means changing these counts too.
    for (int i = 0; i < 7; ++i)
        if (ListView_GetCheckState(lvIgnore->Handle(), i)) facts.ignored.push_back(kSchCmpIgnoreOptions[i].caption);
    for (int i = 0; i < 2; ++i)
        if (ListView_GetCheckState(lvSync->Handle(), i)) facts.synchronized.push_back(kSchCmpSyncOptions[i].caption);
    facts.notCompared = objTypes.NotCompared();
    const TSchCmpReportTexts texts = ReportTexts(facts, rows);
    // May be null when the target has no connection; the table is built with it all the same.
    TDBManager* dbm = cmpProj->objInfo[1].am ? cmpProj->objInfo[1].am->dbm.get() : nullptr;
    // The pane of the last report is destroyed before a new one is made, and the pointer is
    // cleared at once so that the buttons do nothing if the creation below fails.
    if (FReportPan) DestroyPaneWindow(FReportPan);
    FReportPan = nullptr;
    SetPage(3);
    FReportPan = CreateTablePan(ReportTable(dbm, rows), pnlReport->Handle());
    if (FReportPan) {
        // The titles are handed to the pane after its creation, so they are skipped when there is
        // no pane.
        FReportPan->repTitle = texts.title;
        FReportPan->repHeader1 = texts.header1;
        FReportPan->repHeader2 = texts.header2;
        FReportPan->repFooter = texts.footer;
    }
    // Gives the new pane its size, as it was created after the page was shown.
    Layout();
}

} // namespace qv
