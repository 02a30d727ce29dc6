// The scene as text: saving and loading, the undo steps kept as snapshots of that text, and the
// clipboard, which carries the selection as the same text.
#include "ui/dfm/FormText.h"
#include "ui/diagram/DgrScene.h"

namespace qv {

namespace {
// The base snapshot comes on top, so the list holds up to 101 entries.
constexpr std::size_t kUndoDepth = 100;
}

std::wstring TatDiagram::SaveToText() const { return WriteForm(*this); }

void TatDiagram::LoadFromText(const std::wstring& text) {
    const bool undoing = FUndoing;
    // During Undo and Redo, text refers to a string inside FUndo. Moving the vector hands over its
    // buffer, so that string lives on in undo while Clear runs.
    const auto undo = std::move(FUndo);
    const int undoPos = FUndoPos;
    Clear();
    LoadProblems.clear();
    if (!text.empty()) {
        try {
            ReadFormIntoTolerant(*this, text, [this](const EFormTextError& e) { LoadProblems.push_back(e.Message()); });
        } catch (...) {
            // A half-read scene is not kept.
            Clear();
            throw;
        }
    }
    ControlsChanged();
    AnchorsChanged();
    for (TDiagramLine* l : Lines()) l->CalcHandles();
    if (undoing) {
        FUndo = undo;
        FUndoPos = undoPos;
    } else {
        // A load from outside starts a new history with the loaded text as its base, so it can't
        // be undone.
        FUndo = {{L"", text}};
        FUndoPos = 0;
    }
    Site().Invalidate();
}

void TatDiagram::ClearUndoStack() {
    FUndo = {{L"", FControls.empty() ? std::wstring() : SaveToText()}};
    FUndoPos = 0;
}

// Call this after a change: each entry holds the scene as the named step left it, and entry 0 is
// the base.
void TatDiagram::PushUndoStack(const std::wstring& name) {
    if (FUndoing) return;
    // A new step drops the steps that could be redone: with 5 entries and position 2, 3 stay and
    // the new one lands at 3.
    if (FUndoPos + 1 < int(FUndo.size())) FUndo.resize(std::size_t(FUndoPos + 1));
    FUndo.push_back({name, SaveToText()});
    if (FUndo.size() > kUndoDepth + 1) FUndo.erase(FUndo.begin()); // the oldest step becomes the base
    FUndoPos = int(FUndo.size()) - 1;
}

std::wstring TatDiagram::UndoName() const { return CanUndo() ? FUndo[std::size_t(FUndoPos)].first : std::wstring(); }

std::wstring TatDiagram::RedoName() const {
    return CanRedo() ? FUndo[std::size_t(FUndoPos + 1)].first : std::wstring();
}

// Loads the entry before the current one. FUndoing makes LoadFromText keep the history and
// PushUndoStack do nothing meanwhile.
void TatDiagram::Undo() {
    if (!CanUndo()) return;
    FUndoing = true;
    // Moved before the load, because LoadFromText notes the position and restores it.
    --FUndoPos;
    try {
        LoadFromText(FUndo[std::size_t(FUndoPos)].second);
    } catch (...) {
        FUndoing = false;
        throw;
    }
    FUndoing = false;
    Modified();
}

void TatDiagram::Redo() {
    if (!CanRedo()) return;
    FUndoing = true;
    ++FUndoPos;
    try {
        LoadFromText(FUndo[std::size_t(FUndoPos)].second);
    } catch (...) {
        FUndoing = false;
        throw;
    }
    FUndoing = false;
    Modified();
}

std::unique_ptr<TatDiagram> TatDiagram::CreateClipboardDiagram() const {
    return std::unique_ptr<TatDiagram>(static_cast<TatDiagram*>(ClassInfo().createComponent(nullptr)));
}

std::wstring TatDiagram::SelectionText() const {
    auto* self = const_cast<TatDiagram*>(this);
    self->FWritingSelection = true;
    std::wstring text;
    try {
        text = WriteForm(*this);
    } catch (...) {
        self->FWritingSelection = false;
        throw;
    }
    self->FWritingSelection = false;
    return text;
}

void TatDiagram::CopyToClipboard() {
    if (FSelection.empty()) return;
    Site().SetClipboardText(SelectionText());
}

void TatDiagram::CutToClipboard() {
    if (FSelection.empty()) return;
    // The text is taken from the selection, so copying must precede deleting.
    CopyToClipboard();
    DeleteSelecteds();
}

void TatDiagram::PasteFromClipboard() {
    const std::wstring text = Site().ClipboardText();
    if (!text.empty()) PasteText(text);
}

void TatDiagram::PasteText(const std::wstring& text, double dx, double dy) {
    std::unique_ptr<TatDiagram> tmp = CreateClipboardDiagram();
    if (!tmp) return;
    try {
        tmp->LoadFromText(text);
    } catch (const EFormTextError&) {
        return; // not a diagram's text
    }
    // A copy, since the loop takes the controls out of tmp.
    const std::vector<TDiagramControl*> list = tmp->FControls;
    if (list.empty()) return;
    // Names are kept instead of pointers, so a control removed meanwhile is simply not found.
    std::vector<std::wstring> names;
    for (TDiagramControl* c : list) {
        tmp->ForgetControl(c);
        tmp->RemoveComponent(c);
        // The name is cleared first so that it can't clash with one here; a fresh one follows
        // after insertion.
        c->SetName(L"");
        InsertComponent(c);
        c->SetName(NewControlName(c->ClassInfo()));
        names.push_back(c->Name());
        c->MoveBy(dx, dy);
    }
    BeginSelectionChange();
    UnselectAll();
    for (const std::wstring& n : names)
        if (auto* c = dynamic_cast<TDiagramControl*>(FindComponent(n))) c->SetParentComponent(this);
    // The insertion notices may have removed some of them again.
    for (const std::wstring& n : names)
        if (auto* c = dynamic_cast<TDiagramControl*>(FindComponent(n)); c && c->FDiagram == this) {
            Select(c, true);
            if (auto* l = dynamic_cast<TDiagramLine*>(c)) l->UpdatePath();
        }
    EndSelectionChange();
    Modified();
    // Pushed last, so one undo step covers all pasted controls.
    PushUndoStack(L"paste");
}

} // namespace qv
