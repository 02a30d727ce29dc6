/*
 * Connects the extension engine to Windows. InstallExtensionsWin runs its body once and fills the
 * engine's hooks: event bridges, the form factory, the palette registrar, the Windows part of the
 * script library, data file access, dialogs and crash report fields. The library part then adds
 * methods, properties and events to script classes by name, and most of these handlers cast the
 * call's instance to the control they need and return a neutral value if the cast fails. Data
 * files are read through a mapped view that keeps the file open for as long as the view lives.
 */
#include "extensions/win/ExtPlatform.h"

#include <windows.h>

#include "extensions/ExtBridges.h"
#include "extensions/ExtManager.h"
#include "extensions/StdLib.h"
#include "extensions/win/BuildLogForm.h"
#include "extensions/win/DDLWrapperForm.h"
#include "extensions/win/ExtForms.h"
#include "foundation/win/CrashHook.h"
#include "script/ScriptObjects.h"
#include "script/ScriptValue.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/vcl/win/StrGridEd.h"
#include "ui/vtv/win/GridToolbar.h"
#include "ui/win/DrawnImages.h"

namespace qv {

using fs::EScriptError;
using fs::TValue;

namespace {

// FormatMessageW returns 0 when it has no text for the code, which leaves the string empty and
// selects the numeric fallback, so the caller gets a non-empty message. System texts end in a line
// break, which is trimmed because the text becomes an exception message.
std::wstring SystemText(DWORD code) {
    wchar_t buf[512];
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf, 512,
                               nullptr);
    // Built from the returned length, so a failed call gives an empty string and the uninitialised
    // buffer is never read.
    std::wstring s(buf, n);
    while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r' || s.back() == L' ')) s.pop_back();
    return s.empty() ? L"System error " + std::to_wstring(code) : s;
}

// Owns both the file handle and the view and releases them together. Holding the handle for the
// whole life of the object keeps the sharing mode chosen at opening in force, which is what
// ExtDataFileInUse detects. Pointers taken from Data() end with this object.
class TMappedView : public IFileView {
public:
    TMappedView(HANDLE file, const uint8_t* data, std::size_t size) : FFile(file), FData(data), FSize(size) {}
    ~TMappedView() override {
        // The pointer is null for an empty file, which was never mapped; its handle still has to
        // be closed.
        if (FData) ::UnmapViewOfFile(FData);
        ::CloseHandle(FFile);
    }
    const uint8_t* Data() const override { return FData; }
    std::size_t Size() const override { return FSize; }

private:
    HANDLE FFile;
    const uint8_t* FData;
    std::size_t FSize;
};

// The draw-cell bridge hands the cell's rectangle as a TRect made for the call (the device
// context stays with the grid).
class TfsStringGridDrawCellEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    // The returned function captures a shared pointer to its own bridge, so the bridge stays alive
    // as long as the grid holds the function. Capturing a plain this would leave the grid calling
    // a dead object once other references were dropped.
    std::any GetMethod() override {
        std::shared_ptr<TfsCustomEvent> self = shared_from_this();
        return TDrawCellEvent::Function(
            [self](TObject* sender, int col, int row, HDC, const RECT& r, TGridDrawState state) {
                TValue args[5];
                args[0] = fsObjectValue(sender);
                args[1] = TValue::Int(col);
                args[2] = TValue::Int(row);
                // The returned pointer owns the rectangle and args[3] carries it to the script. It
                // must stay in a variable until CallHandler returns; dropping it earlier would
                // leave the script with a freed object. For the same reason the rectangle cannot
                // be used after the event.
                std::unique_ptr<TObject> rect = MakeEventRect(r.left, r.top, r.right, r.bottom, args[3]);
                // The state set travels as its bit mask in a plain integer, passed through a
                // signed 32-bit value on the way to 64 bits.
                args[4] = TValue::Int(int64_t(int32_t(state.Bits())));
                self->CallHandler(args, 5);
            });
    }
};

// The bridges of the forms layer's event types, by the names authors know them.
using TfsMouseEvent = TfsEventBridge<TMouseEvent>;
using TfsMouseMoveEvent = TfsEventBridge<TMouseMoveEvent>;
using TfsMouseActivateEvent = TfsEventBridge<TMouseActivateEvent>;
using TfsKeyEvent = TfsEventBridge<TKeyEvent>;
using TfsKeyPressEvent = TfsEventBridge<TKeyPressEvent>;
using TfsCloseEvent = TfsEventBridge<TCloseEvent>;
using TfsCloseQueryEvent = TfsEventBridge<TCloseQueryEvent>;
using TfsStartDrag = TfsEventBridge<TStartDragEvent>;
using TfsDragDrop = TfsEventBridge<TDragDropEvent>;
using TfsDragOver = TfsEventBridge<TDragOverEvent>;
using TfsEndDrag = TfsEventBridge<TEndDragEvent>;
using TfsContextPopupEvent = TfsEventBridge<TContextPopupEvent>;
using TfsChangeEventTree = TfsEventBridge<TTVChangedEvent>;
using TfsChangingEventTree = TfsEventBridge<TTVChangingEvent>;
using TfsChangeEventList = TfsEventBridge<TLVChangeEvent>;
using TfsChangingEventList = TfsEventBridge<TLVChangingEvent>;
using TfsDrawCustomEvent = TfsEventBridge<TLVCustomDrawItemEvent>;
using TfsStringGridSelectCellEvent = TfsEventBridge<TSelectCellEvent>;
using TfsGetEditEvent = TfsEventBridge<TGetEditEvent>;
using TfsSetEditEvent = TfsEventBridge<TSetEditEvent>;
using TfsMovedEvent = TfsEventBridge<TMovedEvent>;
using TfsrStringGridEdCellEvent = TfsEventBridge<TrStringGridEdCellEvent>;
using TfsFixedCellClickEvent = TfsEventBridge<TFixedCellClickEvent>;
using TfsrStringGridEdDropdownEvent = TfsEventBridge<TrStringGridEdDropdownEvent>;
using TfsGetCellParamsEvent = TfsEventBridge<TGetCellParamsEvent>;
using TfsGetDataTypeEvent = TfsEventBridge<TGetDataTypeEvent>;
using TfsGetEditStyleEvent = TfsEventBridge<TGetEditStyleEvent>;
using TfsCanEditEvent = TfsEventBridge<TCanEditEvent>;
using TfsGetNumFormat = TfsEventBridge<TGetNumFormat>;
using TfsGridButtonClick = TfsEventBridge<TGridButtonClickEvent>;

