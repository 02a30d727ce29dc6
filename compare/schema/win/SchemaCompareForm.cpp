// The window, its set-up page, the compare run and the buttons; the result, script and report
// pages are in SchCmpResultPages.cpp.
#include "compare/schema/win/SchemaCompareForm.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "assist/cache/AssistUnit.h"
#include "compare/win/CompareSelTreeFrame.h"
#include "compare/schema/win/SchCmpDdlView.h"
#include "db/DbUnit.h"
#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/ToolPrefs.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/win/ContextMenuRoute.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/DockPan.h"
#include "exec/results/win/TablePan.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

// kSideW is the width of the right-hand column on the set-up page, and kBarH the strip under the
// pages that holds the buttons and the message line. Layout derives the positions on both from
// these numbers.
constexpr int kMargin = 8, kButtonW = 80, kButtonH = 25, kBarH = 40, kSideW = 330;
TBaseForm* gLast = nullptr; // the form variable InitForm keeps
// The windows that exist now, in the order they were made: the constructor appends, the destructor
// erases.
std::vector<TfmSchemaCompare*> gOpen;
// The unit's cancel flag: set by the progress panel's cancel, by Back and by closing; cleared
// when a compare starts; the progress callback's answer.
bool gCancel = false;

// Lets the window react while a compare occupies this thread. At most 64 messages are handled per
// call, so a steady stream of them cannot hold up the compare. A WM_QUIT taken from the queue here
// is posted again, because the outer message loop has to see it to end.
void PumpWindowMessages() {
    MSG msg;
    for (int i = 0; i < 64 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Appends the n options to an empty list, so that row i is option i; RunCompare reads the checks
// back by the same index. The list needs its check box style before this call, or the states set
// here would be lost.
void SetListChecks(TListView* lv, const TSchCmpOption* opts, int n) {
    for (int i = 0; i < n; ++i) {
        lv->AddItem(opts[i].caption);
        ListView_SetCheckState(lv->Handle(), i, opts[i].byDefault);
    }
}

bool ListChecked(TListView* lv, int i) { return ListView_GetCheckState(lv->Handle(), i) != 0; }

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so a null node,
// an empty one and one with other data all end as nullptr.
TObjTypeNode* ObjTypeOf(PVirtualNode n) {
    auto* p = n ? std::any_cast<TObjTypeNode*>(&n->Data) : nullptr;
    return p ? *p : nullptr;
}

} // namespace

// ---- the result tree control ----

QV_IMPLEMENT_CLASS(TSchCmpResultTree);
void TSchCmpResultTree::DefineProps(TClassBuilder<TSchCmpResultTree>&) {}

TSchCmpResultTree::TSchCmpResultTree(TComponent* owner) : TVirtualStringTree(owner) {}

// Null for no node and for a node whose data is not an item pointer; callers have to test the
// result.
TSchCmpItem* TSchCmpResultTree::ItemOf(PVirtualNode node) {
    auto* p = node ? std::any_cast<TSchCmpItem*>(&node->Data) : nullptr;
    return p ? *p : nullptr;
}

// Reports a left click before the base class handles it, so the handler still sees the selection
// as it was. The message goes on to the base class in either case.
void TSchCmpResultTree::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN && OnLeftClick) {
        const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
        const TVTHitInfo hit = GetHitTestInfoAt(x, y);
        if (hit.node && hit.column >= 0) {
            // Left edge of the clicked column in client coordinates, with the horizontal scroll
            // taken off. With columns 100 and 60 wide and a scroll of 30, column 1 starts at 70,
            // and a click at x = 85 is passed on as 15.
            int left = -Model().OffsetX();
            for (int c = 0; c < hit.column && c < ColumnCount(); ++c) left += ColumnWidth(c);
            if (ColumnCount() == 0) left = -Model().OffsetX();
            OnLeftClick(hit.node, hit.column, x - left);
        }
    }
    TVirtualStringTree::WndProc(m);
}

// ---- the bottom line's picture ----

QV_IMPLEMENT_CLASS(TSchCmpMsgPicture);
void TSchCmpMsgPicture::DefineProps(TClassBuilder<TSchCmpMsgPicture>&) {}

void TSchCmpMsgPicture::Paint(HDC dc, const RECT& client) {
    // A red disc with a white cross for an error, a blue one with a white "i" for a note.
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    HBRUSH b = ::CreateSolidBrush(error ? RGB(210, 40, 40) : RGB(40, 100, 210));
    HGDIOBJ ob = ::SelectObject(dc, b);
    // Without a pen the ellipse is filled but gets no outline. The old pen and brush go back into
    // the DC before the brush is deleted, since GDI objects must not be deleted while selected.
    HGDIOBJ op = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Ellipse(dc, 1, 1, 16, 16);
    ::SelectObject(dc, op);
    ::SelectObject(dc, ob);
    ::DeleteObject(b);
    HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    // op is used a second time: the DC had its original pen back, so this call returns that pen
    // again, to be restored before the white one is deleted.
    op = ::SelectObject(dc, pen);
    if (error) {
        ::MoveToEx(dc, 5, 5, nullptr);
        ::LineTo(dc, 11, 11);
        ::MoveToEx(dc, 11, 5, nullptr);
        ::LineTo(dc, 5, 11);
    } else {
        ::MoveToEx(dc, 8, 7, nullptr);
        ::LineTo(dc, 8, 12);
        ::MoveToEx(dc, 8, 4, nullptr);
        ::LineTo(dc, 8, 5);
    }
    ::SelectObject(dc, op);
    ::DeleteObject(pen);
}

