/*
 * Ties the names used in form text to the fields of the test components, and gives those
 * components the little behaviour the tests observe. Each DefineProps feeds a builder, and the
 * Default values there repeat the field initialisers in the class. Parent links are kept apart
 * from ownership: GetChildren works out a control's children by scanning what the root owns, and
 * the destructor scans its owner's components to clear links to itself.
 */
#include "TestClasses.h"

namespace qv {

const TIntIdents TestColorIdents{{{L"clRed", 0x0000FF}, {L"clBtnFace", -16777201}}};

QV_IMPLEMENT_CLASS(TTestFont);
void TTestFont::DefineProps(TClassBuilder<TTestFont>& b) {
    b.Prop(L"Name", &TTestFont::FName);
    b.Prop(L"Size", &TTestFont::FSize).Default(8);
    b.Prop(L"Style", &TTestFont::FStyle).Default(TTestFontStyles{});
}

QV_IMPLEMENT_CLASS(TTestControl);
void TTestControl::DefineProps(TClassBuilder<TTestControl>& b) {
    b.Prop(L"Left", &TTestControl::FLeft);
    b.Prop(L"Top", &TTestControl::FTop);
    b.Prop(L"Width", &TTestControl::FWidth).Default(0);
    b.Prop(L"Align", &TTestControl::FAlign).Default(taNone);
    b.Prop(L"Anchors", &TTestControl::FAnchors).Default(TTestAnchors{tkaLeft, tkaTop});
    b.Prop(L"Caption", &TTestControl::FCaption);
    b.Prop(L"Font", &TTestControl::Font);
}

TTestControl::~TTestControl() {
    // Children owned by the same root must not keep a freed parent.
    if (Owner())
        for (int i = 0; i < Owner()->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<TTestControl*>(Owner()->Components(i)); c && c->FParent == this)
                c->FParent = nullptr;
}

// Reports the root's components whose parent is this control. A component with no parent is
// reported only when this control is the root itself, so none is lost and none appears under two
// controls.
void TTestControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        TComponent* parent = c->GetParentComponent();
        if (parent == this || (root == this && !parent)) proc(c);
    }
}

void TTestControl::Loaded() {
    // Read before the inherited call, so the flag shows the state on entry to Loaded.
    sawLoadingInLoaded = ComponentState().Contains(csLoading);
    ++loadedCalls;
    TComponent::Loaded();
}

QV_IMPLEMENT_CLASS(TTestForm);
void TTestForm::DefineProps(TClassBuilder<TTestForm>& b) {
    b.Prop(L"Color", &TTestForm::FColor).Idents(TestColorIdents).Default(0);
    b.Prop(L"Scale", &TTestForm::FScale);
    b.Prop(L"OnCreate", &TTestForm::OnCreate);
}

TTestForm::TTestForm(TComponent* owner) : TTestControl(owner) {
    // The strings are the names under which event properties refer to these handlers, so renaming
    // a method here means keeping the string or changing the form text too.
    PublishMethod(L"FormCreate", &TTestForm::FormCreate);
    PublishMethod(L"ButtonClick", &TTestForm::ButtonClick);
    PublishMethod(L"ColumnDraw", &TTestForm::ColumnDraw);
}

QV_IMPLEMENT_CLASS(TTestButton);
void TTestButton::DefineProps(TClassBuilder<TTestButton>& b) {
    b.Prop(L"Default", &TTestButton::FDefault).Default(false);
    b.Prop(L"Glyph", &TTestButton::FGlyph);
    b.Prop(L"Buddy", &TTestButton::FBuddy);
    b.Prop(L"OnClick", &TTestButton::OnClick);
}

QV_IMPLEMENT_CLASS(TTestColumn);
void TTestColumn::DefineProps(TClassBuilder<TTestColumn>& b) {
    b.Prop(L"Caption", &TTestColumn::FCaption);
    b.Prop(L"Width", &TTestColumn::FWidth).Default(50);
    b.Prop(L"Align", &TTestColumn::FAlign).Default(taNone);
    b.Prop(L"OnDraw", &TTestColumn::OnDraw);
}

QV_IMPLEMENT_CLASS(TTestList);
void TTestList::DefineProps(TClassBuilder<TTestList>& b) {
    b.Prop(L"Items", &TTestList::Items);
    b.Prop(L"Columns", &TTestList::Columns);
}

QV_IMPLEMENT_CLASS(TTestFrame);
void TTestFrame::DefineProps(TClassBuilder<TTestFrame>&) {}

TTestFrame::TTestFrame(TComponent* owner) : TTestControl(owner) {
    // The frame owns the button through the constructor argument. FParent is set directly, so
    // parentSetWhileLoading stays false for this child.
    auto* inner = new TTestButton(this);
    inner->SetName(L"Inner");
    inner->FParent = this;
}

} // namespace qv