// Ties an event type to the bridge class that serves it. The key is the address of the event's
// type information, and the factory builds a new bridge for the instance and script handler it is
// given. The two template arguments must belong together, as the compiler does not compare Bridge
// with E here.
template <class Bridge, class E>
void Bind() {
    RegisterEventHandler(&E::TypeInfo(), [](TObject* instance, const TValue& handler) {
        return std::unique_ptr<TfsCustomEvent>(new Bridge(instance, handler));
    });
}

// The bridge table's rows of the Windows event types, in the table's order.
void RegisterVclBridges() {
    // The bridges that do not depend on the forms layer go in before the rows below.
    RegisterPortableBridges();
    Bind<TfsMouseEvent, TMouseEvent>();
    Bind<TfsMouseMoveEvent, TMouseMoveEvent>();
    Bind<TfsMouseActivateEvent, TMouseActivateEvent>();
    Bind<TfsKeyEvent, TKeyEvent>();
    Bind<TfsKeyPressEvent, TKeyPressEvent>();
    Bind<TfsCloseEvent, TCloseEvent>();
    Bind<TfsCloseQueryEvent, TCloseQueryEvent>();
    Bind<TfsStartDrag, TStartDragEvent>();
    Bind<TfsDragDrop, TDragDropEvent>();
    Bind<TfsDragOver, TDragOverEvent>();
    Bind<TfsEndDrag, TEndDragEvent>();
    Bind<TfsContextPopupEvent, TContextPopupEvent>();
    Bind<TfsChangeEventTree, TTVChangedEvent>();
    Bind<TfsChangingEventTree, TTVChangingEvent>();
    Bind<TfsChangeEventList, TLVChangeEvent>();
    Bind<TfsChangingEventList, TLVChangingEvent>();
    Bind<TfsDrawCustomEvent, TLVCustomDrawItemEvent>();
    Bind<TfsStringGridSelectCellEvent, TSelectCellEvent>();
    // This row names the handwritten class above instead of a TfsEventBridge alias, because the
    // device context must be left out and the rectangle wrapped in an object. The script handler
    // thus gets five arguments where the native event has six.
    Bind<TfsStringGridDrawCellEvent, TDrawCellEvent>();
    Bind<TfsFixedCellClickEvent, TFixedCellClickEvent>();
    Bind<TfsGetEditEvent, TGetEditEvent>();
    Bind<TfsSetEditEvent, TSetEditEvent>();
    Bind<TfsMovedEvent, TMovedEvent>();
    Bind<TfsrStringGridEdCellEvent, TrStringGridEdCellEvent>();
    Bind<TfsrStringGridEdDropdownEvent, TrStringGridEdDropdownEvent>();
    Bind<TfsGetCellParamsEvent, TGetCellParamsEvent>();
    Bind<TfsGetDataTypeEvent, TGetDataTypeEvent>();
    Bind<TfsGetEditStyleEvent, TGetEditStyleEvent>();
    Bind<TfsCanEditEvent, TCanEditEvent>();
    Bind<TfsGetNumFormat, TGetNumFormat>();
    Bind<TfsGridButtonClick, TGridButtonClickEvent>();
}

// These small casts give null both for a missing instance and for an object of another class. The
// handlers test the result before using it, so a call on the wrong kind of object does nothing or
// returns a default.
TControl* Ctl(TfsCall& c) { return dynamic_cast<TControl*>(c.instance); }
TWinControl* WinCtl(TfsCall& c) { return dynamic_cast<TWinControl*>(c.instance); }

TCustomForm* Frm(TfsCall& c) { return dynamic_cast<TCustomForm*>(c.instance); }

TrStringGridEd* Grid(TfsCall& c) { return dynamic_cast<TrStringGridEd*>(c.instance); }

// Accepts 0 to count - 1 and raises EGridError for the rest. The comparison is made in 64 bits
// before narrowing: 4294967296 would turn into 0 as an int and pass, but here it is rejected.
int GridIndex(int64_t i, int count) {
    if (i < 0 || i >= count) throw EScriptError(L"Grid index out of range", L"EGridError");
    return int(i);
}

// Style B: a missing trailing argument takes its default.
bool ArgOr(TfsCall& c, int i, bool def) { return ParamOrDefault(c, i, TValue::Bool(def)).AsBool(); }