// ---- the window ----

QV_IMPLEMENT_CLASS(TfmSchemaCompare);
void TfmSchemaCompare::DefineProps(TClassBuilder<TfmSchemaCompare>&) {}

// Builds all four pages up front and shows the first. The host data is not there yet:
// ShowSchemaCompare assigns it after construction, so nothing called from here may count on rule
// sets or connections.
TfmSchemaCompare::TfmSchemaCompare(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSchemaCompare");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    Constraints().MinWidth = 760;
    Constraints().MinHeight = 520;
    HandleNeeded();
    SetClientWidth(980);
    SetClientHeight(660);
    cmpProj = std::make_unique<TSchemaCompare>();
    SharedRes().imgChBoxes.Register(FillCheckStateImages);
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
    for (int i = 0; i < 4; ++i) {
        static const wchar_t* const names[4] = {L"tabData", L"tabCompare", L"tabSynchSchema", L"tabReport"};
        // As large as the form's client from the start: a page's aligned bars keep the heights
        // they are made with only when the page has room for them.
        pages[i] = NewControl<TPanel>(this, this, names[i], 0, 0, ClientWidth(), ClientHeight() - 40);
        pages[i]->FBevelOuter = bvNone;
        pages[i]->FShowCaption = false;
        pages[i]->SetVisible(i == 0);
    }
    btnClose = NewControl<TButton>(this, this, L"btnClose", 0, 0, kButtonW, kButtonH, L"Close");
    btnBack = NewControl<TButton>(this, this, L"btnBack", 0, 0, kButtonW, kButtonH, L"Back");
    btnNext = NewControl<TButton>(this, this, L"btnNext", 0, 0, kButtonW, kButtonH, L"Next");
    btnReport = NewControl<TButton>(this, this, L"btnReport", 0, 0, kButtonW, kButtonH, L"Report");
    pnlMsgImage = NewControl<TSchCmpMsgPicture>(this, this, L"pnlMsgImage", 0, 0, 16, 16);
    lblError = NewControl<TLabel>(this, this, L"lblError", 0, 0, 400, 16);
    lblError->SetHint(L"Detailed information about schema compare query errors is written to Quorvane  log file.");
    lblError->SetShowHint(true);
    btnClose->OnClick = [this](TObject*) { Close(); };
    btnBack->OnClick = [this](TObject*) { btnBackClick(); };
    btnNext->OnClick = [this](TObject*) { btnNextClick(); };
    btnReport->OnClick = [this](TObject*) { btnReportClick(); };

    pnlProgress = NewControl<TPanel>(this, this, L"pnlProgress", 0, 0, 420, 96);
    pnlProgress->FShowCaption = false;
    lblProgress = NewControl<TLabel>(this, pnlProgress, L"lblProgress", 12, 10, 396, 16, L"Comparing...");
    pbProgress = NewControl<TProgressBar>(this, pnlProgress, L"pbProgress", 12, 32, 396, 18);
    // The scale of the progress values: CompareProgress clamps what it gets to 0..1000.
    pbProgress->SetRange(0, 1000);
    btnCancel = NewControl<TButton>(this, pnlProgress, L"btnCancel", 170, 60, kButtonW, kButtonH, L"Cancel");
    // Only raises the flag. The compare learns of it from the return value of its next progress
    // call, so it goes on until then.
    btnCancel->OnClick = [this](TObject*) { gCancel = true; };
    pnlProgress->SetVisible(false);

    CreatePage0();
    CreatePage1();
    CreatePage2();
    CreatePage3();
    // Attached after the pages are built, because Layout moves controls that the CreatePage
    // methods make.
    OnResize = [this](TObject*) { Layout(); };
    // Closing has two courses. While a compare runs, the window is just hidden and the request
    // noted; RunCompare then calls Close again with isComparing false, and this handler runs
    // through to the saving of the filters and CloseForm.
    OnClose = [this](TObject*, TCloseAction& a) {
        gCancel = true;
        if (isComparing) {
            // The engine is still on this thread's stack: the window goes once it has returned.
            closeRequested = true;
            a = caNone;
            SetVisible(false);
            return;
        }
        // A failed save is logged and does not keep the window open. Without a filters file the
        // changes last no longer than the window.
        if (FFilters.Modified) {
            std::wstring err;
            if (!host.filtersFile.empty() && !FFilters.Save(host.filtersFile, err))
                LogWrite(L"Schema compare filters: " + err);
        }
        CloseForm(a);
    };
    InitForm(&gLast, L"Schema Compare", bfSaveState);
    TakeSplitters();
    gOpen.push_back(this);
    SetPage(0);
    Layout();
}

