// The common controls over comctl32 v6: page control with tab sheets, list view, tree view,
// status bar, progress bar, up-down, date picker, rich edit and track bar; the image list
// component and the tool bar of tool buttons painted from one.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "ui/vcl/win/StdCtrls.h"

namespace qv {

class TTabSheet;

class TPageControl : public TWinControl {
    QV_CLASS(TPageControl, TWinControl)
public:
    explicit TPageControl(TComponent* owner);
    // Lets go of its sheets before they are freed as its children, so none reaches the page
    // list once it is gone.
    ~TPageControl() override;
    bool DefaultTabStop() const override { return true; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Pages(int i) const { return FPages.at(static_cast<std::size_t>(i)); }
    TTabSheet* ActivePage() const { return FActivePage; }
    // Shows that sheet and hides the others; nullptr hides all.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int i);
    TNotifyEvent OnChange;
    // The client rectangle the sheets fill (inside the tabs).
    RECT DisplayRect();

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    LRESULT NotifyMessage(NMHDR* hdr) override;
    void WndProc(TMessage& m) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void PlaceSheets();
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
};

class TTabSheet : public TCustomControl {
    QV_CLASS(TTabSheet, TCustomControl)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* pc);
    void SetCaption(const std::wstring& s) override;
    int PageIndex() const;
    void SetParentComponent(TComponent* parent) override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
};

class TListColumn : public TCollectionItem {
    QV_CLASS(TListColumn, TCollectionItem)
public:
    explicit TListColumn(TCollection* c) : TCollectionItem(c) {}
    std::wstring FCaption;
    int FWidth = 50;
    std::intptr_t FTag = 0; // the comparison kind of the column when sorting by it
    int Width() const;
    void SetWidth(int w);
};

class TListView;

class TListItem : public TObject {
public:
    explicit TListItem(TListView* owner);
    ~TListItem() override;
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    std::wstring Caption;
    TStringList* SubItems;
    void* Data = nullptr;
    int ImageIndex = -1; // in the view's small images; -1 none (shown after Update)
    // The item's position in the view now.
    int Index() const;
    // Redraws the item after Caption or SubItems changed.
    void Update();

private:
    TListView* FOwner;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
QV_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport);

// What of an item changes: its text, its picture or its state (selection, focus).
enum TItemChange { ctText, ctImage, ctState };
QV_ENUM(TItemChange, ctText, ctImage, ctState);
enum TCustomDrawStateItem {
    cdsSelected,
    cdsGrayed,
    cdsDisabled,
    cdsChecked,
    cdsFocused,
    cdsDefault,
    cdsHot,
    cdsMarked,
    cdsIndeterminate,
    cdsShowKeyboardCues,
    cdsNearHot,
    cdsOtherSideHot,
    cdsDropHilited
};
QV_ENUM(TCustomDrawStateItem, cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot,
        cdsMarked, cdsIndeterminate, cdsShowKeyboardCues, cdsNearHot, cdsOtherSideHot, cdsDropHilited);
// The system's custom-draw item states, bit for bit.
using TCustomDrawState = TSet<TCustomDrawStateItem>;
QV_EVENT_TYPE(TLVChangeEvent, void(TObject* Sender, TListItem* Item, TItemChange Change), L"Sender", L"Item",
              L"Change");
QV_EVENT_TYPE(TLVChangingEvent, void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange),
              L"Sender", L"Item", L"Change", L"AllowChange");
// DefaultDraw false: the item is left as the handler drew it.
QV_EVENT_TYPE(TLVCustomDrawItemEvent, void(TObject* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw),
              L"Sender", L"Item", L"State", L"DefaultDraw");
// The tip of an item under the mouse: InfoTip comes in empty; what the handler leaves there shows.
QV_EVENT_TYPE(TLVInfoTipEvent, void(TObject* Sender, TListItem* Item, std::wstring& InfoTip), L"Sender", L"Item",
              L"InfoTip");
QV_EVENT_TYPE(TLVColumnClickEvent, void(TObject* Sender, TListColumn* Column), L"Sender", L"Column");
QV_EVENT_TYPE(TLVCompareEvent, void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare),
              L"Sender", L"Item1", L"Item2", L"Data", L"Compare");