// The editable string grid's members that its reflection does not give.
void GridMembers(TfsScript& g) {
    // If the script unit does not know the grid class there is nothing to extend, and the whole
    // step is skipped.
    TfsClassVariable* cls = g.FindClass(L"TrStringGridEd");
    if (!cls) return;
    // the declarations as authors know them; their trailing flags may be left out
    auto optional = [](TfsMember& m, std::size_t from, bool def) {
        // Marks the parameters from index "from" onward as optional, all with the same Boolean
        // default. SortData with from = 1 keeps ColIndex required and makes Desc and
        // ResetSelection optional. The handlers name the default again through ArgOr, so a change
        // has to be made in both places.
        for (std::size_t i = from; i < m.sig.params.size(); ++i) {
            m.sig.params[i].hasDefault = true;
            m.sig.params[i].def = TValue::Bool(def);
        }
    };
    // The form without arguments keeps the fixed cells, which is also what the later declaration
    // does when its flag is left out.
    cls->AddMethod(L"procedure Clear", [](TfsCall& c) {
        if (Grid(c)) Grid(c)->ClearEntireTable(false);
        return TValue();
    });
    cls->AddMethod(L"procedure SetColWidths(Index: Longint; Value: Integer)", [](TfsCall& c) {
        // The index is checked against the current column count before the grid sees it, so a bad
        // index raises a script error instead of reaching the control. The new width is argument
        // 1.
        if (auto* gr = Grid(c)) gr->SetColWidth(GridIndex(c.IntArg(0), gr->ColCount()), int(c.IntArg(1)));
        return TValue();
    });
    cls->AddMethod(L"function GetColWidths(Index: Longint): Integer", [](TfsCall& c) {
        auto* gr = Grid(c);
        // Without a grid the result is 0 and the index is not checked, because the conditional
        // skips GridIndex altogether.
        return TValue::Int(gr ? gr->ColWidth(GridIndex(c.IntArg(0), gr->ColCount())) : 0);
    });
    cls->AddMethod(L"function GetRowHeights(Index: Longint): Integer", [](TfsCall& c) {
        auto* gr = Grid(c);
        return TValue::Int(gr ? gr->RowHeight(GridIndex(c.IntArg(0), gr->RowCount())) : 0);
    });
    cls->AddMethod(L"procedure SetRowHeights(Index: Longint; Value: Integer)", [](TfsCall& c) {
        if (auto* gr = Grid(c)) gr->SetRowHeight(GridIndex(c.IntArg(0), gr->RowCount()), int(c.IntArg(1)));
        return TValue();
    });
    optional(cls->AddMethod(L"procedure Clear(IncludingFixedCells: Boolean)",
                            [](TfsCall& c) {
                                if (Grid(c)) Grid(c)->ClearEntireTable(ArgOr(c, 0, false));
                                return TValue();
                            }),
             0, false);
    cls->AddMethod(L"procedure MoveRow(FromIndex, ToIndex: longint)", [](TfsCall& c) {
        if (Grid(c)) Grid(c)->MoveRowEx(int(c.IntArg(0)), int(c.IntArg(1)));
        return TValue();
    });
    optional(cls->AddMethod(L"procedure InsertRow(RowIndex: longint; Activate: Boolean)",
                            [](TfsCall& c) {
                                // An omitted Activate counts as true, matching the default set in
                                // the declaration; InsertColumn below follows the same rule.
                                if (Grid(c)) Grid(c)->InsertRowEx(int(c.IntArg(0)), ArgOr(c, 1, true));
                                return TValue();
                            }),
             1, true);
    cls->AddMethod(L"procedure DeleteRow(RowIndex: longint)", [](TfsCall& c) {
        if (Grid(c)) Grid(c)->DeleteRowEx(int(c.IntArg(0)));
        return TValue();
    });
    cls->AddMethod(L"procedure MoveColumn(FromIndex, ToIndex: longint)", [](TfsCall& c) {
        if (Grid(c)) Grid(c)->MoveColumnEx(int(c.IntArg(0)), int(c.IntArg(1)));
        return TValue();
    });
    optional(cls->AddMethod(L"procedure InsertColumn(ColIndex: longint; Activate: Boolean)",
                            [](TfsCall& c) {
                                if (Grid(c)) Grid(c)->InsertColumnEx(int(c.IntArg(0)), ArgOr(c, 1, true));
                                return TValue();
                            }),
             1, true);
    cls->AddMethod(L"procedure DeleteColumn(ColIndex: longint)", [](TfsCall& c) {
        if (Grid(c)) Grid(c)->DeleteColumnEx(int(c.IntArg(0)));
        return TValue();
    });
    optional(cls->AddMethod(L"procedure SortData(ColIndex: integer; Desc: Boolean; ResetSelection: Boolean)",
                            [](TfsCall& c) {
                                if (Grid(c))
                                    Grid(c)->SortData(int(c.IntArg(0)), ArgOr(c, 1, false), ArgOr(c, 2, false));
                                return TValue();
                            }),
             1, false);
    // The first handler reads and the second writes. A plain property has no index, so the new
    // value is argument 0 of the write call.
    cls->AddProperty(
        L"Col", L"integer", [](TfsCall& c) { return TValue::Int(Grid(c) ? Grid(c)->Col() : 0); },
        [](TfsCall& c) {
            if (Grid(c)) Grid(c)->SetCol(int(c.IntArg(0)));
            return TValue();
        });
    cls->AddProperty(
        L"Row", L"integer", [](TfsCall& c) { return TValue::Int(Grid(c) ? Grid(c)->Row() : 0); },
        [](TfsCall& c) {
            if (Grid(c)) Grid(c)->SetRow(int(c.IntArg(0)));
            return TValue();
        });
    cls->AddProperty(
        L"EditorMode", L"Boolean", [](TfsCall& c) { return TValue::Bool(Grid(c) && Grid(c)->EditorMode()); },
        [](TfsCall& c) {
            if (Grid(c)) Grid(c)->SetEditorMode(c.BoolArg(0));
            return TValue();
        });
    // One handler serves reads and writes and tells them apart by the upper-case call name. The
    // column comes before the row, and a written value follows both indexes: Cells[1, 2] := 'x'
    // arrives as 1, 2, 'x' and sets column 1, row 2. Both indexes are checked in either direction.
    cls->AddIndexProperty(L"Cells", L"integer, integer", L"string", [](TfsCall& c) -> TValue {
        auto* gr = Grid(c);
        if (!gr) return TValue();
        const int col = GridIndex(c.IntArg(0), gr->ColCount()), row = GridIndex(c.IntArg(1), gr->RowCount());
        if (c.name == L"CELLS.SET") {
            gr->SetCell(col, row, c.StrArg(2));
            return TValue();
        }
        return TValue::Str(gr->Cell(col, row));
    });
    // Builds the handler for Cols or for Rows. The flag is captured by value, so the returned
    // function does not depend on this call's stack, and it selects both the limit for the index
    // and the list that is fetched.
    auto lines = [](bool cols) {
        return [cols](TfsCall& c) -> TValue {
            auto* gr = Grid(c);
            if (!gr) return TValue();
            const int i = GridIndex(c.IntArg(0), cols ? gr->ColCount() : gr->RowCount());
            TStrings* list = cols ? gr->Cols(i) : gr->Rows(i);
            // The handler runs under two property names, so it tests the ending instead of the
            // full name: COLS.SET and ROWS.SET both end in .SET. The length test comes first to
            // keep the subtraction from wrapping round on a short name.
            if (c.name.size() > 4 && c.name.substr(c.name.size() - 4) == L".SET") {
                // Writing assigns the source's content to the grid's list and does not replace the
                // list object. A value that is not a string list is ignored.
                if (auto* from = dynamic_cast<TStrings*>(fsObject(c.Arg(1).Deref()))) list->Assign(*from);
                return TValue();
            }
            return fsObjectValue(list);
        };
    };
    cls->AddIndexProperty(L"Cols", L"integer", L"TStrings", lines(true));
    cls->AddIndexProperty(L"Rows", L"integer", L"TStrings", lines(false));
    cls->AddIndexProperty(L"Objects", L"integer, integer", L"TObject", [](TfsCall& c) -> TValue {
        auto* gr = Grid(c);
        if (!gr) return TValue();
        const int col = GridIndex(c.IntArg(0), gr->ColCount()), row = GridIndex(c.IntArg(1), gr->RowCount());
        if (c.name == L"OBJECTS.SET") {
            // The two indexes come first, so the object is argument 2. The column and row limits
            // are the same as for Cells.
            gr->SetObject(col, row, fsObject(c.Arg(2).Deref()));
            return TValue();
        }
        return fsObjectValue(gr->Object(col, row));
    });
}

