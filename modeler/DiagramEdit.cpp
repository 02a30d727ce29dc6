// The control's commands that change the model or its blocks: editing the object behind a
// block or a relation line, deleting relations and controls, inserting new objects, and
// dropping objects from the editor's tree (or, on a conceptual diagram, attaching a diagram).
#include "modeler/DBObjBlock.h"
#include "modeler/DatabaseModelEx.h"
#include "modeler/DiagramEx.h"
#include "modeler/LinkLine.h"

namespace qv {

// Turns user commands into model changes and brings the diagram back in step with them. Editing an
// object and deleting a relation work on what is bound to a control, then refresh blocks or lines,
// notify the form with kind 3 and push an undo step. Starting an insertion stores the object type,
// which InsertHandler reads once the new block arrives. A drag is resolved through the form to an
// object, which DragOver tests and DragDrop tests again before it creates blocks, lines and a
// layout.
void TatDiagramEx::SetInsObjType(TObjType t) {
    FInsObjType = t;
    if (t != otNone) {
        SetLinkMode(0);
        StartInsertingControl(TqvDBObjBlock::StaticClass());
    }
}

// For a relation, EditObject gets the source table plus the link; a source that is not a table
// leaves obj null, so nothing is edited. The result is false for a null control or a picture not
// chosen or not loaded, and true otherwise, even when EditObject returns false.
bool TatDiagramEx::EditControl(TDiagramControl* c) {
    if (!c) return false;
    auto* model = dynamic_cast<TDatabaseModelEx*>(Model());
    TlmDBObject* obj = nullptr;
    TlmLink* link = nullptr;
    std::wstring adjustName;
    if (auto* b = AsObjBlock(c)) {
        obj = b->DBObj();
        adjustName = b->Name();
    } else if (auto* l = AsLinkLine(c); l && l->Link()) {
        link = l->Link();
        TlmDBObject* src = model ? model->FindLinkSource(link) : nullptr;
        if (src && src->OType == otTable) {
            obj = src;
            if (TDiagramControl* sb = FindDControl(src)) adjustName = sb->Name();
        }
    } else if (auto* pic = dynamic_cast<TqvPictureBlock*>(c)) {
        std::wstring file;
        if (!Site().ChooseFile(L"Open Picture",
                               L"Pictures (*.png;*.bmp;*.jpg;*.jpeg;*.gif;*.ico)|*.png;*.bmp;*.jpg;*.jpeg;*.gif;*.ico",
                               file))
            return false;
        if (!pic->LoadPicture(file)) return false;
        pic->SetBounds(pic->Left(), pic->Top(), pic->Picture().width, pic->Picture().height);
        Modified();
        PushUndoStack(L"picture");
        return true;
    } else {
        EditControlText(c);
        return true;
    }
    if (obj && model && model->EditObject(obj, link)) {
        // The block is found again by name: re-making the lines may have changed the controls.
        if (auto* b = AsObjBlock(dynamic_cast<TDiagramControl*>(FindComponent(adjustName))); b && !b->NoAutoUpdate())
            b->AdjustRect();
        UpdateHints();
        Site().Invalidate();
        NotifyDiagramChanged(3);
        PushUndoStack(L"edit");
    }
    return true;
}

void TatDiagramEx::DeleteLink(TqvLinkLine* link) {
    if (!link) return;
    // links holds its items by smart pointer, so the TlmLink may be gone after Remove; Obj is
    // cleared before RemoveLinkLine so that no stale pointer goes along.
    if (TqvDBObjBlock* src = link->SrcObj(); src && src->DBObj() && link->Obj) src->DBObj()->links.Remove(link->Obj);
    link->Obj = nullptr;
    RemoveLinkLine(link);
}

void TatDiagramEx::DeleteSelecteds() {
    DeselectLinks();
    if (SelectedCount() == 1)
        if (auto* line = AsLinkLine(Selecteds(0)); line && line->SrcObj()) {
            if (!Site().AskYesNo(L"Are you sure you want to delete selected relation?")) return;
            auto* model = dynamic_cast<TDatabaseModelEx*>(Model());
            // Asked before DeleteLink, which clears the line's link.
            const bool toHidden = model && line->Link() && model->IsRefToHidden(line->Link());
            DeleteLink(line);
            if (toHidden) model->DeleteUnusedHidden();
            UpdateLinks();
            Modified();
            NotifyDiagramChanged(3);
            PushUndoStack(L"delete relation");
            return;
        }
    TatDiagram::DeleteSelecteds();
}

TObject* TatDiagramEx::GetDragObject(std::uintptr_t source) const {
    // A zero result becomes null, and the callers' dynamic_casts then refuse the drag.
    return reinterpret_cast<TObject*>(Site().SendToForm(WM_APP_DIAGRAMDRAGOBJ, source, 0));
}

bool TatDiagramEx::DragOver(std::uintptr_t source, TDPoint p) {
    TObject* obj = GetDragObject(source);
    if (DiagramType() != dmdConceptual) {
        auto* o = dynamic_cast<TlmDBObject*>(obj);
        return o && !FindDControl(o);
    }
    auto* d = dynamic_cast<TdmDiagram*>(obj);
    return d && d != FDiagramObj && ControlAt(p);
}

void TatDiagramEx::DragDrop(std::uintptr_t source, TDPoint p) {
    TObject* obj = GetDragObject(source);
    if (DiagramType() != dmdConceptual) {
        auto* o = dynamic_cast<TlmDBObject*>(obj);
        TDatabaseModel* model = Model();
        if (!o || !model || FindDControl(o)) return;
        // The index the first new block will have, so that AutoLayoutDBDiagram leaves the earlier
        // blocks in place.
        const int before = BlockCount();
        // The object, then every hidden object its relations reach that has no block yet.
        std::vector<TlmDBObject*> adds{o};
        // Indexed because adds grows during the walk. If A reaches hidden B and C, and B reaches
        // hidden D, the list goes A, then A B C, then A B D C; the two searches stop cycles and
        // duplicates.
        for (std::size_t i = 0; i < adds.size(); ++i) {
            std::vector<TlmDBObject*> next;
            for (const auto& l : adds[i]->links) {
                TlmDBObject* dest = model->FindLinkDest(l.get());
                if (!dest || !dest->hidden || FindDControl(dest)) continue;
                if (std::find(adds.begin(), adds.end(), dest) != adds.end()) continue;
                if (std::find(next.begin(), next.end(), dest) != next.end()) continue;
                next.push_back(dest);
            }
            // Depth first: an object's referenced objects come right after it.
            adds.insert(adds.begin() + std::ptrdiff_t(i + 1), next.begin(), next.end());
        }
        std::vector<TDiagramBlock*> blocks;
        for (TlmDBObject* x : adds) blocks.push_back(CreateDControl(x));
        // Lines come before the layout because it sorts blocks by whether they have link points.
        // The grid gives start positions, and blocks the automatic layout passes over, such as
        // views on a physical diagram, stay there.
        RecreateLinks();
        GridLayout(p, blocks);
        AutoLayoutDBDiagram(p, before, false);
        UpdateLinks();
        Modified();
        NotifyDiagramChanged(3);
        return;
    }
    if (auto* d = dynamic_cast<TdmDiagram*>(obj)) {
        if (TDiagramControl* c = ControlAt(p)) {
            c->Obj = d;
            Modified();
        }
    }
}

} // namespace qv