// Releases what was made as plain windows and GDI objects: the report pane, the script editor and
// the brush. The editor is checked with IsWindow because its window may already have been
// destroyed.
TfmSchemaCompare::~TfmSchemaCompare() {
    std::erase(gOpen, this);
    if (FReportPan) DestroyPaneWindow(FReportPan);
    if (memoScript && ::IsWindow(memoScript)) ::DestroyWindow(memoScript);
    if (redBrush_) ::DeleteObject(redBrush_);
}

// The answer depends on taskName, which AdjustForCommand sets, so a job compare window reports
// itself as a schema compare until that call.
TBaseForm::TToolInfo TfmSchemaCompare::GetToolInfo() {
    TToolInfo t;
    t.cmd = taskName == L"Jobs" ? cmdCompareJobs : cmdCompareSchema;
    return t;
}

// Builds the set-up page. A change in the object tree refills the rule combos, and these in turn
// refill the object type list; UpdateButtons comes last in each of the handlers because it reads
// the state of the tree and the combos.
void TfmSchemaCompare::CreatePage0() {
    TPanel* p = pages[0];
    objTree = new TfrmCompareSelTree(this);
    objTree->SetName(L"objTree");
    objTree->SetParent(p);
    objTree->SetObjTypes(ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView) | ObjBit(otProc) | ObjBit(otFunc) |
                         ObjBit(otTblFunc) | ObjBit(otSynonym) | ObjBit(otSequence) | ObjBit(otObjType) |
                         ObjBit(otPackage));
    objTree->OnChange = [this] {
        UpdateRules();
        UpdateButtons();
    };
    rgScope = NewControl<TGroupBox>(this, p, L"rgScope", 0, 0, kSideW, 64, L"Scope");
    static const wchar_t* const scopes[4] = {L"Server", L"Database", L"Schema", L"Object"};
    for (int i = 0; i < 4; ++i) {
        static const wchar_t* const names[4] = {L"rbServer", L"rbDatabase", L"rbSchema", L"rbObject"};
        // Two by two: i % 2 gives the column and i / 2 the row, so button 3 (Object) lands at x =
        // 162, y = 38. The index is also cast to the scope value, so the order of the buttons must
        // stay that of the enumeration.
        rbScope[i] = NewControl<TRadioButton>(this, rgScope, names[i], 12 + (i % 2) * 150, 18 + (i / 2) * 20, 140, 18,
                                              scopes[i]);
        rbScope[i]->OnClick = [this, i](TObject*) {
            // UpdateRules checks the button that matches the tree's scope. Should that fire this
            // handler again, the equal scope ends it here instead of starting another round.
            if (objTree->Scope() == TSelectionScrope(i)) return;
            objTree->SetScope(TSelectionScrope(i));
            UpdateRules();
            UpdateButtons();
        };
    }
    rbScope[ssSchema]->SetChecked(true);
    gbRules = NewControl<TGroupBox>(this, p, L"gbRules", 0, 0, kSideW, 112, L"Schema Compare Rules");
    lblSrc = NewControl<TLabel>(this, gbRules, L"lblSrc", 10, 22, 52, 16, L"Source:");
    cbSrcRule = NewControl<TComboBox>(this, gbRules, L"cbSrcRule", 64, 18, kSideW - 76, 21);
    lbSrcName = NewControl<TLabel>(this, gbRules, L"lbSrcName", 64, 42, kSideW - 76, 16);
    lblTrg = NewControl<TLabel>(this, gbRules, L"lblTrg", 10, 66, 52, 16, L"Target:");
    cbTrgRule = NewControl<TComboBox>(this, gbRules, L"cbTrgRule", 64, 62, kSideW - 76, 21);
    lbTrgName = NewControl<TLabel>(this, gbRules, L"lbTrgName", 64, 86, kSideW - 76, 16);
    for (TComboBox* cb : {cbSrcRule, cbTrgRule}) {
        cb->SetStyle(csDropDownList);
        // Tag holds the database kind the combo was last filled for, -1 for none. UpdateRuleSide
        // needs it to file the old choice under the right kind.
        cb->SetTag(-1);
        cb->OnChange = [this](TObject*) {
            FillObjTypes();
            UpdateButtons();
        };
    }
    for (TLabel* l : {lbSrcName, lbTrgName}) {
        l->Font()->FColor = TColor(RGB(0, 102, 204));
        l->SetShowHint(true);
    }
    lbSrcName->OnClick = [this](TObject*) { objTree->ShowChecked(0); };
    lbTrgName->OnClick = [this](TObject*) { objTree->ShowChecked(1); };

    gbCompare = NewControl<TGroupBox>(this, p, L"gbCompare", 0, 0, kSideW, 200, L"Compare");
    // The result tree class is used for this list too, because its OnLeftClick gives the position
    // within the column, which the check box hit test needs.
    auto* types = new TSchCmpResultTree(this);
    lvObjTypes = types;
    lvObjTypes->SetName(L"lvObjTypes");
    lvObjTypes->SetParent(gbCompare);
    lvObjTypes->FShowHeader = false;
    lvObjTypes->Model().OnGetText = [](TVirtualTree&, PVirtualNode n, int) {
        TObjTypeNode* t = ObjTypeOf(n);
        return t ? t->text : std::wstring();
    };
    // Draws the check box and, 18 pixels further on, the type's picture, then moves the text 38
    // pixels to the right to clear both. The click handler below relies on the 18 pixels of the
    // box.
    lvObjTypes->OnDrawCellImage = [](TVirtualStringTree&, HDC dc, PVirtualNode n, int col, const RECT& cell,
                                     int& textLeft) {
        TObjTypeNode* t = ObjTypeOf(n);
        if (!t || col != 0) return;
        const int y = cell.top + (cell.bottom - cell.top - 16) / 2;
        ImageList_Draw(SharedRes().imgChBoxes.Handle(), t->state, dc, textLeft, y, ILD_TRANSPARENT);
        ImageList_Draw(SharedRes().ilSchCmpObj.Handle(), t->image, dc, textLeft + 18, y, ILD_TRANSPARENT);
        textLeft += 38;
    };
    types->OnLeftClick = [this](PVirtualNode n, int col, int x) {
        TObjTypeNode* t = ObjTypeOf(n);
        // The box starts after one indent per level plus one for the root. With an indent of 20,
        // the box of a level 1 node covers x = 40 to 57; clicks to the left or right of it leave
        // the state alone.
        const int boxLeft = int(n->Level() + 1) * lvObjTypes->FIndent;
        if (t && col == 0 && x >= boxLeft && x < boxLeft + 18) ToggleObjType(t);
    };
    lvObjTypes->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key != VK_SPACE) return;
        if (TObjTypeNode* t = ObjTypeOf(lvObjTypes->Model().GetFirstSelected())) ToggleObjType(t);
        // Marks the key as handled, so the space bar does nothing else in the tree, even with no
        // node selected.
        key = 0;
    };
    pmObjTypes = new TPopupMenu(this);
    lvObjTypes->OnContextPopup = [this](TVirtualStringTree&, int x, int y) {
        // The menu is built anew for each call, so its items are enabled by the state of the
        // moment: the object items need a filled list, the attribute items a selected type that
        // has children.
        TPopupMenu menu(nullptr);
        const bool any = !objTypes.roots.empty();
        TObjTypeNode* sel = ObjTypeOf(lvObjTypes->Model().GetFirstSelected());
        const bool kids = sel && !sel->kids.empty();
        // Repainting is enough after a change of state: the tree's nodes point at the objTypes
        // nodes, and the drawing reads the state from there.
        auto all = [this](bool on) {
            objTypes.SetAllTypes(on);
            lvObjTypes->Invalidate();
        };
        auto attrs = [this](bool on) {
            // The selection is read again when the item is chosen, rather than keeping the node
            // found when the menu was built.
            if (TObjTypeNode* s = ObjTypeOf(lvObjTypes->Model().GetFirstSelected())) objTypes.SetAttributes(s, on);
            lvObjTypes->Invalidate();
        };
        AddMenuItem(
            &menu, menu.Items(), L"Select all Objects", [all] { all(true); }, any);
        AddMenuItem(
            &menu, menu.Items(), L"Unselect all Objects", [all] { all(false); }, any);
        AddMenuItem(&menu, menu.Items(), L"-", nullptr);
        AddMenuItem(
            &menu, menu.Items(), L"Select all Attributes", [attrs] { attrs(true); }, kids);
        AddMenuItem(
            &menu, menu.Items(), L"Unselect all Attributes", [attrs] { attrs(false); }, kids);
        // The position arrives in the tree's client coordinates, while Popup is given screen
        // coordinates.
        POINT pt{x, y};
        ::ClientToScreen(lvObjTypes->Handle(), &pt);
        menu.Popup(pt.x, pt.y, Handle());
    };
    gbIgnore = NewControl<TGroupBox>(this, p, L"gbIgnore", 0, 0, kSideW, 150, L"Ignore");
    lvIgnore = NewControl<TListView>(this, gbIgnore, L"lvIgnore", 8, 18, kSideW - 16, 124);
    gbSync = NewControl<TGroupBox>(this, p, L"gbSync", 0, 0, kSideW, 66, L"Synchronize");
    lvSync = NewControl<TListView>(this, gbSync, L"lvSync", 8, 18, kSideW - 16, 40);
    for (TListView* lv : {lvIgnore, lvSync}) {
        lv->FShowColumnHeaders = false;
        lv->FReadOnly = true;
        lv->AddColumn(L"", kSideW - 40);
        ::SendMessageW(lv->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
        ::SetWindowLongPtrW(lv->Handle(), GWL_STYLE, ::GetWindowLongPtrW(lv->Handle(), GWL_STYLE) | LVS_NOCOLUMNHEADER);
    }
    // The counts 2 and 7 are those of the arrays RunCompare reads the checks into; a new option
    // has to be added in both places.
    SetListChecks(lvSync, kSchCmpSyncOptions, 2);
    SetListChecks(lvIgnore, kSchCmpIgnoreOptions, 7);
}