// The methods of controls and forms that scripts call (the reflection gives their properties).
void FormMethods(TfsScript& g) {
    // Methods are added to the base class entry, for derived controls to inherit. A class the unit
    // does not know is skipped without an error.
    if (TfsClassVariable* ctl = g.FindClass(L"TControl")) {
        ctl->AddMethod(L"procedure Show", [](TfsCall& c) {
            if (Ctl(c)) Ctl(c)->Show();
            return TValue();
        });
        ctl->AddMethod(L"procedure Hide", [](TfsCall& c) {
            if (Ctl(c)) Ctl(c)->Hide();
            return TValue();
        });
        ctl->AddMethod(L"procedure Invalidate", [](TfsCall& c) {
            if (Ctl(c)) Ctl(c)->Invalidate();
            return TValue();
        });
        ctl->AddMethod(L"procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)", [](TfsCall& c) {
            if (Ctl(c)) Ctl(c)->SetBounds(int(c.IntArg(0)), int(c.IntArg(1)), int(c.IntArg(2)), int(c.IntArg(3)));
            return TValue();
        });
    }
    if (TfsClassVariable* wc = g.FindClass(L"TWinControl")) {
        wc->AddMethod(L"procedure SetFocus", [](TfsCall& c) {
            // A control that cannot take the focus right now, for example a hidden one, is left
            // alone; the script is not told.
            if (WinCtl(c) && WinCtl(c)->CanFocus()) WinCtl(c)->SetFocus();
            return TValue();
        });
        wc->AddMethod(L"function Focused: Boolean",
                      [](TfsCall& c) { return TValue::Bool(WinCtl(c) && WinCtl(c)->Focused()); });
    }
    // The common base is preferred, so that other form classes share these members. TForm is the
    // fallback when the base is not in the unit.
    TfsClassVariable* f = g.FindClass(L"TCustomForm");
    if (!f) f = g.FindClass(L"TForm");
    if (f) {
        f->AddMethod(L"procedure Close", [](TfsCall& c) {
            if (Frm(c)) Frm(c)->Close();
            return TValue();
        });
        // The script waits here until the dialog closes and then receives its modal result; 0
        // stands for an instance that is not a form.
        f->AddMethod(L"function ShowModal: Integer",
                     [](TfsCall& c) { return TValue::Int(Frm(c) ? Frm(c)->ShowModal() : 0); });
        f->AddMethod(L"procedure Release", [](TfsCall& c) {
            if (Frm(c)) Frm(c)->Release();
            return TValue();
        });
        f->AddProperty(
            L"ModalResult", L"Integer", [](TfsCall& c) { return TValue::Int(Frm(c) ? Frm(c)->ModalResult() : 0); },
            [](TfsCall& c) {
                if (Frm(c)) Frm(c)->SetModalResult(int(c.IntArg(0)));
                return TValue();
            });
    }
}