class TListView : public TWinControl {
    QV_CLASS(TListView, TWinControl)
public:
    explicit TListView(TComponent* owner);
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }
    ~TListView() override;
    TCollection* Columns() const { return FColumns; }
    TListColumn* Column(int i) const { return static_cast<TListColumn*>(FColumns->Items(i)); }
    TListColumn* AddColumn(const std::wstring& caption, int width);
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    // The items in the view's order.
    TListItem* Items(int i) const { return FItems.at(static_cast<std::size_t>(i)); }
    TListItem* AddItem(const std::wstring& caption);
    void DeleteItem(int i);
    void ClearItems();
    TListItem* Selected() const;
    int ItemIndex() const;
    void SetItemIndex(int i); // -1: nothing selected
    TViewStyle FViewStyle = vsReport;
    bool FShowColumnHeaders = true;
    bool FRowSelect = true;
    bool FReadOnly = true;
    bool FHideSelection = false;
    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    // An item changed (after OnChange), or is about to, which AllowChange may refuse.
    TLVChangeEvent OnItemChange;
    TLVChangingEvent OnItemChanging;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    // The tip shown while the mouse rests on an item (nothing set: the item's text when it is cut).
    TLVInfoTipEvent OnInfoTip;
    // The text colour of an item that is not selected: true with c set draws it so, false keeps
    // the view's own. Asked each time the item is drawn.
    std::function<bool(TListItem*, COLORREF& c)> OnItemTextColor;
    // The background of an item that is not selected, asked the same way.
    std::function<bool(TListItem*, COLORREF& c)> OnItemBackColor;
    // Draws over an item after the view painted it (the item's label rectangle).
    std::function<void(TListItem*, HDC dc, const RECT& label)> OnItemPostPaint;
    // Selects the item alone (nullptr: none).
    void SetSelected(TListItem* item);
    // The small images of the items (not owned; the caller frees the list after the view).
    void SetSmallImages(HIMAGELIST images);
    HIMAGELIST SmallImages() const { return FSmallImages; }
    // Sorts by OnCompare (LVM_SORTITEMS); the items take the view's new order.
    void AlphaSort();
    void WndProc(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    LRESULT NotifyMessage(NMHDR* hdr) override;

private:
    friend class TListItem;
    void InsertInWindow(TListItem* item, int index);
    void ReadOrderFromWindow();
    void SyncColumns();
    TCollection* FColumns;
    std::vector<TListItem*> FItems;
    HIMAGELIST FSmallImages = nullptr;
};

class TTreeView;

class TTreeNode : public TObject {
public:
    TTreeNode(TTreeView* owner, TTreeNode* parent, const std::wstring& text);
    ~TTreeNode() override;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    std::wstring Text;
    void* Data = nullptr;
    TTreeNode* Parent() const { return FParent; }
    int Count() const { return static_cast<int>(FChildren.size()); }
    TTreeNode* Item(int i) const { return FChildren.at(static_cast<std::size_t>(i)); }
    bool Expanded() const;
    void Expand(bool recurse = false);
    void Collapse();
    // 0 for a top-level node.
    int Level() const;
    // The node's place among all the tree's nodes, parents before their children.
    int AbsoluteIndex() const;
    bool HasChildren() const { return !FChildren.empty(); }
    bool Selected() const;
    void SetSelected(bool on);
    // A disabled node cannot be selected, and shows greyed.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool on);
    TTreeView* TreeView() const { return FOwner; }
    HTREEITEM ItemId() const { return FId; }
    // The picture of the tree's image list (-1: none) and the overlay drawn over it (1 to 15:
    // the list's overlay images; 0: none). Set them before the node is added, or through
    // TTreeView::SetNodeImage.
    int ImageIndex = -1;
    int OverlayIndex = 0;
    bool Bold = false;

private:
    friend class TTreeView;
    TTreeView* FOwner;
    TTreeNode* FParent;
    std::vector<TTreeNode*> FChildren;
    HTREEITEM FId = nullptr;
    bool FEnabled = true;
};

QV_EVENT_TYPE(TTVChangedEvent, void(TObject* Sender, TTreeNode* Node), L"Sender", L"Node");
QV_EVENT_TYPE(TTVChangingEvent, void(TObject* Sender, TTreeNode* Node, bool& AllowChange), L"Sender", L"Node",
              L"AllowChange");

