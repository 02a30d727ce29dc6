// The diagram control of our own, without a window: a scene of blocks and lines in z-order.
// Blocks carry link points in a 0-100 frame of their width and height; a line's two ends are
// anchored to link points (block and index), so lines follow their blocks. Five line styles
// with arrows, text cells, selection, moving and resizing with a snap grid, zoom and panning,
// named undo steps kept as snapshots of the diagram's text and restored through its load path,
// the clipboard as text, in-place text through the window, hints, and insertion of registered
// kinds. It paints itself on any TDgrCanvas and streams as form text (ui/dfm) through the class
// registry, tolerant per control: a bad property or an unknown class is skipped and the rest
// loads. Its window (win/DiagramView) turns Win32 input into the calls below and carries out the
// site's requests. It knows nothing of what the blocks stand for.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/diagram/DgrCanvas.h"
#include "ui/diagram/DgrTypes.h"
#include "ui/rtti/Classes.h"

namespace qv {

class TatDiagram;
class TDiagramBlock;
class TDiagramLine;
class TDiagramControl;

// Cursors the scene asks its window for.
enum : int {
    crDgrDefault = 0,
    crDgrHandPoint = 1,
    crDgrCross = 2,
    crDgrSizeAll = 3,
    crDgrSizeNWSE = 4,
    crDgrSizeNESW = 5,
    crDgrSizeNS = 6,
    crDgrSizeWE = 7,
    crDgrWait = 8
};

// What the scene needs of the window that shows it. Every member has a harmless default, so a
// scene without a window (export, tests, the bench) works with TDiagramSite itself.
class TDiagramSite {
public:
    virtual ~TDiagramSite() = default;
    virtual bool HasWindow() const { return false; }
    // Areas in diagram units; nothing without a window.
    virtual void Invalidate() {}
    virtual void InvalidateRect(const TDRect&) {}
    virtual void Capture(bool) {}
    virtual void SetCursor(int) {}
    virtual void SetFocus() {}
    // The client size in pixels.
    virtual TDPoint ClientSize() const { return {0, 0}; }
    virtual void ScrollIntoView(const TDRect&) {}
    // The form that holds the window: posted and sent messages; nothing (0) without one.
    virtual void PostToForm(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {}
    virtual std::intptr_t SendToForm(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) { return 0; }
    // A message to the scene itself, delivered later through TatDiagram::HandleMessage.
    virtual void PostToSelf(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {}
    // Repeating timers; each tick calls TatDiagram::TimerTick(id).
    virtual void StartTimer(int id, unsigned ms) {}
    virtual void StopTimer(int id) {}
    virtual bool SetClipboardText(const std::wstring&) { return false; }
    virtual std::wstring ClipboardText() { return {}; }
    // Opens the in-place editor over r (diagram units) with the text; commit gets the edited
    // text when the user accepts it.
    virtual void EditText(const TDRect& r, const std::wstring& text, const TDgrFontSpec& font, bool wrap,
                          std::function<void(const std::wstring&)> commit) {}
    // Yes (true) or No to a question.
    virtual bool AskYesNo(const std::wstring& question) { return false; }
    // An existing file chosen by the user; false when cancelled.
    virtual bool ChooseFile(const std::wstring& title, const std::wstring& filter, std::wstring& path) { return false; }
    // Runs work on a worker thread and returns when it has finished, the window painting and
    // answering meanwhile (input to the diagram is ignored then); poll runs on this thread at
    // every pause. Without a window the work simply runs here.
    virtual void RunBusy(const std::function<void()>& work, const std::function<void()>& poll);
    // The window's resize notice (its OnResize).
    virtual void Resized() {}
};

// ---- streamed sub-objects ------------------------------------------------------------------

class TDgrPenProp : public TPersistent {
    QV_CLASS(TDgrPenProp, TPersistent)
public:
    TDgrPenProp() = default;
    void Assign(const TPersistent& source) override;
    TDgrPen Pen() const;
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

class TDgrGradient : public TPersistent {
    QV_CLASS(TDgrGradient, TPersistent)
public:
    TDgrGradient() = default;
    void Assign(const TPersistent& source) override;
    bool FVisible = false;
    TColor FStartColor = clWhite;
    TColor FEndColor = clWhite;
    TGradientDirection FDirection = gdTopBottom;
};

class TDgrArrow : public TPersistent {
    QV_CLASS(TDgrArrow, TPersistent)
public:
    TDgrArrow() = default;
    void Assign(const TPersistent& source) override;
    TArrowShape FShape = asNone;
    int FWidth = 8, FHeight = 10;
};

// A text of a control: its place is the control's (a block's whole rectangle, a line's middle)
// unless the control says otherwise (TDiagramControl::TextCellRect).
class TTextCell : public TCollectionItem {
    QV_CLASS(TTextCell, TCollectionItem)
public:
    explicit TTextCell(TCollection* collection);
    ~TTextCell() override;
    void Assign(const TPersistent& source) override;
    TDgrFont* Font() const { return FFont.get(); }
    TDiagramControl* Control() const;

    std::wstring FText;
    bool FVisible = true;
    TTextAlign FAlignment = taCenter;
    TTextVAlign FVertAlign = tvaCenter;
    bool FWordWrap = true;
    bool FClip = false;
    bool FFrameVisible = false;
    TColor FFrameColor = clSilver;
    bool FTransparent = true;
    TColor FBrushColor = clWhite;
    TColor FPenColor = clBlack;
    int FPenWidth = 1;
    bool FParentFont = true; // the control's font; otherwise the cell's own

private:
    std::unique_ptr<TDgrFont> FFont;
};

class TTextCells : public TCollection {
    QV_CLASS(TTextCells, TCollection)
public:
    explicit TTextCells(TPersistent* owner = nullptr) : TCollection(TTextCell::StaticClass(), owner) {}
    TTextCell* Cell(int i) const { return static_cast<TTextCell*>(Items(i)); }
    TTextCell* AddCell() { return AddItem<TTextCell>(); }
};

// One point of a block where a line may end, in the block's link-point frame (0-100 of its
// width and height; outside the frame is outside the block).
class TLinkPoint : public TCollectionItem {
    QV_CLASS(TLinkPoint, TCollectionItem)
public:
    explicit TLinkPoint(TCollection* collection) : TCollectionItem(collection) {}
    void Assign(const TPersistent& source) override;
    TDiagramBlock* Block() const;
    // The point in diagram units for the block's current rectangle.
    TDPoint DiagramPos() const;

    // Form text leaves out a coordinate of 0, so 0 is where a new point starts.
    double FOrX = 0, FOrY = 0;
    TAnchorOrientation FOrientation = aoNone;
    TLinkConstraint FLinkConstraint = lcNone;
    bool FVisible = true;
};

class TLinkPoints : public TCollection {
    QV_CLASS(TLinkPoints, TCollection)
public:
    explicit TLinkPoints(TPersistent* owner = nullptr);
    TDiagramBlock* Block() const { return FBlock; }
    TLinkPoint* Point(int i) const { return static_cast<TLinkPoint*>(Items(i)); }
    TLinkPoint* AddPoint(double x, double y, TAnchorOrientation o);

private:
    TDiagramBlock* FBlock;
};

// ---- controls ------------------------------------------------------------------------------

// How a control is drawn: the canvas (already in diagram units), the control's rectangle, and
// whether the target is the screen or a picture.
struct TDgrDrawer {
    TDgrCanvas& canvas;
    TDRect dest;
    TPaintStyle style = psScreen;
    double zoom = 1;
};

// What a control is, as bits its constructors set: a cheap test where routing and painting ask
// it of thousands of controls (dynamic_cast is several times dearer). Layers above the scene
// take the bits from kKindFirstFree on.
enum : std::uint32_t { kKindBlock = 1, kKindLine = 2, kKindFirstFree = 0x100 };

class TDiagramControl : public TComponent {
    QV_CLASS(TDiagramControl, TComponent)
public:
    std::uint32_t KindBits = 0;
    explicit TDiagramControl(TComponent* owner);
    ~TDiagramControl() override;

    TatDiagram* Diagram() const { return FDiagram; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    // The model object the control stands for; not stored, not owned.
    TObject* Obj = nullptr;

    bool Selected() const { return FSelected; }
    bool IsVisible() const { return FVisible; }
    bool Has(TRestriction r) const { return FRestrictions.Contains(r); }
    TRestrictions Restrictions() const { return FRestrictions; }
    void SetRestrictions(TRestrictions r) { FRestrictions = r; }
    TTextCells* TextCells() const { return FTextCells.get(); }
    // The first text cell, made when there is none.
    TTextCell* DefaultCell();
    TDgrFont* Font() const { return FFont.get(); }
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& h) { FHint = h; }
    bool ShowHint() const { return FShowHint; }

    virtual bool IsBlock() const { return false; }
    virtual void Paint(TDgrDrawer& d) = 0;
    // Everything the control paints, in diagram units.
    virtual TDRect SurroundRect() const = 0;
    // Whether p (diagram units) hits the control; tolerance widens thin controls.
    virtual bool PointInControl(TDPoint p, double tolerance) const = 0;
    // Whether a click may select it now.
    virtual bool CanSelect() const { return !Has(crNoSelect); }
    // The rectangle of text cell i.
    virtual TDRect TextCellRect(int i) const { return SurroundRect(); }
    virtual void MoveBy(double dx, double dy) {}
    // The control was placed on a diagram (or moved to another); Diagram() is the new one.
    virtual void PlacedOnDiagram() {}
    // Repaints the control's area.
    void Redraw() const;

    std::wstring FHint;
    bool FShowHint = true;
    bool FVisible = true;
    std::wstring FDControlID; // the registered kind it was made as

protected:
    friend class TatDiagram;
    void PaintCells(TDgrDrawer& d);
    TatDiagram* FDiagram = nullptr;
    bool FSelected = false;
    TRestrictions FRestrictions;
    std::unique_ptr<TTextCells> FTextCells;
    std::unique_ptr<TDgrFont> FFont;
};

class TDiagramBlock : public TDiagramControl {
    QV_CLASS(TDiagramBlock, TDiagramControl)
public:
    explicit TDiagramBlock(TComponent* owner);
    bool IsBlock() const override { return true; }

    double Left() const { return FLeft; }
    double Top() const { return FTop; }
    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    void SetLeft(double v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(double v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(double v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(double v) { SetBounds(FLeft, FTop, FWidth, v); }
    // Moves and sizes (a size below the minimum becomes the minimum); lines anchored to the
    // block follow.
    virtual void SetBounds(double left, double top, double width, double height);
    TDRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    // The rectangle lines follow while the block is dragged: its bounds, or the outline of a
    // resize shown as an outline.
    TDRect CursorRect() const;
    double MinWidth() const { return FMinWidth; }
    double MinHeight() const { return FMinHeight; }
    void SetMinHeight(double v) { FMinHeight = v; }
    void SetMinWidth(double v) { FMinWidth = v; }

    TLinkPoints* LinkPoints() const { return FLinkPoints.get(); }
    // The frame link points are given in: (0, 0)-(100, 100).
    TDRect LinkPointFrame() const { return {0, 0, 100, 100}; }
    TDgrPenProp* Pen() const { return FPen.get(); }
    TDgrGradient* Gradient() const { return FGradient.get(); }

    // The outline in the rectangle r (the block's own path; hit tests and filling use it).
    virtual void GetBlockPath(TDgrPath& path, const TDRect& r) const;
    void Paint(TDgrDrawer& d) override;
    // The outline filled and stroked, as every block draws first.
    void PaintShape(TDgrDrawer& d);
    TDRect SurroundRect() const override { return BoundsRect(); }
    bool PointInControl(TDPoint p, double tolerance) const override;
    // The insertion drag gave the block its size.
    virtual void InsertSized() {}
    void MoveBy(double dx, double dy) override { SetBounds(FLeft + dx, FTop + dy, FWidth, FHeight); }

    TColor FColor = clWhite;
    TColor FSelColor = clWhite;
    TBlockShape FShape = bsRectangle;
    double FAngle = 0;

protected:
    double FLeft = 0, FTop = 0, FWidth = 100, FHeight = 50;
    double FMinWidth = 10, FMinHeight = 10;
    std::unique_ptr<TLinkPoints> FLinkPoints;
    std::unique_ptr<TDgrPenProp> FPen;
    std::unique_ptr<TDgrGradient> FGradient;
    friend class TatDiagram;
    bool FOutlineSizing = false;
    TDRect FOutlineRect;
};

// One end of a line: anchored to link point AnchorIndex of block AnchorLink, or free at (X, Y).
class TLinePoint : public TPersistent {
    QV_CLASS(TLinePoint, TPersistent)
public:
    TLinePoint() = default;
    TDiagramBlock* AnchorLink() const { return FAnchorLink; }
    void SetAnchorLink(TDiagramBlock* b);
    int AnchorIndex() const { return FAnchorIndex; }
    void SetAnchorIndex(int i);
    // The link point anchored to, nullptr when free or when the index is out of range.
    TLinkPoint* Anchor() const;
    void AnchorTo(TDiagramBlock* b, int index);
    // Where the end is: the anchor's point, else (X, Y).
    TDPoint Pos() const;
    TAnchorOrientation Orientation() const;

    TDiagramLine* Line = nullptr; // set by the line that owns it
    double FX = 0, FY = 0;
    // The end keeps its anchor while the line's handle is dragged.
    bool FFixed = false;

private:
    TDiagramBlock* FAnchorLink = nullptr;
    int FAnchorIndex = -1;
};

class THandlePoint : public TCollectionItem {
    QV_CLASS(THandlePoint, TCollectionItem)
public:
    explicit THandlePoint(TCollection* c) : TCollectionItem(c) {}
    void Assign(const TPersistent& source) override;
    double FX = 0, FY = 0;
};

class TDiagramLine : public TDiagramControl {
    QV_CLASS(TDiagramLine, TDiagramControl)
public:
    explicit TDiagramLine(TComponent* owner);
    ~TDiagramLine() override;

    TLinePoint* SourceLinkPoint() const { return FSource.get(); }
    TLinePoint* TargetLinkPoint() const { return FTarget.get(); }
    TDiagramLineStyle LineStyle() const { return FLineStyle; }
    void SetLineStyle(TDiagramLineStyle s);
    TDgrPenProp* Pen() const { return FPen.get(); }
    TDgrArrow* SourceArrow() const { return FSourceArrow.get(); }
    TDgrArrow* TargetArrow() const { return FTargetArrow.get(); }
    // Dash and gap lengths (pen widths) the line draws a dashed pen with; empty: the style's own.
    std::vector<float> DashPattern;

    // The handles: the two ends first and last, the style's points between.
    const std::vector<TDPoint>& Handles() const { return FHandles; }
    void SetHandles(std::vector<TDPoint> h);
    // Recomputes the handles from the ends for the style (the line's update after an end moved).
    void UpdatePath();
    void CalcHandles();
    // The handles for ends at s and t leaving by os and ot: the style's points between them (a
    // polyline's stored inner points stay).
    virtual std::vector<TDPoint> HandlesFor(TDPoint s, TAnchorOrientation os, TDPoint t, TAnchorOrientation ot) const;
    // The drawn path as a polyline in diagram units.
    std::vector<TDPoint> PathPoints() const;

    // Dragging handle i by offset (diagram units from its start): start, steps, drop.
    virtual void HandleDragStart(int handle);
    virtual void HandleDragMove(int handle, TDPoint offset);
    virtual void HandleDragDrop(int handle, TDPoint offset);
    // The handles shown while a handle is dragged; empty when none is.
    const std::vector<TDPoint>& DragHandles() const { return FDragHandles; }

    void Paint(TDgrDrawer& d) override;
    TDRect SurroundRect() const override;
    bool PointInControl(TDPoint p, double tolerance) const override;
    TDRect TextCellRect(int i) const override;

    TDiagramBlock* SourceBlock() const { return FSource->AnchorLink(); }
    TDiagramBlock* TargetBlock() const { return FTarget->AnchorLink(); }
    void Loaded() override;

protected:
    // Orthogonal handles from s leaving by os to t entered by ot.
    static std::vector<TDPoint> SideLineHandles(TDPoint s, TAnchorOrientation os, TDPoint t, TAnchorOrientation ot);
    std::vector<TDPoint> FHandles;
    std::vector<TDPoint> FDragHandles;
    // What the handles were last made from: a line whose ends stay where they were keeps them.
    struct TMadeFrom {
        TDPoint s, t;
        TAnchorOrientation os = aoNone, ot = aoNone;
        bool valid = false;
    } FMadeFrom;
    std::unique_ptr<TLinePoint> FSource, FTarget;
    std::unique_ptr<TDgrPenProp> FPen;
    std::unique_ptr<TDgrArrow> FSourceArrow, FTargetArrow;
    std::unique_ptr<TCollection> FStoredHandles; // inner points of a polyline, as stored
    TDiagramLineStyle FLineStyle = lsLine;
    friend class TatDiagram;
};

QV_EVENT_TYPE(TDControlEvent, void(TDiagramControl* Control), L"Control");

// ---- the scene -----------------------------------------------------------------------------

class TatDiagram : public TComponent {
    QV_CLASS(TatDiagram, TComponent)
public:
    explicit TatDiagram(TComponent* owner);
    ~TatDiagram() override;

    // The window; the scene owns it. nullptr: a windowless default.
    TDiagramSite& Site() const { return *FSite; }
    void SetSite(std::unique_ptr<TDiagramSite> site);
    // The site without the scene owning it (the window owns the scene's display).
    void SetSiteRef(TDiagramSite* site);
    // A site that goes away on its own (its window was destroyed by its parent): the scene
    // forgets it without freeing it and goes on without a window.
    void DetachSite(TDiagramSite* site);

    // Controls in z-order (the drawing order); blocks and lines each in their order among them.
    int ControlCount() const { return int(FControls.size()); }
    TDiagramControl* Controls(int i) const { return FControls[std::size_t(i)]; }
    const std::vector<TDiagramBlock*>& Blocks() const;
    const std::vector<TDiagramLine*>& Lines() const;
    int BlockCount() const { return int(Blocks().size()); }
    int LineCount() const { return int(Lines().size()); }
    // Puts c at z-order index i (shifting the others).
    void MoveControlTo(TDiagramControl* c, int index);
    void SendToBack(TDiagramControl* c) { MoveControlTo(c, 0); }
    void BringToFront(TDiagramControl* c) { MoveControlTo(c, ControlCount() - 1); }
    // Takes the control out of the diagram (OnRemoveDControl first, lines anchored to a block
    // with it) and frees it.
    void DeleteControl(TDiagramControl* c);
    // Whether c is one of this diagram's controls now (compares the pointer only).
    bool Holds(const TDiagramControl* c) const;
    // Frees every control, without removal notices; the undo history restarts.
    virtual void Clear();
    // A unique component name for a new control of the class (its name less the "T" and a number).
    std::wstring NewControlName(const TClassInfo& cls) const;
    // Frees the block's link point i, keeping every other anchor on the same point.
    void RemoveLinkPoint(TDiagramBlock* block, int index);
    // Frees every link point of the block; the line ends anchored there become free ends.
    void ClearLinkPoints(TDiagramBlock* block);
    // The first line in line order anchored at lp; nullptr when none is.
    TDiagramLine* LineAt(const TLinkPoint* lp) const;
    // The lines anchored to block b (either end), in line order.
    std::vector<TDiagramLine*> LinesOf(const TDiagramBlock* b) const;

    // ---- selection
    int SelectedCount() const { return int(FSelection.size()); }
    TDiagramControl* Selecteds(int i) const { return FSelection[std::size_t(i)]; }
    void Select(TDiagramControl* c, bool on);
    void UnselectAll();
    virtual void SelectAll();
    TSelectionMode SelectionMode = slmMultiple;
    // Selection notices are kept until the matching end.
    void BeginSelectionChange();
    void EndSelectionChange();

    // ---- view
    int Zoom() const { return FZoom; }
    void SetZoom(int percent); // 10 to 1000; the view keeps its origin's diagram point
    TDPoint ScrollPos() const { return FScroll; }
    void SetScrollPos(TDPoint p);
    TDPoint ClientToDiagram(TDPoint client) const;
    TDPoint DiagramToClient(TDPoint diag) const;
    // Everything the controls paint (0 for an empty diagram).
    TDRect ControlsRect() const;

    // ---- painting: the whole scene, or the part in clip (diagram units)
    virtual void PaintWindow(TDgrCanvas& canvas, const TDRect& clip, TPaintStyle style);
    void PaintControls(TDgrCanvas& canvas, const TDRect& clip, TPaintStyle style);
    TPaintStyle PaintStyle() const { return FPaintStyle; }
    TColor Color = clWhite;
    // The font of the diagram's own texts.
    TDgrFont& Font() { return FFont; }
    const TDgrFont& Font() const { return FFont; }
    // The snap grid: drawn when Visible, moves and sizes snap to it when Active.
    struct TSnapGrid {
        bool Visible = false, Active = false;
        double SizeX = 10, SizeY = 10;
        TColor PenColor = clSilver;
        TGridStyle Style = gsDots;
    } SnapGrid;
    struct TPageLines {
        bool Visible = false;
        TColor PenColor = clSilver;
        double PageWidth = 1123, PageHeight = 794; // A4 landscape at 96 dpi
    } PageLines;
    TDragStyle DragStyle = dsShape;
    int PanCursor = 0; // the cursor number the pan drag shows
    int TextRendering = 0;

    // ---- mouse and keys (diagram coordinates)
    TMouseState MouseState() const { return FMouseState; }
    // The left button is held since a press on the scene.
    bool LeftPressed() const { return FPressed && FPressButton == mbLeft; }
    virtual void MouseDown(TMouseButton button, unsigned shift, TDPoint p);
    virtual void MouseMove(unsigned shift, TDPoint p);
    virtual void MouseUp(TMouseButton button, unsigned shift, TDPoint p);
    virtual void DblClick(TDPoint p);
    // True when handled.
    virtual bool KeyDown(int key, unsigned shift);
    // The topmost control at p, lines with a few units of tolerance; nullptr for none.
    TDiagramControl* ControlAt(TDPoint p) const;
    // The control whose hint shows at p.
    TDiagramControl* HintControlAt(TDPoint p) const { return ControlAt(p); }
    // The slots of moving and resizing, overridden by descendants (call the inherited).
    virtual void StartMovingSelecteds();
    // Puts the moved blocks at their start plus MoveDelta.
    virtual void MoveSelectedsStep();
    TDPoint MoveDelta() const { return FMoveDelta; }
    virtual void EndMovingSelecteds(bool cancel);
    virtual void StartSizing();
    virtual void EndSizing(bool cancel);
    // A message posted to the scene itself (the window's procedure after its own handling).
    virtual void HandleMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {}
    virtual void TimerTick(int id) {}

    // ---- insertion of new controls
    void StartInsertingControl(const TClassInfo& cls, const std::wstring& kindId = {});
    void CancelInsertingBlock();
    bool Inserting() const { return FInsertClass != nullptr; }
    TDiagramControl* FInsertDControl = nullptr; // the control being placed
    // Adds a new control made for this diagram (owned by it) as the user's insertion: at p,
    // selected, with its insertion notice and an undo step.
    TDiagramControl* InsertControlAt(const TClassInfo& cls, TDPoint p, const std::wstring& kindId = {});

    // ---- editing
    virtual void DeleteSelecteds();
    // In-place editing of a text cell of c through the window.
    void EditControlText(TDiagramControl* c, int cell = 0);

    // ---- streaming
    std::wstring SaveToText() const;
    // Replaces the content with the text's controls. Controls of unknown classes and bad
    // properties are skipped; problems lists what was (one line each). Throws EFormTextError for
    // text that is not a diagram at all (then the diagram is empty).
    virtual void LoadFromText(const std::wstring& text);
    std::vector<std::wstring> LoadProblems;
    bool Loading() const { return ComponentState().Contains(csLoading); }

    // ---- undo: snapshots of the diagram's text
    void PushUndoStack(const std::wstring& name);
    void ClearUndoStack();
    bool CanUndo() const { return FUndoPos > 0; }
    bool CanRedo() const { return FUndoPos + 1 < int(FUndo.size()); }
    std::wstring UndoName() const; // of the step Undo takes back
    std::wstring RedoName() const;
    void Undo();
    void Redo();
    int UndoCount() const { return FUndoPos; }

    // ---- clipboard
    std::wstring SelectionText() const;
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Adds the controls of a clipboard text, offset by (dx, dy), as insertions; selects them.
    void PasteText(const std::wstring& text, double dx = 10, double dy = 10);

    // ---- notices
    TNotifyEvent OnSelectionChanging, OnSelectionChanged, OnModified;
    TDControlEvent OnInsertDControl, OnRemoveDControl, OnDControlDblClick, OnDControlClick;
    // The diagram changed (a move, an insertion, a deletion ...).
    virtual void Modified();

    void InvalidateControl(const TDiagramControl* c) const;

    // The diagram's own controls do not watch each other: the notice of one coming or going is
    // not passed to all the others (which made reading thousands of them quadratic).
    void Notification(TComponent* component, TOperation operation) override;

    // Form text: the controls in z-order.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;

protected:
    friend class TDiagramControl;
    friend class TDiagramBlock;
    friend class TLinePoint;
    // The defaults of a new or cleared diagram.
    virtual void InitializeDefaults();
    // The diagram the clipboard's text is read into: of this class, so that its controls read as
    // they will live here.
    virtual std::unique_ptr<TatDiagram> CreateClipboardDiagram() const;
    void AddControl(TDiagramControl* c);
    void ForgetControl(TDiagramControl* c);
    void AnchorsChanged() const { FAnchorsDirty = true; }
    // While busy the scene takes no mouse or key input (a layout runs over its blocks).
    void SetBusy(bool on) { FMouseState = on ? msBusy : msBrowsing; }
    void LinesFollow(const TDiagramBlock* b);
    double Snap(double v, bool horz) const;
    bool FDestroying = false;

private:
    void ControlsChanged() const { FOrderDirty = true; }
    void RebuildAnchors() const;
    void SetMouseState(TMouseState s) { FMouseState = s; }
    int HandleAt(const TDiagramBlock* b, TDPoint p) const;
    int LineHandleAt(const TDiagramLine* l, TDPoint p) const;
    void PaintSelection(TDgrCanvas& c);
    void ApplyMoveDelta(TDPoint delta);
    void ApplySizing(TDPoint p, unsigned shift);
    bool FWritingSelection = false;

    std::unique_ptr<TDiagramSite> FOwnSite;
    TDiagramSite* FSite;
    TDgrFont FFont;
    std::vector<TDiagramControl*> FControls;
    mutable std::vector<TDiagramBlock*> FBlocks;
    mutable std::vector<TDiagramLine*> FLines;
    mutable bool FOrderDirty = false;
    // The lines at each link point (block, index) and at each block, in line order.
    struct TPointKeyHash {
        std::size_t operator()(const std::pair<const TDiagramBlock*, int>& k) const noexcept {
            return std::hash<const void*>()(k.first) * 31 + std::size_t(k.second);
        }
    };
    mutable std::unordered_map<std::pair<const TDiagramBlock*, int>, std::vector<TDiagramLine*>, TPointKeyHash>
        FPointLines;
    mutable std::unordered_map<const TDiagramBlock*, std::vector<TDiagramLine*>> FBlockLines;
    mutable bool FAnchorsDirty = true;
    std::vector<TDiagramControl*> FSelection;
    int FSelectionNesting = 0;
    bool FSelectionPending = false;
    int FZoom = 100;
    TDPoint FScroll;
    TPaintStyle FPaintStyle = psScreen;
    TMouseState FMouseState = msBrowsing;

    // The press and what it started.
    TDPoint FPress, FLast;
    TMouseButton FPressButton = mbLeft;
    bool FPressed = false, FMoveArmed = false;
    TDiagramControl* FPressControl = nullptr;
    std::vector<std::pair<TDiagramBlock*, TDRect>> FMoveStart; // blocks moved and their start
    TDPoint FMoveDelta;
    TDiagramBlock* FSizeBlock = nullptr;
    int FSizeHandle = -1;
    TDRect FSizeStart;
    TDiagramLine* FHandleLine = nullptr;
    int FHandleIndex = -1;
    TDPoint FPanStart;
    const TClassInfo* FInsertClass = nullptr;
    std::wstring FInsertKind;

    std::vector<std::pair<std::wstring, std::wstring>> FUndo; // name, diagram text
    int FUndoPos = -1;
    bool FUndoing = false;
};

} // namespace qv