// The members of window controls that the standard library adds to their reflected ones.
// The grid toolbar's button type and its one method (after the grid's members).
void GridToolbarMembers(TfsScript& g) {
    // The enumeration is added ahead of the toolbar class, so its names are in the unit when the
    // class's properties are read.
    AddEnumByTypeInfo(g, TEnumNames<TGridButton>::Info());
    TfsClassVariable* bar = AddClassByTypeInfo(g, TGridToolbar::StaticClass());
    // The class may already be in the unit through the palettes. When adding it yields nothing,
    // the existing entry is looked up and extended instead.
    if (!bar) bar = g.FindClass(L"TGridToolbar");
    if (!bar) return;
    bar->AddMethod(L"procedure EnableButtons", [](TfsCall& c) {
        if (auto* t = dynamic_cast<TGridToolbar*>(c.instance)) t->EnableButtons();
        return TValue();
    });
}

// The members of the palette's list and picture classes that their reflection does not give.
void PaletteMembers(TfsScript& g) {
    if (TfsClassVariable* clb = g.FindClass(L"TCheckListBox"))
        clb->AddIndexProperty(L"Checked", L"integer", L"Boolean", [](TfsCall& c) -> TValue {
            auto* l = dynamic_cast<TCheckListBox*>(c.instance);
            if (!l) return TValue();
            const int64_t i = c.IntArg(0);
            // Checked on the 64-bit value, before the casts to int below. An empty list rejects
            // every index, since 0 is already not less than a count of 0.
            if (i < 0 || i >= l->Items()->Count())
                throw EScriptError(L"List index out of bounds (" + std::to_wstring(i) + L")", L"EListError");
            // For a write the index is argument 0 and the new state argument 1; any other call
            // name is handled as a read.
            if (c.name == L"CHECKED.SET") {
                l->SetChecked(int(i), c.BoolArg(1));
                return TValue();
            }
            return TValue::Bool(l->Checked(int(i)));
        });
    // Only a read handler is given here, so this declaration offers no way to set the count.
    if (TfsClassVariable* il = g.FindClass(L"TImageList"))
        il->AddProperty(L"Count", L"integer", [](TfsCall& c) {
            auto* l = dynamic_cast<TImageList*>(c.instance);
            return TValue::Int(l ? l->Count() : 0);
        });
}

TTreeNode* Node(TfsCall& c) { return dynamic_cast<TTreeNode*>(c.instance); }

// The tree's nodes as scripts see them, and the tree's selection events (added by hand: the
// tree's published OnChange is the plain notification).
void TreeMembers(TfsScript& g) {
    TfsClassVariable* node = g.FindClass(L"TTreeNode");
    // The nodes get a script class by hand when the unit has none yet, derived from TObject. The
    // pointer is kept for the value helper below.
    if (!node) node = g.AddClass(L"TTreeNode", L"TObject", nullptr);
    // Wraps a node together with its script class, so that scripts see the members added here. No
    // node becomes the integer 0. The pointer is captured by value because the handlers run long
    // after this function has returned.
    auto nodeValue = [node](TTreeNode* n) { return n ? fsObjectValue(n, node) : TValue::Int(0); };
    node->AddMethod(L"procedure Expand ( Recurse : Boolean )", [](TfsCall& c) {
        if (Node(c)) Node(c)->Expand(c.BoolArg(0));
        return TValue();
    });
    node->AddProperty(
        L"Text", L"string", [](TfsCall& c) { return TValue::Str(Node(c) ? Node(c)->Text : std::wstring()); },
        [](TfsCall& c) {
            // Reading takes the node's own field, but writing goes through the tree that holds the
            // node, so that the control takes part in the change.
            if (TTreeNode* n = Node(c)) n->TreeView()->SetNodeText(n, c.StrArg(0));
            return TValue();
        });
    node->AddProperty(L"Level", L"Integer", [](TfsCall& c) { return TValue::Int(Node(c) ? Node(c)->Level() : 0); });
    // A top node has no parent, so a script walking upward gets 0 there and can stop.
    node->AddProperty(L"Parent", L"TTreeNode",
                      [nodeValue](TfsCall& c) { return nodeValue(Node(c) ? Node(c)->Parent() : nullptr); });
    node->AddProperty(L"AbsoluteIndex", L"Integer",
                      [](TfsCall& c) { return TValue::Int(Node(c) ? Node(c)->AbsoluteIndex() : 0); });
    node->AddProperty(
        L"Selected", L"Boolean", [](TfsCall& c) { return TValue::Bool(Node(c) && Node(c)->Selected()); },
        [](TfsCall& c) {
            if (Node(c)) Node(c)->SetSelected(c.BoolArg(0));
            return TValue();
        });
    node->AddProperty(L"HasChildren", L"Boolean",
                      [](TfsCall& c) { return TValue::Bool(Node(c) && Node(c)->HasChildren()); });
    node->AddProperty(
        L"Enabled", L"Boolean", [](TfsCall& c) { return TValue::Bool(Node(c) && Node(c)->Enabled()); },
        [](TfsCall& c) {
            if (Node(c)) Node(c)->SetEnabled(c.BoolArg(0));
            return TValue();
        });
    TfsClassVariable* tree = g.FindClass(L"TTreeView");
    if (!tree) return;
    tree->AddMethod(L"function AddChild(Parent: TTreeNode; const S: string): TTreeNode", [nodeValue](TfsCall& c) {
        auto* t = dynamic_cast<TTreeView*>(c.instance);
        if (!t) return TValue::Int(0);
        // The parent argument is cast, so nil or an object that is not a node reaches AddChild as
        // a null parent. The new node is returned wrapped, ready for use as the parent of the next
        // call.
        return nodeValue(t->AddChild(dynamic_cast<TTreeNode*>(fsObject(c.Arg(0).Deref())), c.StrArg(1)));
    });
    // The tree offers its selection for reading only; a script changes it through the node's
    // Selected property above.
    tree->AddProperty(L"Selected", L"TTreeNode", [nodeValue](TfsCall& c) {
        auto* t = dynamic_cast<TTreeView*>(c.instance);
        return nodeValue(t ? t->Selected() : nullptr);
    });
    // The script name OnChange is routed to OnNodeChange, whose handler receives the node. The
    // setter is given the bridge's function inside a std::any: an empty one clears the handler,
    // and any_cast demands exactly this event's function type, throwing on another.
    tree->AddEvent(L"OnChange", BridgeOf<TTVChangedEvent>(), &TTVChangedEvent::TypeInfo()).eventSetter =
        [](TObject* o, const std::any& m) {
            if (auto* t = dynamic_cast<TTreeView*>(o))
                t->OnNodeChange = m.has_value() ? std::any_cast<TTVChangedEvent::Function>(m) : nullptr;
        };
    tree->AddEvent(L"OnChanging", BridgeOf<TTVChangingEvent>(), &TTVChangingEvent::TypeInfo()).eventSetter =
        [](TObject* o, const std::any& m) {
            if (auto* t = dynamic_cast<TTreeView*>(o))
                t->OnChanging = m.has_value() ? std::any_cast<TTVChangingEvent::Function>(m) : nullptr;
        };
}