class TTreeView : public TWinControl {
    QV_CLASS(TTreeView, TWinControl)
public:
    explicit TTreeView(TComponent* owner);
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }
    ~TTreeView() override;
    // A node at the end of parent's children (the top level for nullptr).
    TTreeNode* AddChild(TTreeNode* parent, const std::wstring& text);
    void Delete(TTreeNode* node);
    void Clear();
    int TopCount() const { return static_cast<int>(FRoots.size()); }
    TTreeNode* TopItem(int i) const { return FRoots.at(static_cast<std::size_t>(i)); }
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    // The pictures of the nodes (not owned; the list's overlay images numbered as set with
    // ImageList_SetOverlayImage).
    void SetImages(HIMAGELIST images);
    void SetNodeImage(TTreeNode* node, int image, int overlay);
    // A node's text and weight, in the window too.
    void SetNodeText(TTreeNode* node, const std::wstring& text);
    void SetNodeBold(TTreeNode* node, bool bold);
    bool FShowLines = true;
    bool FShowRoot = true;
    bool FReadOnly = true;
    // The selected node keeps the focused selection colours while the tree lacks the focus.
    bool FSelectionAlwaysVisible = false;
    // The selected node of a tree without the focus: window text on the 3D light colour.
    bool FSelectionLight = false;
    TNotifyEvent OnChange;
    // The selection moved to Node (after OnChange); about to move there, which AllowChange
    // may refuse.
    TTVChangedEvent OnNodeChange;
    TTVChangingEvent OnChanging;
    // A node is being dragged with the left button (the tree's TVN_BEGINDRAG).
    std::function<void(TTreeNode*)> OnStartDrag;
    // The text colour of a node that is not selected; false keeps the window-text colour.
    std::function<bool(TTreeNode*, COLORREF&)> OnNodeTextColor;
    // A node is about to show its children (TVN_ITEMEXPANDING): a tree that loads its levels
    // as they are opened fills them here.
    std::function<void(TTreeNode*)> OnExpanding;
    // The node at a point of the client area, or nullptr.
    TTreeNode* NodeAt(POINT p) const;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    LRESULT NotifyMessage(NMHDR* hdr) override;

private:
    friend class TTreeNode;
    void InsertInWindow(TTreeNode* node);
    static void ItemLook(const TTreeNode* node, TVITEMW& it);
    void UpdateItem(TTreeNode* node, UINT mask);
    std::vector<TTreeNode*> FRoots;
    HIMAGELIST FImages = nullptr;
};

class TStatusBar : public TWinControl {
    QV_CLASS(TStatusBar, TWinControl)
public:
    explicit TStatusBar(TComponent* owner);
    std::wstring FSimpleText;
    const std::wstring& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const std::wstring& s);
    // Panels of these widths (the last one fills what is left when it is -1) instead of the one
    // simple text; no widths goes back to the simple text.
    void SetPanelWidths(const std::vector<int>& widths);
    int PanelCount() const { return int(FPanelWidths.size()); }
    int PanelWidth(int i) const;
    void SetPanelWidth(int i, int width);
    const std::wstring& PanelText(int i) const;
    void SetPanelText(int i, const std::wstring& s);

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void WndProc(TMessage& m) override;

private:
    std::vector<int> FPanelWidths;
    std::vector<std::wstring> FPanelTexts;
    void SendPanels();
};

class TProgressBar : public TWinControl {
    QV_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* owner);
    int FMin = 0, FMax = 100;
    int Position() const;
    void SetPosition(int v);
    void SetRange(int min, int max);

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;

private:
    int FPosition = 0;
};

class TUpDown : public TWinControl {
    QV_CLASS(TUpDown, TWinControl)
public:
    explicit TUpDown(TComponent* owner);
    int FMin = 0, FMax = 100;
    TWinControl* FAssociate = nullptr; // the edit box it steps
    int Position() const;
    void SetPosition(int v);

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;

private:
    int FPosition = 0;
};

class TDateTimePicker : public TWinControl {
    QV_CLASS(TDateTimePicker, TWinControl)
public:
    explicit TDateTimePicker(TComponent* owner);
    bool DefaultTabStop() const override { return true; }
    // Days since 1899-12-30 with the time as the fraction.
    double DateTime() const;
    void SetDateTime(double v);
    // The user changed the date or time in the control.
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    LRESULT NotifyMessage(NMHDR* hdr) override;

private:
    double FDateTime = 0;
};

