// The reflection registry and the component model.
#include <gtest/gtest.h>
#include "ui/rtti/Classes.h"

namespace qv {

namespace {
enum TShade { shNone, shLight, shDark };
}
// The specialisation must stand in the namespace of TEnumNames, so it sits outside the unnamed
// one. The order matches the enum: shDark is third and gets ordinal 2.
QV_ENUM(TShade, shNone, shLight, shDark);
using TShades = TSet<TShade>;

namespace {
// Holds a field for most property kinds, so that one class can exercise the accessors. The fields
// are public so the tests can check directly what an accessor changed.
class TWidget : public TComponent {
    QV_CLASS(TWidget, TComponent)
public:
    explicit TWidget(TComponent* owner) : TComponent(owner) {}
    int GetWidth() const { return FWidth; }
    void SetWidth(int w) { FWidth = w; }
    int FWidth = 0;
    TShade FShade = shNone;
    TShades FShades;
    bool FVisible = true;
    std::wstring FCaption;
    double FRatio = 0;
    TComponent* FBuddy = nullptr;
    TNotifyEvent OnPoke;
};

// Adds one property and redeclares an inherited one, to test how the two lists merge.
class TFancyWidget : public TWidget {
    QV_CLASS(TFancyWidget, TWidget)
public:
    explicit TFancyWidget(TComponent* owner) : TWidget(owner) {}
    int FDepth = 0;
};

// Records what it is told.
class TWatcher : public TComponent {
    QV_CLASS(TWatcher, TComponent)
public:
    explicit TWatcher(TComponent* owner) : TComponent(owner) {}
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        // The name is copied as the removal is reported, so a test can still compare it after the
        // component is gone.
        if (op == opRemove) removed.push_back(c->Name());
    }
    std::vector<std::wstring> removed;
};
} // namespace

QV_IMPLEMENT_CLASS(TWidget);
// The order of these calls is the order the first registry test expects; moving a line breaks it.
void TWidget::DefineProps(TClassBuilder<TWidget>& b) {
    // Width goes through a getter and a setter, the others are bound straight to their fields, so
    // both forms are covered.
    b.Prop(L"Width", &TWidget::GetWidth, &TWidget::SetWidth);
    b.Prop(L"Shade", &TWidget::FShade).Default(shNone);
    b.Prop(L"Shades", &TWidget::FShades);
    b.Prop(L"Visible", &TWidget::FVisible).Default(true);
    b.Prop(L"Caption", &TWidget::FCaption);
    b.Prop(L"Ratio", &TWidget::FRatio);
    b.Prop(L"Buddy", &TWidget::FBuddy);
    b.Prop(L"OnPoke", &TWidget::OnPoke);
}
QV_IMPLEMENT_CLASS(TFancyWidget);
void TFancyWidget::DefineProps(TClassBuilder<TFancyWidget>& b) {
    b.Prop(L"Depth", &TFancyWidget::FDepth);
    b.Prop(L"Width", &TFancyWidget::FWidth); // redeclared: keeps its place
}
QV_IMPLEMENT_CLASS(TWatcher);
void TWatcher::DefineProps(TClassBuilder<TWatcher>&) {}

namespace {
std::vector<std::wstring> Names(const TClassInfo& cls) {
    std::vector<std::wstring> names;
    for (const TPropInfo* p : cls.AllProps()) names.push_back(p->name);
    return names;
}
} // namespace

TEST(Registry, PropertiesComeInDeclarationOrderAncestorsFirst) {
    // Name and Tag are inherited, so they come before the eight properties TWidget declares
    // itself.
    EXPECT_EQ(Names(TWidget::StaticClass()),
              (std::vector<std::wstring>{L"Name", L"Tag", L"Width", L"Shade", L"Shades", L"Visible", L"Caption",
                                         L"Ratio", L"Buddy", L"OnPoke"}));
    std::vector<std::wstring> fancy = Names(TFancyWidget::StaticClass());
    // Ten from TWidget plus Depth. The redeclared Width replaces an entry and adds none, so it
    // stays at index 2.
    ASSERT_EQ(fancy.size(), 11u);
    EXPECT_EQ(fancy[2], L"Width");
    EXPECT_EQ(fancy.back(), L"Depth");
    EXPECT_EQ(TFancyWidget::StaticClass().FindProp(L"width")->classInfo, nullptr);
    EXPECT_TRUE(TFancyWidget::StaticClass().InheritsFrom(TComponent::StaticClass()));
    EXPECT_FALSE(TWidget::StaticClass().InheritsFrom(TFancyWidget::StaticClass()));
}