TListItem* Item(TfsCall& c) { return dynamic_cast<TListItem*>(c.instance); }

// The list view's items as scripts see them, its selection, and its item events (added by hand:
// the view's published OnChange is the plain notification).
void ListMembers(TfsScript& g) {
    TfsClassVariable* item = g.FindClass(L"TListItem");
    if (!item) item = g.AddClass(L"TListItem", L"TObject", nullptr);
    // Does for list items what the tree's helper does for nodes: it attaches the script class and
    // turns a missing item into the integer 0.
    auto itemValue = [item](TListItem* i) { return i ? fsObjectValue(i, item) : TValue::Int(0); };
    item->AddProperty(
        L"Caption", L"string", [](TfsCall& c) { return TValue::Str(Item(c) ? Item(c)->Caption : std::wstring()); },
        [](TfsCall& c) {
            if (TListItem* i = Item(c)) {
                // The caption is a plain field, so storing it alone would not tell the view;
                // Update has to follow the assignment.
                i->Caption = c.StrArg(0);
                i->Update();
            }
            return TValue();
        });
    // A missing item gives -1 and not 0, since 0 is the index of the first item.
    item->AddProperty(L"Index", L"Integer", [](TfsCall& c) { return TValue::Int(Item(c) ? Item(c)->Index() : -1); });
    item->AddProperty(L"SubItems", L"TStrings",
                      [](TfsCall& c) { return Item(c) ? fsObjectValue(Item(c)->SubItems) : TValue::Int(0); });
    TfsClassVariable* view = g.FindClass(L"TListView");
    if (!view) return;
    auto lv = [](TfsCall& c) { return dynamic_cast<TListView*>(c.instance); };
    view->AddMethod(L"function AddItem(const Caption: string): TListItem", [lv, itemValue](TfsCall& c) {
        return lv(c) ? itemValue(lv(c)->AddItem(c.StrArg(0))) : TValue::Int(0);
    });
    view->AddProperty(
        L"Selected", L"TListItem",
        [lv, itemValue](TfsCall& c) { return itemValue(lv(c) ? lv(c)->Selected() : nullptr); },
        [lv](TfsCall& c) {
            // Anything that is not a list item, nil included, is passed on as a null selection.
            if (lv(c)) lv(c)->SetSelected(dynamic_cast<TListItem*>(fsObject(c.Arg(0).Deref())));
            return TValue();
        });
    // As with the tree, the script's OnChange goes to a separate native event, here OnItemChange,
    // and an empty value detaches the handler. The setter ignores objects that are not list views.
    view->AddEvent(L"OnChange", BridgeOf<TLVChangeEvent>(), &TLVChangeEvent::TypeInfo()).eventSetter =
        [](TObject* o, const std::any& m) {
            if (auto* v = dynamic_cast<TListView*>(o))
                v->OnItemChange = m.has_value() ? std::any_cast<TLVChangeEvent::Function>(m) : nullptr;
        };
    view->AddEvent(L"OnChanging", BridgeOf<TLVChangingEvent>(), &TLVChangingEvent::TypeInfo()).eventSetter =
        [](TObject* o, const std::any& m) {
            if (auto* v = dynamic_cast<TListView*>(o))
                v->OnItemChanging = m.has_value() ? std::any_cast<TLVChangingEvent::Function>(m) : nullptr;
        };
}