// A memo over the rich edit control of msftedit.dll ("RICHEDIT50W").
class TRichEdit : public TMemo {
    QV_CLASS(TRichEdit, TMemo)
public:
    explicit TRichEdit(TComponent* owner);
    // Appends text at the end in that colour (0x00BBGGRR) and scrolls to it; what is there
    // keeps its colours. Needs the window.
    void AppendText(const std::wstring& text, TColor color);
    // The same in a style of its own (bold, italic, underline, strike-out).
    void AppendText(const std::wstring& text, TColor color, TFontStyles style);

protected:
    void CreateParams(TCreateParams& p) override;
};

enum TTrackBarOrientation { trHorizontal, trVertical };
QV_ENUM(TTrackBarOrientation, trHorizontal, trVertical);

// A slider over the system's track bar: Position between Min and Max, a tick every Frequency
// steps; OnChange after each move the user or the program makes.
class TTrackBar : public TWinControl {
    QV_CLASS(TTrackBar, TWinControl)
public:
    explicit TTrackBar(TComponent* owner);
    bool DefaultTabStop() const override { return true; }
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetMin(int v);
    void SetMax(int v);
    int Position() const;
    // Kept within Min and Max.
    void SetPosition(int v);
    int FFrequency = 1;
    TTrackBarOrientation FOrientation = trHorizontal;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void ScrollNotify(WORD code) override;

private:
    int FMin = 0, FMax = 10;
    int FPosition = 0;
};

// Pictures of one size in a system image list, made from a strip of a bitmap (form text keeps
// it as a BMP file in Bitmap): each Width pixels of the strip one picture, the colour of its
// bottom-left pixel transparent.
class TImageList : public TComponent {
    QV_CLASS(TImageList, TComponent)
public:
    explicit TImageList(TComponent* owner);
    ~TImageList() override;
    int FWidth = 16;
    int FHeight = 16;
    // The list, made on first use.
    HIMAGELIST Handle();
    int Count();
    void Clear();
    // The strip's pictures appended; false when the bytes are no bitmap.
    bool AddBitmapFile(const std::vector<std::uint8_t>& bmp);
    // A .bmp file's pictures appended; -1 when it cannot be read, else the first new index.
    int AddFromFile(const std::wstring& path);
    const std::vector<std::uint8_t>& Bitmap() const { return FBitmap; }
    void SetBitmap(const std::vector<std::uint8_t>& bmp);
    // Draws picture i at (x, y), greyed when not enabled.
    void Draw(HDC dc, int x, int y, int i, bool enabled = true);

protected:
    void Loaded() override;

private:
    HIMAGELIST FHandle = nullptr;
    std::vector<std::uint8_t> FBitmap;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsSeparator, tbsDivider };
QV_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsSeparator, tbsDivider);

class TToolBar;

// One button of a tool bar: its picture (ImageIndex in the bar's Images), its caption when the
// bar shows captions; a check button stays down until pressed again. A click tells OnClick.
class TToolButton : public TGraphicControl {
    QV_CLASS(TToolButton, TGraphicControl)
public:
    explicit TToolButton(TComponent* owner);
    int FImageIndex = -1;
    TToolButtonStyle FStyle = tbsButton;
    bool FDown = false;
    void SetParent(TWinControl* parent) override;
    void SetCaption(const std::wstring& s) override;
    TToolBar* ToolBar() const;
    void Click() override;
    void PaintTo(HDC dc) override;
    void WndProc(TMessage& m) override;

protected:
    void Loaded() override;

private:
    bool FHot = false, FPressed = false;
};

// A bar (aligned to the top by default) whose tool buttons stand in a row in their order,
// each ButtonWidth x ButtonHeight (wider for a longer caption, narrow for a separator).
class TToolBar : public TCustomControl {
    QV_CLASS(TToolBar, TCustomControl)
public:
    explicit TToolBar(TComponent* owner);
    TImageList* FImages = nullptr;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
    bool FShowCaptions = false;
    bool FFlat = true;
    int ButtonCount() const;
    TToolButton* Buttons(int i) const;
    // Places the buttons again (after one was added, removed or changed).
    void ArrangeButtons();

protected:
    void Loaded() override;
    void Paint(HDC dc, const RECT& client) override;
};

} // namespace qv
