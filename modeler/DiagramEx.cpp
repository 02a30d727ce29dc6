// The database diagram control: binding blocks to the model, themes, hints and the messages to
// the form that holds it.
#include "modeler/DiagramEx.h"

#include <typeinfo>

#include "db/sql/dbUtils.h"
#include "foundation/Kinds.h"
#include "modeler/DBObjBlock.h"
#include "modeler/DgrDrawHelper.h"
#include "modeler/LinkLine.h"
#include "modeler/FlowImages.h"
#include "ui/diagram/DgrFlowBlocks.h"

namespace qv {

// Keeps blocks and lines bound to model objects while controls come and go, and keeps the form
// informed. The constructor hooks the scene's callbacks: an insertion goes to InsertHandler, which
// finds or makes the object for a block, and a removal goes to RemoveHandler, which posts a
// message so that HandleMessage re-makes the lines later. FSelfChange mutes the handlers'
// follow-up work while the control makes its own changes, and Loading() mutes insertion while a
// text is read. Theme and schema changes meet in ThemeUpdated, which restyles the object blocks
// and then rebuilds the lines.
QV_IMPLEMENT_CLASS(TatDiagramEx);
void TatDiagramEx::DefineProps(TClassBuilder<TatDiagramEx>& b) {
    // These defaults have to match the values LoadFromText resets to, since a property missing
    // from the text keeps the reset value.
    b.Prop(L"ConnPointStyle", &TatDiagramEx::ConnPointStyle, &TatDiagramEx::SetConnPointStyle).Default(cpsDefault);
    b.Prop(L"LinkLineStyle", &TatDiagramEx::LinkLineStyle, &TatDiagramEx::SetLinkLineStyle).Default(llsDefault);
    b.Prop(L"Theme", &TatDiagramEx::Theme, &TatDiagramEx::SetTheme);
}

TatDiagramEx::TatDiagramEx(TComponent* owner) : TatDiagram(owner) {
    InitializeDefaults();
    OnSelectionChanging = [this](TObject*) {
        if (!FSelectingAll) FSelecting = true;
    };
    OnSelectionChanged = [this](TObject*) {
        FSelecting = false;
        NotifyDiagramChanged(1);
        PostUpdateActions();
    };
    OnInsertDControl = [this](TDiagramControl* c) { InsertHandler(c); };
    OnRemoveDControl = [this](TDiagramControl* c) { RemoveHandler(c); };
    OnDControlDblClick = [this](TDiagramControl* c) { EditControl(c); };
    OnDControlClick = [this](TDiagramControl* c) { OpenLinkedDiagram(c); };
    PageLines.Visible = true;
    PageLines.PenColor = clSilver;
}

TatDiagramEx::~TatDiagramEx() {
    FDestroying = true;
    // The callbacks capture this and lead to code that posts messages and re-makes lines, so they
    // are cleared before DestroyComponents removes the controls. The controls go here, while the
    // object is still a TatDiagramEx, rather than in the base destructor.
    OnSelectionChanging.Clear();
    OnSelectionChanged.Clear();
    OnInsertDControl.Clear();
    OnRemoveDControl.Clear();
    DestroyComponents();
}

void TatDiagramEx::InitializeDefaults() {
    TatDiagram::InitializeDefaults();
    DragStyle = dsShape;
    SnapGrid.PenColor = 0xBBBBBB;
    SnapGrid.Style = gsDots;
    SnapGrid.Visible = true;
    Color = clWindow;
    TextRendering = 5; // ClearType grid-fit
}

std::unique_ptr<TatDiagram> TatDiagramEx::CreateClipboardDiagram() const {
    // The new diagram has no owner and no diagram object, so Model() is null and a block inserted
    // into it gets no model object.
    return std::make_unique<TatDiagramEx>(nullptr);
}

TatDiagramEx* TatDiagramEx::GetDiagram(TdmDiagram* ADiagramObj) {
    if (!ADiagramObj || !ADiagramObj->designer) return nullptr;
    return &dynamic_cast<TatDiagramEx&>(*ADiagramObj->designer);
}

void TatDiagramEx::Modified() {
    TatDiagram::Modified();
    if (Model()) Model()->modified = true;
}

void TatDiagramEx::LoadFromText(const std::wstring& text) {
    // The text says all the diagram is: what it leaves out has its default.
    FConnPointStyle = cpsDefault;
    FLinkLineStyle = llsDefault;
    if (FDiagramObj) {
        // With themeObj null, SetTheme keeps a name from the text that no theme list has, instead
        // of clearing it.
        FDiagramObj->themeObj = nullptr;
        FDiagramObj->themeName.clear();
    }
    TatDiagram::LoadFromText(text);
    // InsertHandler does nothing during a load, so sizing the blocks and making the lines is done
    // here, sizes first.
    for (TqvDBObjBlock* b : ObjBlocks()) b->AdjustRect();
    RecreateLinks();
}

std::vector<TqvDBObjBlock*> TatDiagramEx::ObjBlocks() const {
    std::vector<TqvDBObjBlock*> out;
    out.reserve(Blocks().size());
    for (TDiagramBlock* b : Blocks())
        if (auto* ob = AsObjBlock(b)) out.push_back(ob);
    return out;
}

// ---- styles and themes ---------------------------------------------------------------------

TConnPointStyle TatDiagramEx::EffectiveConnStyle() const {
    TConnPointStyle s = FConnPointStyle;
    if (s == cpsDefault && ThemeObj()) s = ThemeObj()->DefConnStyle;
    return s == cpsDefault ? cpsCenters : s;
}

std::wstring TatDiagramEx::Theme() const { return FDiagramObj ? FDiagramObj->themeName : std::wstring(); }

TqvDiagramThemes& TatDiagramEx::ThemeMng() const { return FThemeMng ? *FThemeMng : GlobalThemes(); }

// Null goes back to the global themes. A name found in the new list is applied as in SetTheme; one
// the list lacks is just kept.
void TatDiagramEx::SetThemeMng(TqvDiagramThemes* list) {
    if (list == FThemeMng) return;
    FThemeMng = list;
    if (FDiagramObj) {
        FDiagramObj->themeObj = nullptr; // the old list's object may be gone: look the name up anew
        SetTheme(FDiagramObj->themeName);
    }
}

void TatDiagramEx::SetTheme(const std::wstring& name) {
    if (!FDiagramObj) return;
    TqvDiagramTheme* t = ThemeMng().FindItem(name);
    // Null on both sides means an unknown name while no theme is in effect. Going from a found
    // theme to an unknown name takes the path below instead, which clears the name.
    if (t == FDiagramObj->themeObj) {
        if (!t) FDiagramObj->themeName = name; // kept while no list has it
        return;
    }
    FDiagramObj->themeObj = t;
    // SetThemeMng passes themeName itself as name, so name must not be read for the old value
    // after this assignment.
    FDiagramObj->themeName = t ? t->Name() : std::wstring();
    if (Loading()) return; // the load applies it to the blocks when it ends
    ThemeUpdated();
    PushUndoStack(L"theme");
}

void TatDiagramEx::ThemeUpdated() {
    // Restyling precedes AdjustRect so that the size is taken with the new style; the lines follow
    // once the blocks have their rectangles.
    for (TqvDBObjBlock* b : ObjBlocks()) {
        b->ApplyStyle();
        if (!b->NoAutoUpdate()) b->AdjustRect();
    }
    RecreateLinks();
    Site().Invalidate();
}

// Compares later blocks' schemas with the first non-empty one and stops at a difference: with A,
// A, B the third block turns schema titles on. A true result means ThemeUpdated has already
// rebuilt the lines, so the caller need not.
bool TatDiagramEx::ModelChanged() {
    bool inTitle = false;
    const std::wstring* first = nullptr;
    for (TqvDBObjBlock* b : ObjBlocks()) {
        const TlmDBObject* o = b->DBObj();
        if (!o) continue;
        if (!first) {
            if (!o->Schema().empty()) first = &o->Schema();
            continue;
        }
        if (!EqualText(*first, o->Schema())) {
            inTitle = true;
            break;
        }
    }
    if (inTitle == FSchemaInTitle) return false;
    FSchemaInTitle = inTitle;
    ThemeUpdated();
    return true;
}

// ---- finding controls ----------------------------------------------------------------------

TqvDBObjBlock* TatDiagramEx::CreateDControl(TlmDBObject* obj) {
    // Keeps InsertHandler from handling the new block as a user's insertion. No lines are made and
    // the form is not told; the caller sees to both, as DragDrop does after its last block.
    TSelfChange self(FSelfChange);
    auto* b = new TqvDBObjBlock(this);
    b->SetName(NewControlName(TqvDBObjBlock::StaticClass()));
    b->SetDBObj(obj);
    b->SetParentComponent(this);
    b->AdjustRect();
    b->SetExpanded(obj && obj->OType == otTable && DiagramType() == dmdPhysical);
    return b;
}

TDiagramControl* TatDiagramEx::FindDControl(const TdmNamedObject* obj) const {
    // On a conceptual diagram a control's Obj can be the diagram attached by DragDrop, not a model
    // object.
    if (!obj || DiagramType() == dmdConceptual) return nullptr;
    if (dynamic_cast<const TlmLink*>(obj)) {
        for (TDiagramLine* l : Lines())
            if (l->Obj == obj) return l;
        return nullptr;
    }
    for (TDiagramBlock* b : Blocks())
        if (auto* ob = AsObjBlock(b); ob && ob->DBObj() == obj) return ob;
    return nullptr;
}

TqvLinkLine* TatDiagramEx::FindLinkDControl(const TLinkPoint* lp) const {
    auto* l = AsLinkLine(LineAt(lp));
    return l && l->Obj ? l : nullptr;
}

void TatDiagramEx::GetLayerBlocks(const TDiagramBlock* layer, std::vector<TDiagramBlock*>& list) const {
    const TDRect r = layer->BoundsRect();
    for (TDiagramBlock* b : Blocks()) {
        if (b == layer) continue;
        const TDRect x = b->BoundsRect();
        const bool topLeft = x.left >= r.left && x.left <= r.right && x.top >= r.top && x.top <= r.bottom;
        // For a layer from 0 to 100, a block ending at 99 is inside and one ending at 100 is not,
        // while a block starting at 0 counts.
        const bool bottomRight = x.right >= r.left && x.right < r.right && x.bottom >= r.top && x.bottom < r.bottom;
        if (topLeft && bottomRight) list.push_back(b);
    }
}

// ---- flow-chart blocks get their default colours -------------------------------------------

namespace {
void ApplyFlowColours(TFlowBlock& b) {
    TColor fill = clWhite;
    // The first class that matches decides, so a derived class has to be tested before its base; a
    // block that matches none stays white.
    if (dynamic_cast<TFlowTerminalBlock*>(&b))
        fill = RGBColor(130, 218, 255);
    else if (dynamic_cast<TFlowInputBlock*>(&b) || dynamic_cast<TFlowDecisionBlock*>(&b))
        fill = RGBColor(166, 255, 147);
    else if (dynamic_cast<TFlowDocumentBlock*>(&b))
        fill = RGBColor(210, 210, 255);
    else if (dynamic_cast<TFlowDataBlock*>(&b))
        fill = RGBColor(255, 255, 174);
    else if (dynamic_cast<TFlowCommentBlock*>(&b))
        fill = RGBColor(158, 130, 255);
    else if (dynamic_cast<TFlowActionBlock*>(&b) || dynamic_cast<TDatabaseBlock*>(&b))
        fill = RGBColor(194, 224, 255);
    else if (dynamic_cast<TFlowListBlock*>(&b)) {
        fill = RGBColor(255, 255, 174);
        // The caption band: its text cell gets the caption colour and a black font.
        TTextCell* cell = b.DefaultCell();
        cell->FTransparent = false;
        cell->FBrushColor = RGBColor(130, 218, 255);
        cell->FVertAlign = tvaTop;
        b.Font()->FColor = clBlack;
    }
    b.FColor = b.FSelColor = fill;
}
} // namespace

// ---- the messages --------------------------------------------------------------------------

void TatDiagramEx::NotifyDiagramChanged(int kind) { Site().PostToForm(WM_APP_DIAGRAMCHANGED, std::uintptr_t(kind), 0); }

void TatDiagramEx::PostUpdateActions() { Site().PostToForm(WM_APP_UPDATEACTIONS, 0, 0); }

void TatDiagramEx::HandleMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    TatDiagram::HandleMessage(msg, wParam, lParam);
    // RemoveHandler posts this kind to the control itself, so the lines are re-made after the
    // removal rather than in the middle of it.
    if (msg == WM_APP_DIAGRAMCHANGED && wParam == 2) {
        if (MouseState() == msBusy) { // a layout runs over the blocks: once it ends
            FRelinkAfterBusy = true;
            return;
        }
        // ModelChanged rebuilds the lines itself when it returns true; the test avoids doing it
        // twice.
        if (!ModelChanged()) RecreateLinks();
    }
}