TEST(Registry, KindsNamesAndAccessors) {
    const TClassInfo& cls = TWidget::StaticClass();
    struct Case {
        const wchar_t* prop;
        TTypeKind kind;
    };
    // Visible is a bool field yet is expected as an enumeration, since Boolean is described by the
    // names False and True.
    const Case cases[] = {{L"Tag", tkInteger}, {L"Width", tkInteger},       {L"Shade", tkEnumeration},
                          {L"Shades", tkSet},  {L"Visible", tkEnumeration}, {L"Caption", tkString},
                          {L"Ratio", tkFloat}, {L"Buddy", tkClass},         {L"OnPoke", tkMethod}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        // An ASSERT, because the next line dereferences the result.
        ASSERT_NE(cls.FindProp(c.prop), nullptr);
        EXPECT_EQ(cls.FindProp(c.prop)->kind, c.kind);
    }
    const TEnumInfo* shade = cls.FindProp(L"Shade")->enumInfo;
    EXPECT_EQ(shade->typeName, L"TShade");
    EXPECT_EQ(shade->names, (std::vector<std::wstring>{L"shNone", L"shLight", L"shDark"}));
    EXPECT_EQ(shade->ValueOf(L"SHDARK"), 2);
    EXPECT_EQ(shade->ValueOf(L"shPale"), -1);
    // The members are 0 to 2, so 3 is the first value out of range.
    EXPECT_THROW(shade->NameOf(3), EReflectError);
    EXPECT_EQ(cls.FindProp(L"Visible")->enumInfo->names[1], L"True");
    EXPECT_EQ(cls.FindProp(L"OnPoke")->eventType->name, L"TNotifyEvent");

    TWidget w(nullptr);
    const TPropInfo* width = cls.FindProp(L"Width");
    width->setOrd(&w, 42);
    EXPECT_EQ(w.GetWidth(), 42);
    // A set travels as its bits: shLight is 1 and shDark is 2, so the value is 2 + 4 = 6.
    cls.FindProp(L"Shades")->setOrd(&w, TShades{shLight, shDark}.Bits());
    EXPECT_TRUE(w.FShades.Contains(shDark));
    EXPECT_FALSE(w.FShades.Contains(shNone));
    // Ordinals are signed, so a negative value must arrive unchanged.
    cls.FindProp(L"Tag")->setOrd(&w, -7);
    EXPECT_EQ(w.Tag(), -7);
    // A reference takes only its declared class.
    TStringList lines;
    EXPECT_THROW(cls.FindProp(L"Buddy")->setObj(&w, &lines), EReflectError);
}

TEST(Registry, CreatesByNameAndRejectsUnknownClasses) {
    TComponent root(nullptr);
    // The lookup ignores case, while ClassName gives the name as declared. The new component
    // belongs to root, which frees it.
    TComponent* c = TRegistry::CreateComponent(L"tfancywidget", &root);
    EXPECT_EQ(c->ClassName(), L"TFancyWidget");
    EXPECT_EQ(c->Owner(), &root);
    EXPECT_THROW(TRegistry::CreateComponent(L"TNoSuchThing", &root), EReflectError);
    // This class is registered, so the lookup succeeds and the throw comes from its empty
    // component creator. The unknown class above fails one step earlier.
    EXPECT_THROW(TRegistry::CreateComponent(L"TStringList", &root), EReflectError);
    ASSERT_NE(TRegistry::Find(L"TStringList"), nullptr);
    EXPECT_TRUE(TRegistry::Find(L"TStringList")->createPersistent);
}

TEST(Registry, EventsBindPublishedMethodsOfTheirTypeOnly) {
    struct TRoot : TComponent {
        explicit TRoot() : TComponent(nullptr) {
            PublishMethod(L"PokeIt", &TRoot::PokeIt);
            PublishMethod(L"Count", &TRoot::Count);
        }
        // Its signature fits the event type; Count below has another one, so that binding it can
        // be refused.
        void PokeIt(TObject* sender) { pokedBy = sender; }
        int Count(int x) { return x; }
        TObject* pokedBy = nullptr;
    } root;
    // Declared after root, so it is destroyed first and has left its owner by the time root goes.
    TWidget w(&root);
    const TPropInfo* ev = TWidget::StaticClass().FindProp(L"OnPoke");
    // The method is found ignoring case, but the event stores the name passed here, and that
    // spelling is what getEvtName returns.
    ev->setEvt(&w, root.FindMethod(L"pokeit"), L"PokeIt");
    ASSERT_TRUE(w.OnPoke);
    w.OnPoke(&w);
    EXPECT_EQ(root.pokedBy, &w);
    EXPECT_EQ(ev->getEvtName(&w), L"PokeIt");
    EXPECT_THROW(ev->setEvt(&w, root.FindMethod(L"Count"), L"Count"), EReflectError);
    // An unknown method gives an empty std::any. Passed on to setEvt it would clear the event
    // rather than throw, as the next step shows.
    EXPECT_FALSE(root.FindMethod(L"Missing").has_value());
    ev->setEvt(&w, std::any(), L"");
    EXPECT_FALSE(w.OnPoke);
}