// Places everything by hand from the client size. The guard stops a nested call, as resizing
// children or panes can lead back here.
void TfmSchemaCompare::Layout() {
    if (inLayout_) return;
    inLayout_ = true;
    const int w = ClientWidth(), h = ClientHeight();
    const int pageH = std::max(100, h - kBarH);
    for (TPanel* p : pages) p->SetBounds(0, 0, w, pageH);
    // The buttons are set from the right edge inwards. For a client of 980 x 660 the page is 620
    // high, the buttons stand at y = 627, and Close, Next, Back and Report start at x = 892, 806,
    // 720 and 628.
    const int by = pageH + (kBarH - kButtonH) / 2;
    btnClose->SetBounds(w - kMargin - kButtonW, by, kButtonW, kButtonH);
    btnNext->SetBounds(w - kMargin - 2 * kButtonW - 6, by, kButtonW, kButtonH);
    btnBack->SetBounds(w - kMargin - 3 * kButtonW - 12, by, kButtonW, kButtonH);
    btnReport->SetBounds(w - kMargin - 4 * kButtonW - 24, by, kButtonW, kButtonH);
    pnlMsgImage->SetBounds(kMargin, by + 4, 16, 16);
    // The width leaves room for the four buttons: at 980 it is 582, so the label ends at 612,
    // short of Report at 628.
    lblError->SetBounds(kMargin + 22, by + 5, std::max(50, w - 4 * kButtonW - 70 - kMargin), 16);
    pnlProgress->SetBounds((w - 420) / 2, (pageH - 96) / 2, 420, 96);
    LayoutPage0();
    LayoutPage1();
    // Script page: the editor, the substitution fields beside it, the action and messages below.
    if (memoScript) {
        // The substitution box takes 200 pixels and a gap of 6 from the editor, but only while it
        // is shown.
        const int sideW = gbSubst && gbSubst->Visible() ? 200 : 0;
        const int bottom = 96;
        ::MoveWindow(memoScript, kMargin, kMargin, w - 2 * kMargin - (sideW ? sideW + 6 : 0), pageH - bottom - kMargin,
                     TRUE);
        if (gbSubst) gbSubst->SetBounds(w - kMargin - 200, kMargin, 200, pageH - bottom - kMargin);
        if (lbSubst) lbSubst->SetBounds(8, 18, 184, std::max(20, pageH - bottom - kMargin - 26));
        rgSyncAction->SetBounds(kMargin, pageH - bottom + 6, 240, 84);
        lvExecMsgs->SetBounds(kMargin + 250, pageH - bottom + 10, std::max(50, w - 2 * kMargin - 250), 80);
    }
    if (FReportPan) {
        // The pane is not an aligned control of the page, so it is given its new size here and
        // then told to arrange its own content.
        FReportPan->site->SetBounds(0, 0, pnlReport->ClientWidth(), pnlReport->ClientHeight());
        FReportPan->OnResize();
    }
    inLayout_ = false;
}