void TatDiagramEx::TimerTick(int id) {
    if (id == kScrollBarTimer && FDragCtrl) FDragCtrl->ScrollBar().ScrollTimerTick();
}

// ---- insertion and removal -----------------------------------------------------------------

void TatDiagramEx::InsertHandler(TDiagramControl* c) {
    if (Loading() || FSelfChange > 0) return;
    int kind = 2;
    if (auto* b = AsObjBlock(c)) {
        TDatabaseModel* model = Model();
        if (!b->DBObj() && model) {
            const std::wstring name = b->FSaveObjName;
            TlmDBObject* found = name.empty() ? nullptr : model->logicalModel->FindObj(name);
            // Three cases: an object of the saved name with no block here is bound as it is; one
            // already shown is copied under a new name, so that it does not get a second block;
            // with no match a new object is built.
            if (found && !FindDControl(found)) {
                b->SetDBObj(found);
            } else {
                auto obj = std::make_unique<TlmDBObject>();
                std::wstring base;
                if (found) {
                    obj->Assign(*found);
                    base = found->Name();
                } else {
                    obj->OType = FInsObjType;
                    if (model->logicalModel->Count() > 0) {
                        obj->SetDatabase(model->logicalModel->Items(0)->Database());
                        obj->SetSchema(model->logicalModel->Items(0)->Schema());
                    } else {
                        obj->SetDatabase(L"Database");
                        obj->SetSchema(L"Schema1");
                    }
                    if (!name.empty()) {
                        std::wstring rest = name;
                        // CutLastName takes the last part off rest. Sales.dbo.Orders gives base
                        // Orders, schema dbo and database Sales; dbo.Orders leaves the database
                        // set above, and Orders alone leaves both.
                        base = CutLastName(rest);
                        if (!rest.empty()) obj->SetSchema(CutLastName(rest));
                        if (!rest.empty()) obj->SetDatabase(CutLastName(rest));
                    } else {
                        // The range check guards the index into ObjTypeInfo. A caption of "table"
                        // would give the base name "Table", and an empty one gives "Object".
                        const std::wstring caption = FInsObjType <= otLast ? ObjTypeInfo[FInsObjType].name : L"";
                        base =
                            caption.empty() ? L"Object" : std::wstring(1, UpCaseChar(caption[0])) + caption.substr(1);
                    }
                }
                // The name is made unique while the object is still outside the model and its
                // database and schema are set. Add takes ownership, and the block gets the plain
                // pointer it returns.
                model->logicalModel->UniqueName(obj.get(), base);
                b->SetDBObj(model->logicalModel->Add(std::move(obj)));
            }
            ClearLinkPoints(b);
            kind = 3;
        }
        b->ApplyStyle();
        b->AdjustRect();
        RecreateLinks();
        UpdateHints();
    } else if (auto* layer = dynamic_cast<TqvLayerBlock*>(c)) {
        SendToBack(layer);
    } else if (dynamic_cast<TqvTextBlock*>(c)) {
        EditControlText(c);
    } else if (auto* pic = dynamic_cast<TqvPictureBlock*>(c)) {
        const TPixmap& p = pic->Picture();
        if (!p.Empty()) {
            if (pic->Width() > 0 && pic->Height() > 0) {
                // The smaller ratio keeps the proportions inside the drawn frame: a 200 by 100
                // picture in a 100 by 100 frame gets 0.5 and becomes 100 by 50.
                const double s = std::min(pic->Width() / p.width, pic->Height() / p.height);
                pic->SetBounds(pic->Left(), pic->Top(), p.width * s, p.height * s);
            } else {
                pic->SetBounds(pic->Left(), pic->Top(), p.width, p.height);
            }
        }
    } else if (auto* flow = dynamic_cast<TFlowBlock*>(c)) {
        ApplyFlowColours(*flow);
    }
    NotifyDiagramChanged(kind);
    PostUpdateActions();
}

