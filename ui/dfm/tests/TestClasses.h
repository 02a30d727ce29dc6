// Small registered classes the form text tests read and write: a form, controls with a
// parent, a font sub-object, a string list, a collection whose items have events, binary
// data and a frame that makes its own child.
#pragma once
#include "ui/rtti/Classes.h"

namespace qv {

enum TTestAlign : int { taNone, taTop, taClient }; // fixed type: any int is a value
QV_ENUM(TTestAlign, taNone, taTop, taClient);
enum TTestAnchor { tkaLeft, tkaTop, tkaRight, tkaBottom };
QV_ENUM(TTestAnchor, tkaLeft, tkaTop, tkaRight, tkaBottom);
using TTestAnchors = TSet<TTestAnchor>;
enum TTestFontStyle { tfsBold, tfsItalic, tfsUnderline };
QV_ENUM(TTestFontStyle, tfsBold, tfsItalic, tfsUnderline);
using TTestFontStyles = TSet<TTestFontStyle>;

// The three names follow the parameter order. Handled is a reference, so a handler can answer the
// caller through it.
QV_EVENT_TYPE(TTestDrawEvent, void(TObject* Sender, int Index, bool& Handled), L"Sender", L"Index", L"Handled");

extern const TIntIdents TestColorIdents; // clRed, clBtnFace

class TTestFont : public TPersistent {
    QV_CLASS(TTestFont, TPersistent)
public:
    TTestFont() = default;
    std::wstring FName = L"Tahoma";
    // Must equal the Default declared in DefineProps, since a property absent from the text leaves
    // the constructed value in place.
    int FSize = 8;
    TTestFontStyles FStyle;
};

// A component with a parent as well as an owner. Besides its properties it keeps a few plain
// records of how loading went, which are not declared as properties.
class TTestControl : public TComponent {
    QV_CLASS(TTestControl, TComponent)
public:
    explicit TTestControl(TComponent* owner) : TComponent(owner) {}
    ~TTestControl() override;
    TComponent* GetParentComponent() const override { return FParent; }
    // Notes whether csLoading was set at the moment the parent was assigned. A later call
    // overwrites both the parent and the note.
    void SetParentComponent(TComponent* parent) override {
        FParent = parent;
        parentSetWhileLoading = ComponentState().Contains(csLoading);
    }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    void Loaded() override;
    // Lends the font; the control keeps ownership, so the pointer is good only while the control
    // lives.
    TTestFont* Font() const { return FFont.get(); }
    // A link that owns nothing. The parent's destructor sets it back to null for controls that
    // share its owner.
    TComponent* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0;
    TTestAlign FAlign = taNone;
    TTestAnchors FAnchors{tkaLeft, tkaTop};
    std::wstring FCaption;
    std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
    // A counter rather than a flag, so that a second Loaded call shows up as 2.
    int loadedCalls = 0;
    bool sawLoadingInLoaded = false;
    bool parentSetWhileLoading = false;
};

class TTestForm : public TTestControl {
    QV_CLASS(TTestForm, TTestControl)
public:
    explicit TTestForm(TComponent* owner);
    void FormCreate(TObject* sender) { (void)sender; }
    // Keeps the sender, so a test can tell that the event fired and which object fired it.
    void ButtonClick(TObject* sender) { clickedBy = sender; }
    // Sets the caller's handled variable through the reference, which shows that a by-reference
    // argument makes the round trip.
    void ColumnDraw(TObject*, int index, bool& handled) {
        drawn = index;
        handled = true;
    }
    std::int64_t FColor = 0;
    double FScale = 0;
    TNotifyEvent OnCreate;
    TObject* clickedBy = nullptr;
    // Starts at -1 so that a draw of index 0 differs from no draw at all.
    int drawn = -1;
};

class TTestButton : public TTestControl {
    QV_CLASS(TTestButton, TTestControl)
public:
    explicit TTestButton(TComponent* owner) : TTestControl(owner) {}
    bool FDefault = false;
    std::vector<std::uint8_t> FGlyph;
    // Refers to another control without owning it.
    TTestControl* FBuddy = nullptr;
    TNotifyEvent OnClick;
};

class TTestColumn : public TCollectionItem {
    QV_CLASS(TTestColumn, TCollectionItem)
public:
    explicit TTestColumn(TCollection* coll) : TCollectionItem(coll) {}
    std::wstring FCaption;
    // Keep equal to the Default(50) in DefineProps.
    int FWidth = 50;
    TTestAlign FAlign = taNone;
    TTestDrawEvent OnDraw;
};

class TTestList : public TTestControl {
    QV_CLASS(TTestList, TTestControl)
public:
    explicit TTestList(TComponent* owner) : TTestControl(owner) {}
    TStrings* Items() const { return FItems.get(); }
    TCollection* Columns() const { return FColumns.get(); }
    std::unique_ptr<TStringList> FItems = std::make_unique<TStringList>();
    // The item class is handed over here, so the collection knows to hold TTestColumn items. The
    // list owns the collection, and Columns only lends it.
    std::unique_ptr<TCollection> FColumns = std::make_unique<TCollection>(TTestColumn::StaticClass());
};

// A frame: its constructor makes the child "Inner", as a frame's own form text would.
class TTestFrame : public TTestControl {
    QV_CLASS(TTestFrame, TTestControl)
public:
    // A new frame already has one named child, so text read into it meets an existing component.
    explicit TTestFrame(TComponent* owner);
};

} // namespace qv