// Stacks the option boxes in the right-hand column and gives the object tree the rest of the
// width. AdjustForCommand calls it as well, after hiding boxes.
void TfmSchemaCompare::LayoutPage0() {
    const int w = ClientWidth(), h = pages[0]->Height();
    const int sx = w - kSideW - kMargin;
    objTree->SetBounds(kMargin, kMargin, std::max(100, sx - 2 * kMargin), h - 2 * kMargin);
    const bool jobs = !taskName.empty();
    int y = kMargin;
    if (rgScope->Visible()) {
        rgScope->SetBounds(sx, y, kSideW, 64);
        y += 70;
    }
    gbRules->SetBounds(sx, y, kSideW, 110);
    y += 116;
    // Height kept for the Ignore and Synchronize boxes with their gaps: 228, or nothing for jobs,
    // where both are hidden. With a page height of 620 the Compare box starts at 194 and gets 620
    // - 194 - 8 - 228 = 190, which puts the bottom of the last box at 612. Below the minimum of 80
    // the lower boxes run off the page instead.
    const int lower = jobs ? 0 : 150 + 66 + 12;
    const int cmpH = std::max(80, h - y - kMargin - lower);
    gbCompare->SetBounds(sx, y, kSideW, cmpH);
    lvObjTypes->SetBounds(8, 18, kSideW - 16, cmpH - 26);
    y += cmpH + 6;
    gbIgnore->SetBounds(sx, y, kSideW, 150);
    y += 156;
    gbSync->SetBounds(sx, y, kSideW, 66);
}

// Turns the window into a job compare; for other commands it stays as built. It reads
// host.ruleSets, so the host has to be assigned first. From here on a non-empty taskName is what
// marks the job mode throughout the class.
void TfmSchemaCompare::AdjustForCommand(int cmd) {
    if (cmd != cmdCompareJobs) return;
    taskName = L"Jobs";
    SetCaption(L"Job Compare");
    gbRules->SetCaption(L"Job Compare Rules");
    uint32_t kinds = 0;
    // One bit per database kind that has a rule set for this task: kinds 1 and 4 give 0x12. Kinds
    // from 32 up have no bit in the mask and are left out.
    for (TSchemaComparePref* r : host.ruleSets)
        if (r && r->IsForTask(taskName) && int(r->dbType) < 32) kinds |= 1u << int(r->dbType);
    objTree->sel.allowDbTypes = kinds;
    gbIgnore->SetVisible(false);
    gbSync->SetVisible(false);
    rgScope->SetVisible(false);
    objTree->SetScope(ssConnection);
    objTree->sel.sameDBTypesOnly = true;
    LayoutPage0();
}