void TatDiagramEx::RemoveHandler(TDiagramControl* c) {
    // Cleared ahead of the self-change check, so also for the control's own removals, because
    // these pointers would otherwise outlive the control.
    if (c == FFirstLinkObj) FFirstLinkObj = nullptr;
    if (c == FMouseCtrl) FMouseCtrl = nullptr;
    if (c == FDragCtrl) FDragCtrl = nullptr;
    if (FSelfChange > 0) return;
    if (AsObjBlock(c)) Site().PostToSelf(WM_APP_DIAGRAMCHANGED, 2, 0);
    NotifyDiagramChanged(2);
}

// ---- hints ---------------------------------------------------------------------------------

std::wstring TatDiagramEx::ObjectText(const TlmDBObject* obj) const {
    const TDatabaseModel* m = Model();
    // Two-part naming drops the database: Sales.dbo.Orders reads dbo.Orders. Without a model all
    // three parts are shown.
    const bool two = m && IsTwoPartNaming(m->dbType);
    return (two ? std::wstring() : obj->Database() + L".") + obj->Schema() + L"." + obj->Name();
}

// Uses the names stored in the link, so the text does not depend on finding the target object in
// the model.
std::wstring TatDiagramEx::LinkRefText(const TlmLink* link) const {
    const TDatabaseModel* m = Model();
    const bool two = m && IsTwoPartNaming(m->dbType);
    return (two ? std::wstring() : link->refDB + L".") + link->refSchema + L"." + link->refTable;
}

