// The database diagram control: one diagram of a database model on the diagram scene of our
// own. Each shown model object is a TqvDBObjBlock bound to its TlmDBObject; each relation whose
// two objects are shown is a TqvLinkLine bound to its TlmLink; layers, texts, pictures and the
// data-flow pictures carry no model data. Here: binding blocks to the model, themes, hints and
// the messages to the form that holds the window (DiagramEx.cpp); routing the lines
// (DiagramRouting.cpp); re-making lines from the model (DiagramLinks.cpp); mouse, keys, relation
// drawing and highlights (DiagramMouse.cpp); layouts (DiagramLayout.cpp); editing, deleting and
// dropping (DiagramEdit.cpp). The diagram editor window, the navigator and the palette stand on
// this interface.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "modeler/DiagramThemes.h"
#include "modeler/dbModelObjs.h"
#include "ui/diagram/DgrScene.h"

namespace qv {

class TqvDBObjBlock;
class TqvLinkLine;
class TqvLayerBlock;

// Messages to the form that holds a diagram control (WM_APP based).
constexpr unsigned WM_APP_DIAGRAMCHANGED = 0x81C9; // posted; wParam 1 selection, 2 controls, 3 model
constexpr unsigned WM_APP_DIAGRAMDRAGOBJ = 0x81CA; // sent; wParam the drag source; result the model object
constexpr unsigned WM_APP_DIAGRAMOPEN = 0x81CB;    // sent; wParam a TdmDiagram to show
constexpr unsigned WM_APP_UPDATEACTIONS = 0xB045;  // posted; the form updates its actions
// The control's timer of a block scroll bar's auto-repeat.
constexpr int kScrollBarTimer = 1;

class TatDiagramEx : public TatDiagram {
    QV_CLASS(TatDiagramEx, TatDiagram)
public:
    explicit TatDiagramEx(TComponent* owner);
    ~TatDiagramEx() override;

    // The model diagram shown; set before anything is loaded.
    TdmDiagram* DiagramObj() const { return FDiagramObj; }
    void SetDiagramObj(TdmDiagram* d) { FDiagramObj = d; }
    TDatabaseModel* Model() const { return FDiagramObj ? FDiagramObj->dbModel : nullptr; }
    TdmDiagramType DiagramType() const { return FDiagramObj ? FDiagramObj->diagramType : dmdPhysical; }
    // The control that shows the diagram; nullptr for nullptr; a designer of another class is a
    // std::bad_cast.
    static TatDiagramEx* GetDiagram(TdmDiagram* ADiagramObj);

    TConnPointStyle ConnPointStyle() const { return FConnPointStyle; }
    void SetConnPointStyle(TConnPointStyle s) { FConnPointStyle = s; }
    TLinkLineStyle LinkLineStyle() const { return FLinkLineStyle; }
    void SetLinkLineStyle(TLinkLineStyle s) { FLinkLineStyle = s; }
    // The style in effect: the control's, else the theme's, else centres.
    TConnPointStyle EffectiveConnStyle() const;
    std::wstring Theme() const;
    // Looks the name up in ThemeMng; a different theme (or none) is applied with an undo step.
    void SetTheme(const std::wstring& name);
    TqvDiagramTheme* ThemeObj() const { return FDiagramObj ? FDiagramObj->themeObj : nullptr; }
    TqvDiagramThemes& ThemeMng() const;
    void SetThemeMng(TqvDiagramThemes* list);
    bool SchemaInTitle() const { return FSchemaInTitle; }
    bool Selecting() const { return FSelecting; }
    int LinkMode() const { return FLinkMode; }
    void SetLinkMode(int mode);
    TObjType InsObjType() const { return FInsObjType; }
    void SetInsObjType(TObjType t);
    // Set by the navigator while it paints its miniature: object blocks draw plain rectangles.
    bool NavigatorPaint = false;

    // A block for the object, sized, expanded for a physical diagram's tables; no lines.
    TqvDBObjBlock* CreateDControl(TlmDBObject* obj);
    // A relation's line or an object's block on this diagram; nullptr on a conceptual diagram.
    TDiagramControl* FindDControl(const TdmNamedObject* obj) const;
    // The relation line anchored at lp; nullptr when the first line there is no bound relation line.
    TqvLinkLine* FindLinkDControl(const TLinkPoint* lp) const;
    // Appends every other block lying inside the layer (right and bottom edges exclusive).
    void GetLayerBlocks(const TDiagramBlock* layer, std::vector<TDiagramBlock*>& list) const;
    std::vector<TqvDBObjBlock*> ObjBlocks() const;