// Runs when the script library is built and adds what reflection leaves out. The event types are
// declared first, then the member groups, then the general control members. Each group looks its
// classes up by name, so the palette classes have to be in the unit g beforehand for their members
// to appear.
void StdLibWinPart(TfsScript& g) {
    // the types the mouse, key and grid events pass
    AddSetByTypeInfo(g, L"TShiftState", TEnumNames<TShiftStateItem>::Info());
    // Handlers written in script name these values in their parameter lists, for instance the
    // button of a mouse event, so the types must be known to the unit.
    AddEnumByTypeInfo(g, TEnumNames<TMouseButton>::Info());
    AddEnumByTypeInfo(g, TEnumNames<TDragState>::Info());
    AddEnumByTypeInfo(g, TEnumNames<TMouseActivate>::Info());
    AddEnumByTypeInfo(g, TEnumNames<TEditStyle>::Info());
    FormMethods(g);
    GridMembers(g);
    // Follows the grid's members, an order the existing notes on this step also state.
    GridToolbarMembers(g);
    PaletteMembers(g);
    TreeMembers(g);
    ListMembers(g);
    // Declared on TControl so that one set of members covers the visual controls, windowed or not.
    if (TfsClassVariable* ctl = g.FindClass(L"TControl")) {
        ctl->AddProperty(
            L"ShowHint", L"Boolean", [](TfsCall& c) { return TValue::Bool(Ctl(c) && Ctl(c)->ShowHint()); },
            [](TfsCall& c) {
                if (Ctl(c)) Ctl(c)->SetShowHint(c.BoolArg(0));
                return TValue();
            });
        ctl->AddProperty(
            L"Enabled", L"Boolean", [](TfsCall& c) { return TValue::Bool(Ctl(c) && Ctl(c)->Enabled()); },
            [](TfsCall& c) {
                if (Ctl(c)) Ctl(c)->SetEnabled(c.BoolArg(0));
                return TValue();
            });
        ctl->AddProperty(
            L"Color", L"TColor", [](TfsCall& c) { return TValue::Int(Ctl(c) ? int64_t(Ctl(c)->Color()) : 0); },
            [](TfsCall& c) {
                if (Ctl(c)) Ctl(c)->SetColor(TColor(c.IntArg(0)));
                return TValue();
            });
        ctl->AddProperty(
            L"Visible", L"Boolean", [](TfsCall& c) { return TValue::Bool(Ctl(c) && Ctl(c)->Visible()); },
            [](TfsCall& c) {
                if (Ctl(c)) Ctl(c)->SetVisible(c.BoolArg(0));
                return TValue();
            });
        ctl->AddProperty(
            L"Text", L"string",
            [](TfsCall& c) {
                // An edit with a window is asked for its live text, so a script sees what the user
                // has typed. Before the window exists, and for other controls, the stored text is
                // used.
                if (auto* e = dynamic_cast<TCustomEdit*>(c.instance); e && e->HandleAllocated())
                    return TValue::Str(e->GetText());
                return TValue::Str(Ctl(c) ? Ctl(c)->Text() : std::wstring());
            },
            [](TfsCall& c) {
                if (Ctl(c)) Ctl(c)->SetText(c.StrArg(0));
                return TValue();
            });
        ctl->AddMethod(L"procedure BeginDrag(Immediate: Boolean; Threshold: Integer = -1)", [](TfsCall& c) {
            // The default of -1 is written both in the declaration and here; the two have to stay
            // equal, or a call without the threshold would not do what its declaration says.
            if (Ctl(c)) Ctl(c)->BeginDrag(c.BoolArg(0), int(ParamOrDefault(c, 1, TValue::Int(-1)).AsInt()));
            return TValue();
        });
    }
    if (TfsClassVariable* wc = g.FindClass(L"TWinControl")) {
        wc->AddProperty(L"Handle", L"Integer", [](TfsCall& c) {
            // The handle is converted by way of an unsigned pointer-sized integer and tagged as a
            // 64-bit value, so a 64-bit process does not lose its upper half.
            return TValue::Int(WinCtl(c) ? int64_t(reinterpret_cast<uintptr_t>(WinCtl(c)->Handle())) : 0, fs::isInt64);
        });
        wc->AddProperty(L"ControlCount", L"integer",
                        [](TfsCall& c) { return TValue::Int(WinCtl(c) ? WinCtl(c)->ControlCount() : 0); });
        wc->AddIndexProperty(L"Controls", L"integer", L"TControl", [](TfsCall& c) -> TValue {
            TWinControl* w = WinCtl(c);
            if (!w || c.name != L"CONTROLS.GET") return TValue(); // a write does nothing
            int64_t i = c.IntArg(0);
            // Tested before the cast to int. The message names the rejected index: with three
            // children, index 3 raises "List index out of bounds (3)".
            if (i < 0 || i >= w->ControlCount())
                throw EScriptError(L"List index out of bounds (" + std::to_wstring(i) + L")", L"EListError");
            return fsObjectValue(w->Controls(int(i)));
        });
    }
    if (TfsClassVariable* f = g.FindClass(L"TForm")) {
        f->AddMethod(L"function ManualDock(newDock: TWinControl): TComponent", [](TfsCall& c) -> TValue {
            auto* form = dynamic_cast<TCustomForm*>(c.instance);
            auto* host = dynamic_cast<TWinControl*>(fsObject(c.Arg(0).Deref()));
            // Both a form and a host control are needed; with nil or an object that is not a
            // window control the call leaves everything in place.
            if (!form || !host) return TValue();
            // a form whose one child fills it docks that child, else itself
            TControl* dock = form;
            // A form that holds a single client-aligned panel hands over that panel, and the form
            // itself is not moved. With two children, or one that is aligned differently, the form
            // itself is docked.
            if (form->ControlCount() == 1 && form->Controls(0)->Align() == alClient) dock = form->Controls(0);
            // True for the form itself and also for an only child that happens to be a form. Any
            // other control has no docking call and is moved by hand below.
            if (auto* df = dynamic_cast<TCustomForm*>(dock)) {
                df->ManualDock(host);
            } else {
                // The parent is set first, so that the client alignment fills the host and not the
                // old form. Show comes last, when the control is already in its final place.
                dock->SetParent(host);
                dock->SetAlign(alClient);
                dock->Show();
            }
            return TValue();
        });
    }
}

} // namespace