void TatDiagramEx::UpdateHints() {
    const TDatabaseModel* m = Model();
    for (TqvDBObjBlock* b : ObjBlocks()) {
        const TlmDBObject* o = b->DBObj();
        if (!o) continue;
        const std::wstring caption = o->OType <= otLast ? ObjTypeInfo[o->OType].name : L"";
        std::wstring h = ProperCaseStr(caption) + L" " + (m ? m->ObjQualName(o) : o->Name());
        if (o->columns.Count() > 0) {
            const bool tableLike = o->OType == otTable || o->OType == otView || o->OType == otMView;
            h += tableLike ? L"\r\n\r\nColumns:" : L"\r\n\r\nParameters:";
            // With 41 columns the hint lists 40 and then an ellipsis; exactly 40 get none. Keys
            // and relations stop at 10 in the same way.
            for (int i = 0; i < std::min(40, o->columns.Count()); ++i)
                h += L"\r\n" + o->columns[i]->Name() + L": " + o->columns[i]->dataType;
            if (o->columns.Count() > 40) h += L"\r\n...";
        }
        if (o->OType == otTable && o->keys.Count() > 0) {
            h += L"\r\n\r\nIndexes:";
            for (int i = 0; i < std::min(10, o->keys.Count()); ++i)
                h += L"\r\n" + o->keys[i]->Name() + ColumnListText(o->keys[i]->columns);
            if (o->keys.Count() > 10) h += L"\r\n...";
        }
        if (o->links.Count() > 0) {
            h += L"\r\n\r\nRelations:";
            for (int i = 0; i < std::min(10, o->links.Count()); ++i) {
                const TlmLink* l = o->links[i];
                h += L"\r\n" + l->Name() + L" " + ColumnListText(l->srcColumns) + L" => " + LinkRefText(l) +
                     ColumnListText(l->refColumns);
            }
            if (o->links.Count() > 10) h += L"\r\n...";
        }
        b->SetHint(h);
    }
    for (TDiagramLine* line : Lines()) {
        auto* ll = AsLinkLine(line);
        const TlmLink* l = ll ? ll->Link() : nullptr;
        if (!l) continue;
        std::wstring h;
        if (!l->Name().empty()) h = l->Name() + L"\r\n";
        h += std::wstring(LinkTypeNames[l->linkType]) + L" relation\r\n\r\n";
        // The From line is left out when there is no model or the source is not found; the To line
        // needs neither.
        if (const TlmDBObject* src = m ? m->FindLinkSource(l) : nullptr)
            h += L"From " + ObjectText(src) + ColumnListText(l->srcColumns) + L"\r\n";
        h += L"To " + LinkRefText(l) + ColumnListText(l->refColumns);
        ll->SetHint(h);
    }
}