// Brings the page in line with the object tree. The type list comes last because it is built from
// the rule sets chosen in the two combos.
void TfmSchemaCompare::UpdateRules() {
    UpdateRuleSide(0, cbSrcRule, lbSrcName);
    UpdateRuleSide(1, cbTrgRule, lbTrgName);
    for (int i = 0; i < 4; ++i)
        if (rbScope[i]->Checked() != (objTree->Scope() == i)) rbScope[i]->SetChecked(objTree->Scope() == i);
    FillObjTypes();
}

// Refills one side's combo and name from the object checked in the tree. The choice made so far is
// kept per side and database kind, so it can come back when the user returns to a connection of
// that kind.
void TfmSchemaCompare::UpdateRuleSide(int side, TComboBox* cb, TLabel* name) {
    TSchCmpSide& s = cmpProj->objInfo[side];
    TAssistManager* am = nullptr;
    TAssistData ad;
    const bool ok = objTree->GetObject(side, am, ad);
    (side ? lblTrg : lblSrc)->SetEnabled(ok);
    cb->SetEnabled(ok);
    // Must come before the combo is cleared. The stored value is the index plus one, so 0 means
    // nothing chosen: item 2 is kept as 3.
    if (cb->Tag() >= 0 && cb->Tag() < 64) rulsSel[side][cb->Tag()] = cb->ItemIndex() + 1;
    auto handler = cb->OnChange;
    // Detached while the combo is refilled, so that no change event works on half-filled sets; the
    // handler goes back at the end of the method.
    cb->OnChange = nullptr;
    cb->Items()->Clear();
    std::vector<TSchemaComparePref*>& sets = side ? trgSets_ : srcSets_;
    sets.clear();
    if (ok && am && am->pref) {
        const TDbType kind = am->pref->dbType;
        cb->SetTag(int(kind));
        const TRuleChoice c = RuleChoices(host.ruleSets, kind, taskName, int(kind) < 64 ? rulsSel[side][kind] : 0);
        // Schema compares may run without rules, hence the extra first item. It shifts the combo
        // against the list of sets by one, which ChosenRules undoes.
        if (taskName.empty()) cb->Items()->Add(L"None");
        for (TSchemaComparePref* r : c.sets) {
            cb->Items()->Add(r->Caption());
            sets.push_back(r);
        }
        cb->SetItemIndex(c.selected);
        std::vector<std::wstring> levels;
        // Levels without an object are skipped, so the label is made up of just the names that
        // exist.
        for (int l = 1; l <= 3; ++l)
            if (ad.pobj[l]) levels.push_back(ad.pobj[l]->name());
        const TConnectPref* stored = am->StoredConn();
        const std::wstring text = SideNameLabel(levels, stored ? stored->Caption() : std::wstring());
        name->SetCaption(text);
        name->SetHint(text);
        s.am = am;
    } else {
        cb->SetTag(-1);
        name->SetCaption(L"");
    }
    name->SetVisible(ok);
    cb->OnChange = handler;
}

// Maps the combo's item to its rule set. In a schema compare item 0 is "None" and gives index -1,
// thus nullptr, while item 2 gives sets[1]; in a job compare the index is used as it is. A
// disabled combo or no selection gives nullptr too.
TSchemaComparePref* TfmSchemaCompare::ChosenRules(int side) const {
    TComboBox* cb = side ? cbTrgRule : cbSrcRule;
    const std::vector<TSchemaComparePref*>& sets = side ? trgSets_ : srcSets_;
    if (!cb->Enabled()) return nullptr;
    const int i = cb->ItemIndex() - (taskName.empty() ? 1 : 0);
    return i >= 0 && i < int(sets.size()) ? sets[std::size_t(i)] : nullptr;
}

// A side without a rule set passes an empty type list. The last argument is true just for a schema
// compare with at least one side checked.
void TfmSchemaCompare::FillObjTypes() {
    TSchemaComparePref* src = ChosenRules(0);
    TSchemaComparePref* trg = ChosenRules(1);
    objTypes.Fill(src ? src->objTypes : std::wstring(), trg ? trg->objTypes : std::wstring(),
                  taskName.empty() && (cbSrcRule->Enabled() || cbTrgRule->Enabled()));
    RefreshObjTypeTree();
}

// The tree's nodes hold raw pointers to nodes owned by objTypes, so the tree has to be rebuilt
// whenever Fill has changed them, before anything draws or clicks on it.
void TfmSchemaCompare::RefreshObjTypeTree() {
    TVirtualTree& m = lvObjTypes->Model();
    m.BeginUpdate();
    m.Clear();
    std::function<void(PVirtualNode, TObjTypeNode*)> add = [&](PVirtualNode parent, TObjTypeNode* t) {
        PVirtualNode n = m.AddChild(parent, t);
        for (auto& k : t->kids) add(n, k.get());
    };
    for (auto& r : objTypes.roots) add(nullptr, r.get());
    m.EndUpdate();
    lvObjTypes->Invalidate();
}