// Opens the file and hands back a view that owns the handle. Every failure is raised as
// EScriptError, so a script can catch it, and the failure branches close the handle first, as no
// TMappedView exists yet to do it.
std::unique_ptr<IFileView> MapExtDataFile(const std::wstring& path) {
    // readers share it; nobody writes or deletes it while it is open
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (f == INVALID_HANDLE_VALUE) throw EScriptError(SystemText(::GetLastError()), L"EFOpenError");
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(f, &size)) {
        // The code is saved before CloseHandle, which may overwrite the thread's last error.
        DWORD e = ::GetLastError();
        ::CloseHandle(f);
        throw EScriptError(SystemText(e), L"EFOpenError");
    }
    // Windows refuses to create a mapping for a file of length 0, so this case gets a view with
    // null data and size 0 instead of an error. Callers must check the size before they read.
    if (size.QuadPart == 0) return std::make_unique<TMappedView>(f, nullptr, 0); // nothing to map
    // Two zero size arguments make the mapping as large as the file.
    HANDLE map = ::CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!map) {
        ::CloseHandle(f);
        throw EScriptError(L"Failed to map eextensions data file.");
    }
    // Zero offset and zero length map the file from start to end. The view keeps the mapping
    // object alive by itself, which is why the mapping handle can be closed at once, whether or
    // not the view succeeded.
    const void* view = ::MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0);
    ::CloseHandle(map);
    if (!view) {
        ::CloseHandle(f);
        throw EScriptError(L"Failed to create extensions data file view.");
    }
    // From here on the view object owns the file handle and the mapped memory; neither may be
    // released elsewhere.
    return std::make_unique<TMappedView>(f, static_cast<const uint8_t*>(view), std::size_t(size.QuadPart));
}

// Tests by opening: it asks for read, write and delete access while allowing others everything. A
// file held by MapExtDataFile is shared for reading only, so this request fails with a sharing
// violation and the answer is true. The answer holds for the moment of the call, since the test
// handle is closed again.
bool ExtDataFileInUse(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    DWORD e = ::GetLastError();
    // A file or folder that does not exist cannot be in use. Other errors count as in use,
    // including denied access, so the caller does not try to replace a file it could not open.
    return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND;
}

// Installs the hooks once; later calls return at once, so several start-up paths may call it. It
// should run before extension forms or scripts are created, because those go through the hooks set
// here.
void InstallExtensionsWin() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterVclBridges();
    // The form is handed out as a plain pointer. With an owner it is freed as the owner's
    // component, without one it frees itself on closing.
    SetRunFormFactory([](TComponent* owner) -> IRunForm* { return new TRunForm(owner); });
    SetPaletteRegistrar(RegisterFormPalettes);
    // a toolbar of an extension form shows the shared grid toolbar pictures
    TGridToolbar::DefaultImages() = [] {
        // Evaluated when the images are asked for, not at installation. The drawing function is
        // registered first, so that the handle requested next has pictures behind it.
        SharedRes().ilGridToolbar.Register(FillGridToolbarImages);
        return SharedRes().ilGridToolbar.Handle();
    };
    SetStandardRTTIWinPart(StdLibWinPart);
    SetFileViewOpener(MapExtDataFile);
    SetDataFileInUseProbe(ExtDataFileInUse);
    // The script side knows dialogs by plain numbers; the type and the button bits are turned into
    // the forms layer's types here.
    fsDialogs().messageDlg = [](const std::wstring& msg, int type, uint32_t buttons, int help) {
        return MessageDlg(msg, TMsgDlgType(type), TMsgDlgButtons::FromBits(buttons), help);
    };
    fsDialogs().showMessage = [](const std::wstring& msg) { ShowMessage(msg); };
    ExtManagerUi().runDdlWrapper = [](IRunForm* form, const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf,
                                      bool allowCreate) {
        // Forms made by the factory above are TRunForm objects, so the cast finds them; a
        // different implementation of the interface would arrive as null. The result is the
        // wrapper's 0, 1 or 2.
        return TExtDDLWrapperForm::Execute(dynamic_cast<TRunForm*>(form), sqlFunc, intf, allowCreate);
    };
    ExtManagerUi().makeBuildLog = [] { return TfrmExtBuildLog::Open(); };
    // a report made while a script runs (or once after it failed) names its unit and position
    UnhandledExceptionCallback = [](TBugReport& report) {
        // The manager pointer is tested before use, as a crash can come when there is none. The
        // report then goes out without the two script fields, as it also does when
        // TakeReportFields returns false.
        TExtensionManager* m = ExistingExtensionManager();
        std::wstring unit, pos;
        if (m && m->TakeReportFields(unit, pos)) {
            report.SetField(L"script unit", unit);
            report.SetField(L"script position", pos);
        }
    };
}

} // namespace qv