// ---- painting ------------------------------------------------------------------------------

void TatDiagramEx::PaintWindow(TDgrCanvas& canvas, const TDRect& clip, TPaintStyle style) {
    TatDiagram::PaintWindow(canvas, clip, style);
    // Drawn after the scene, so the text lies on top of the page; it goes away once the diagram
    // has a control.
    if (ControlCount() == 0 && DiagramType() == dmdConceptual && FDiagramObj) {
        TDgrTextFormat fmt;
        fmt.wrap = true;
        TDgrFontSpec font = Font().Spec();
        canvas.DrawTextRect(
            L"This diagramming workspace can be used for documenting the data flows. You can use "
            L"predefined icons from the pallet docked to the right side of the workspace as well as "
            L"custom images.",
            {10, 10, 320, 100}, font, 0xC0C0C0, fmt);
    }
}

} // namespace qv

namespace qv {

void RegisterDiagramClasses() {
    for (const TClassInfo* c :
         {&TatDiagramEx::StaticClass(), &TqvDBObjBlock::StaticClass(), &TqvTextBlock::StaticClass(),
          &TqvLayerBlock::StaticClass(), &TqvPictureBlock::StaticClass(), &TqvLinkLine::StaticClass(),
          &TqvFlowImageBlock::StaticClass()})
        TRegistry::Register(*c);
    RegisterFlowBlocks();
}

} // namespace qv