void TfmSchemaCompare::ToggleObjType(TObjTypeNode* node) {
    objTypes.Toggle(node);
    lvObjTypes->Invalidate();
}

// Gathers the state into plain facts and leaves the decision to SchCmpButtons; here the answer is
// just applied. To be called after each change of page, check, rule or compare state. A disabled
// combo counts as -1, apart from item 0, "None".
void TfmSchemaCompare::UpdateButtons() {
    TSchCmpButtonFacts f;
    f.page = page;
    f.jobs = !taskName.empty();
    f.bothChecked = objTree->CheckedCount() > 1;
    f.comparing = isComparing;
    f.targetRules = cmpProj->objInfo[1].pref != nullptr;
    f.executed = wasExecuted;
    f.srcRuleItem = cbSrcRule->Enabled() ? cbSrcRule->ItemIndex() : -1;
    f.trgRuleItem = cbTrgRule->Enabled() ? cbTrgRule->ItemIndex() : -1;
    f.rootAction = cmpProj->CmpRoot() ? cmpProj->CmpRoot()->trgAction : 0;
    f.loadErrors = cmpProj->loadErrors;
    f.diffCount = cmpProj->diffCount;
    const TSchCmpButtons b = SchCmpButtons(f);
    btnBack->SetEnabled(b.back);
    btnNext->SetEnabled(b.next);
    btnReport->SetVisible(b.report);
    lblError->SetCaption(b.message);
    lblError->SetVisible(!b.message.empty());
    pnlMsgImage->error = b.error;
    pnlMsgImage->SetVisible(!b.message.empty());
    pnlMsgImage->Invalidate();
}

void TfmSchemaCompare::SetPage(int p) {
    page = p;
    for (int i = 0; i < 4; ++i) pages[i]->SetVisible(i == p);
    UpdateButtons();
}

// Posts the step instead of running it, so the click is finished before a long compare or script
// run starts. The page travels with the message and selects the step in WndProc.
void TfmSchemaCompare::btnNextClick() {
    if (btnNext->Enabled()) ::PostMessageW(Handle(), WM_APP_SCHCMPSTEP, WPARAM(page), 0);
}

void TfmSchemaCompare::btnBackClick() {
    // Once the script has been run the old result no longer describes the target, so going back
    // compares again instead of showing it.
    if (page == 2 && wasExecuted) {
        RunCompare();
        return;
    }
    // Also stops a compare that is still running on page 1. The report page goes back to the
    // result, 3 to 1, the others one page: 2 to 1, 1 to 0.
    gCancel = true;
    SetPage(page == 3 ? 1 : std::max(0, page - 1));
}

void TfmSchemaCompare::WndProc(TMessage& m) {
    TBaseForm::WndProc(m);
    if (m.Msg == WM_APP_SCHCMPSTEP) {
        switch (m.WParam) {
            case 0:
                RunCompare();
                break;
            // The result page and the report page share the same next step, the script.
            case 1:
            case 3:
                ShowSyncScript();
                break;
            case 2:
                RunSyncAction();
                break;
        }
    }
}

// Reads both sides afresh from the object tree and drops the roots of the last compare. True only
// if both sides have an object and these are of the same type. On false the sides stay filled as
// far as they were found, which RunCompare uses for a one-sided load.
bool TfmSchemaCompare::PrepareSides() {
    bool ok[2];
    for (int side = 0; side < 2; ++side) {
        TSchCmpSide& s = cmpProj->objInfo[side];
        s.ad = TAssistData();
        s.root.reset();
        s.am = nullptr;
        ok[side] = objTree->GetObject(side, s.am, s.ad);
        s.srvVer = s.am && s.am->dbm ? s.am->dbm->ServerVsn : 0;
    }
    return ok[0] && ok[1] && cmpProj->objInfo[0].ad.qType == cmpProj->objInfo[1].ad.qType;
}

// Called by the engine on this thread during the compare; true asks it to stop. An empty message
// leaves the last text in place. Handling messages here is what lets Cancel, Back and closing take
// effect, so their handlers run in the middle of RunCompare.
bool TfmSchemaCompare::CompareProgress(const std::wstring& msg, int prg) {
    pbProgress->SetPosition(std::clamp(prg, 0, 1000));
    if (!msg.empty()) lblProgress->SetCaption(msg);
    PumpWindowMessages();
    return gCancel;
}