    void RecreateLinks();
    void UpdateLinks();
    // Recomputes SchemaInTitle; applies the theme again when it changed (then true).
    bool ModelChanged();
    void ThemeUpdated();
    void UpdateHints();
    // Tells the holding form (WM_APP_DIAGRAMCHANGED, kind 1 selection, 2 controls, 3 model).
    void NotifyDiagramChanged(int kind);
    void PostUpdateActions();

    // Relation drawing and highlights.
    void LinkObjects(TqvDBObjBlock* Source, TqvDBObjBlock* Target, int srcCol, int DstCol, int Mode);
    void SelectAndShow(TDiagramControl* c);
    void SelectAll() override;
    bool KeyDown(int key, unsigned shift) override;
    void PaintHighlight(TDiagramControl* c, TDgrCanvas& canvas);
    TDiagramControl* MouseCtrl() const { return FMouseCtrl; }
    int LinkColumn() const { return FLinkColumn; }
    TqvDBObjBlock* FirstLinkObj() const { return FFirstLinkObj; }

    // Editing, deleting, dropping.
    bool EditControl(TDiagramControl* c);
    void DeleteLink(TqvLinkLine* link);
    void DeleteSelecteds() override;
    // The drag of source over (or dropped at) p in diagram units; source is what the form knows.
    bool DragOver(std::uintptr_t source, TDPoint p);
    void DragDrop(std::uintptr_t source, TDPoint p);
    TObject* GetDragObject(std::uintptr_t source) const;

    // Layouts.
    void GridLayout(TDPoint Org, const std::vector<TDiagramBlock*>& List);
    void AutoLayoutDBDiagram(TDPoint diagOffs, int fromBlock, bool selOnly);
    // More related tables than this are laid out by the stress layout, not the force layout.
    int StressLayoutFrom = 150;

    // The routing's link point helpers, and removing a line with its two link points.
    void RemoveLinkLine(TDiagramLine* line);

    // Overrides of the scene's slots.
    void MouseDown(TMouseButton button, unsigned shift, TDPoint p) override;
    void MouseMove(unsigned shift, TDPoint p) override;
    void MouseUp(TMouseButton button, unsigned shift, TDPoint p) override;
    void StartMovingSelecteds() override;
    void MoveSelectedsStep() override;
    void EndMovingSelecteds(bool cancel) override;
    void StartSizing() override;
    void EndSizing(bool cancel) override;
    void Modified() override;
    void LoadFromText(const std::wstring& text) override;
    void PaintWindow(TDgrCanvas& canvas, const TDRect& clip, TPaintStyle style) override;
    void HandleMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void TimerTick(int id) override;

protected:
    void InitializeDefaults() override;
    std::unique_ptr<TatDiagram> CreateClipboardDiagram() const override;

private:
    friend class TqvDBObjBlock;
    void InsertHandler(TDiagramControl* c);
    void RemoveHandler(TDiagramControl* c);
    void OpenLinkedDiagram(TDiagramControl* c);
    void DeselectLinks();
    TqvLinkLine* CreateLinkLine(TqvDBObjBlock* src, TqvDBObjBlock* dst, TlmLink* link, TDiagramLineStyle style);
    // Spreads one side's crowded ends; the lines whose ends moved are added to moved.
    void SpreadSidePoints(TqvDBObjBlock* b, TAnchorOrientation side, TConnPointStyle style,
                          std::vector<TDiagramLine*>& moved);
    void RouteLine(TqvLinkLine* l, TConnPointStyle style, std::vector<std::pair<const TDiagramBlock*, int>>& selfCount);
    std::wstring ObjectText(const TlmDBObject* obj) const;
    std::wstring LinkRefText(const TlmLink* link) const;

    bool FSelecting = false;
    bool FSelectingAll = false;
    TDiagramControl* FMouseCtrl = nullptr;
    int FLinkColumn = -1;
    TdmDiagram* FDiagramObj = nullptr;
    int FLinkMode = 0;
    TqvDBObjBlock* FFirstLinkObj = nullptr;
    int FFirstLinkCol = -1;
    TObjType FInsObjType = otNone;
    TConnPointStyle FConnPointStyle = cpsDefault;
    TLinkLineStyle FLinkLineStyle = llsDefault;
    TqvDiagramThemes* FThemeMng = nullptr;
    TqvDBObjBlock* FDragCtrl = nullptr;
    bool FSchemaInTitle = false;
    int FSelfChange = 0;
    unsigned FClickShift = 0; // the keys held at the last release
    bool FRelinkAfterBusy = false;
};

// Raises the control's self-change count for a scope, so its insertion and removal handlers
// leave its own changes alone.
class TSelfChange {
public:
    explicit TSelfChange(int& count) : FCount(count) { ++FCount; }
    ~TSelfChange() { --FCount; }
    TSelfChange(const TSelfChange&) = delete;
    TSelfChange& operator=(const TSelfChange&) = delete;

private:
    int& FCount;
};

} // namespace qv