TEST(Component, OwnershipNamesAndFindComponent) {
    auto* root = new TComponent(nullptr);
    auto* a = new TWidget(root);
    a->SetName(L"Alpha");
    auto* b = new TWidget(root);
    // Names are unique within an owner, ignoring case. The next two are refused for their form:
    // one starts with a digit, the other contains a space.
    EXPECT_THROW(b->SetName(L"ALPHA"), EReflectError);
    EXPECT_THROW(b->SetName(L"2nd"), EReflectError);
    EXPECT_THROW(b->SetName(L"a b"), EReflectError);
    b->SetName(L"Beta");
    a->SetName(L"alpha"); // only the case changes: allowed
    EXPECT_EQ(root->FindComponent(L"BETA"), b);
    EXPECT_EQ(root->FindComponent(L""), nullptr);
    // The index follows the order of creation: a is 0 and b is 1.
    EXPECT_EQ(b->ComponentIndex(), 1);
    // Moving to another owner whose component already has the name is refused.
    TComponent other(nullptr);
    auto* clash = new TWidget(&other);
    clash->SetName(L"Beta");
    EXPECT_THROW(other.InsertComponent(b), EReflectError);
    // The refused move must leave b where it was, not between two owners.
    EXPECT_EQ(b->Owner(), root);
    // Deleting a component directly also takes it out of its owner's list, so root will not free
    // it again.
    delete a;
    EXPECT_EQ(root->ComponentCount(), 1);
    delete root; // frees b
}

TEST(Component, ALargeOwnerFindsByNameThroughRenamesMovesAndDeletes) {
    // Past a few dozen components the search goes through an index that must follow every change.
    TComponent root(nullptr), other(nullptr);
    std::vector<TWidget*> w;
    for (int i = 0; i < 100; ++i) {
        w.push_back(new TWidget(&root));
        w.back()->SetName(L"W" + std::to_wstring(i));
    }
    EXPECT_EQ(root.FindComponent(L"w57"), w[57]);
    // A rename must both drop the old key and add the new one; the two searches below check each
    // half.
    w[57]->SetName(L"Renamed");
    EXPECT_EQ(root.FindComponent(L"W57"), nullptr);
    EXPECT_EQ(root.FindComponent(L"RENAMED"), w[57]);
    // The duplicate check must see the new name too, not just those given at creation.
    EXPECT_THROW(w[3]->SetName(L"renamed"), EReflectError);
    // An emptied name must leave the index as well.
    w[3]->SetName(L"");
    EXPECT_EQ(root.FindComponent(L"W3"), nullptr);
    other.InsertComponent(w[9]);
    EXPECT_EQ(root.FindComponent(L"W9"), nullptr);
    EXPECT_EQ(other.FindComponent(L"W9"), w[9]);
    // w[10] dangles from here on and is not used again. Its name becomes free, so a later
    // component can take it.
    delete w[10];
    EXPECT_EQ(root.FindComponent(L"W10"), nullptr);
    auto* late = new TWidget(&root);
    late->SetName(L"W10");
    EXPECT_EQ(root.FindComponent(L"w10"), late);
    // W11 was never touched above, so only this call can have removed it.
    root.DestroyComponents();
    EXPECT_EQ(root.FindComponent(L"W11"), nullptr);
}

TEST(Component, FreeNotificationReachesPeersOnceEitherWay) {
    TComponent root(nullptr);
    auto* watcher = new TWatcher(&root);
    TWatcher outsider(nullptr);
    auto* w = new TWidget(&root);
    w->SetName(L"W");
    // The outsider has no owner in common with w, so this request is its only way to hear of the
    // removal.
    w->FreeNotification(&outsider);
    w->FBuddy = &outsider;
    delete w;
    // The owner broadcasts the removal to its components; the outsider is told directly.
    EXPECT_EQ(watcher->removed, std::vector<std::wstring>{L"W"});
    EXPECT_EQ(outsider.removed, std::vector<std::wstring>{L"W"});
    // The peer freed first: the survivor no longer holds it.
    auto* peer = new TWatcher(nullptr);
    peer->SetName(L"P");
    auto* survivor = new TWatcher(nullptr);
    // The link works both ways: peer is deleted here, and survivor, which made the request, is the
    // one told.
    survivor->FreeNotification(peer);
    delete peer;
    EXPECT_EQ(survivor->removed, std::vector<std::wstring>{L"P"});
    delete survivor; // must not touch the freed peer (sanitizer build)
}

TEST(Strings, TextSplitsAtEveryLineBreak) {
    TStringList s;
    int changes = 0;
    s.OnChange = [&](TObject*) { ++changes; };
    // A carriage return followed by a line feed counts as one break, so the text gives four lines
    // and no empty one.
    s.SetText(L"a\r\nb\nc\rd");
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Get(3), L"d");
    // Whatever breaks came in, each line goes out with the same ending, the last one included.
    EXPECT_EQ(s.Text(), L"a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(s.IndexOf(L"C"), 2);
    // Only that a change was reported is checked; the number of reports is left open.
    EXPECT_GT(changes, 0);
    EXPECT_THROW(s.Insert(9, L"x"), std::out_of_range);
}

} // namespace qv