// Runs the compare from start to end on this thread: settle the sides, clear the old result,
// collect the options, run the engine, fill the result page. With one usable side it is copied to
// the other and hasTarget is false, so the engine still finds both filled.
void TfmSchemaCompare::RunCompare() {
    TSchemaCompare& c = *cmpProj;
    const bool hasTarget = PrepareSides();
    if (hasTarget) {
        c.objInfo[0].pref = ChosenRules(0);
        c.objInfo[1].pref = ChosenRules(1);
    } else if (c.objInfo[0].am) {
        // Reached with only a source, and also when both sides are checked but differ in type: the
        // source then stands for both.
        c.objInfo[0].pref = ChosenRules(0);
        c.objInfo[1].am = c.objInfo[0].am;
        c.objInfo[1].ad = c.objInfo[0].ad;
        c.objInfo[1].pref = c.objInfo[0].pref;
        c.objInfo[1].srvVer = c.objInfo[0].srvVer;
    } else if (c.objInfo[1].am) {
        c.objInfo[1].pref = ChosenRules(1);
        c.objInfo[0].am = c.objInfo[1].am;
        c.objInfo[0].ad = c.objInfo[1].ad;
        c.objInfo[0].pref = c.objInfo[1].pref;
        c.objInfo[0].srvVer = c.objInfo[1].srvVer;
    } else {
        return;
    }
    if (!hasTarget && c.objInfo[0].ad.qType == qtNone) return;
    c.hasTarget = hasTarget;
    wasExecuted = false;
    // The layout of the result page for one side or two.
    ddl->SetOneSided(!hasTarget);
    tv[1]->SetVisible(hasTarget);
    resultSplitter_->SetVisible(hasTarget);
    for (TCheckBox* b : {chbSourceOnly, chbTargetOnly, chbIdentical, chbDifferent}) b->SetEnabled(hasTarget);
    ddl->DoCompareText(L"", L"");
    ddl->SetStatus(L"");
    ddl->SetVisible(false);
    // The nodes refer to items of the last result, so trees and node maps are emptied before the
    // engine builds new ones.
    tv[0]->Model().Clear();
    tv[1]->Model().Clear();
    nodeOf_[0].clear();
    nodeOf_[1].clear();
    SetPage(1);
    LayoutPage1();
    pnlProgress->SetVisible(true);
    ::SetWindowPos(pnlProgress->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    lblProgress->SetCaption(L"Comparing...");
    pbProgress->SetPosition(0);
    // Set before UpdateButtons, which reads it, and before any message is handled, because OnClose
    // decides by it whether the window may go.
    isComparing = true;
    UpdateButtons();
    // Back and closing leave the flag set, and an old one would end this compare at its first
    // progress call.
    gCancel = false;
    c.progressProc = [this](const std::wstring& msg, int prg) { return CompareProgress(msg, prg); };
    c.ClearIgnoreTypes();
    depAttribs.clear();
    objTypes.BuildIgnoreList(c.ignoreTypes, depAttribs);
    bool sync[2], ignore[7];
    for (int i = 0; i < 2; ++i) sync[i] = ListChecked(lvSync, i);
    for (int i = 0; i < 7; ++i) ignore[i] = ListChecked(lvIgnore, i);
    c.ignoreFlags = SchCmpOptionFlags(sync, ignore);
    // An exception is kept as text and shown at the end, so the page is still filled with what
    // there is and the progress panel goes away.
    std::wstring failure;
    try {
        c.InitCompare();
        // The root names are read after InitCompare. If that call throws, the captions of the run
        // before stay.
        treeCaption[0] = L"Source " + c.objInfo[0].rootName;
        treeCaption[1] = L"Target " + c.objInfo[1].rootName;
        c.Compare();
    } catch (const std::exception& e) {
        failure = ExceptionText(e);
    }
    isComparing = false;
    c.progressProc = nullptr;
    // The window was closed during the compare. isComparing is already false, so Close now goes
    // through, and nothing of the form may be touched after it.
    if (closeRequested) {
        Close();
        return;
    }
    tv[0]->SetColumnText(0, treeCaption[0]);
    tv[1]->SetColumnText(0, treeCaption[1]);
    // The filter works on the filled trees, so this order matters.
    FillTrees();
    ApplyFilter();
    ddl->ignoreCase = (c.ignoreFlags & kIgnoreCase) != 0;
    ddl->ignoreBlanks = (c.ignoreFlags & kIgnoreBlanks) != 0;
    // Highlighting follows the target's database kind, or the source's when there is no target.
    ddl->SetLexer(int(c.SideKind(hasTarget ? 1 : 0)));
    ddl->SetVisible(true);
    pnlProgress->SetVisible(false);
    UpdateButtons();
    ShowSelectedDdl();
    if (!failure.empty()) ShowError(L"Schema compare failed: " + failure);
}

// The order counts: the host is assigned first, since the steps after it read it, then the command
// sets the mode, then the tree gets its connections and the context's objects, and last the rules
// and buttons follow from what is checked. A filters file that fails to load is reported, but the
// window still opens.
TfmSchemaCompare* ShowSchemaCompare(TSchCmpHost host, int cmd) {
    auto* f = new TfmSchemaCompare(nullptr);
    f->host = std::move(host);
    std::wstring err;
    if (!f->host.filtersFile.empty() && !f->FFilters.Load(f->host.filtersFile, err)) ShowError(err);
    f->AdjustForCommand(cmd);
    // Points into the form's own copy of the host; the parameter has been moved from and must not
    // be used here.
    const TDbTreeContext* ctx = f->host.ctx ? &*f->host.ctx : nullptr;
    f->objTree->SelectContextObjs(f->host.conns, f->host.ctxConn, ctx);
    f->UpdateRules();
    f->UpdateButtons();
    f->Show();
    return f;
}

// Returns a copy, so a window closing while a caller walks the list does not disturb the walk; the
// pointer to that window is dead from then on, though.
std::vector<TfmSchemaCompare*> OpenSchemaCompares() { return gOpen; }

} // namespace qv
