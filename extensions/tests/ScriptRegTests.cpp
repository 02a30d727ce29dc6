// Registration of host classes with scripts: the bridge table, classes from reflection (once
// per process), the unit reference class that turns another script's routines into methods and
// Get/Set pairs into properties, and the declaration text of a routine.
#include <gtest/gtest.h>

#include "extensions/ExtBridges.h"
#include "extensions/ScriptReg.h"
#include "script/ScriptObjects.h"
#include "script/tests/ScriptTestSupport.h"

namespace qv {

// Test classes of the reflection (their registrations are the namespace's).
enum TShade { shLight, shDark, shPitch };
// Declaration order gives the ordinals: shPitch is the third value, so the script's Ord prints 2,
// and EnumValueNames joins the names in this same order.
QV_ENUM(TShade, shLight, shDark, shPitch);
enum TEdgeKind { ekTop, ekLeft, ekBottom };
QV_ENUM(TEdgeKind, ekTop, ekLeft, ekBottom);
// An event type for which the tests register no bridge. OnOdd uses it to check that such a
// property stays out of the script class.
QV_EVENT_TYPE(TUnbridgedEvent, void(TObject*, int), L"Sender", L"Code");

// Reached by scripts solely as the type of TPanelLike's Trim property, so finding it in a script
// proves that registering a class also registers the classes of its properties.
class TTrim : public TPersistent {
    QV_CLASS(TTrim, TPersistent)
public:
    int FWidth = 1;
};
QV_IMPLEMENT_CLASS(TTrim);
void TTrim::DefineProps(TClassBuilder<TTrim>& b) { b.Prop(L"Width", &TTrim::FWidth); }

// Holds one property of each kind that registration treats differently: an enumeration, a set, a
// nested object, an event with a bridge and an event without one.
class TPanelLike : public TComponent {
    QV_CLASS(TPanelLike, TComponent)
public:
    explicit TPanelLike(TComponent* owner = nullptr) : TComponent(owner) {}
    TShade FShade = shLight;
    TSet<TEdgeKind> FEdges;
    TTrim FTrim;
    // Gives out the address of the member itself, so a script's Panel.Trim.Width := 7 changes this
    // panel's FTrim. The panel keeps ownership, and the pointer is valid only while the panel
    // lives.
    TTrim* Trim() const { return const_cast<TTrim*>(&FTrim); }
    TNotifyEvent OnChange;
    TUnbridgedEvent OnOdd;
};
QV_IMPLEMENT_CLASS(TPanelLike);
void TPanelLike::DefineProps(TClassBuilder<TPanelLike>& b) {
    b.Prop(L"Shade", &TPanelLike::FShade);
    b.Prop(L"Edges", &TPanelLike::FEdges);
    b.Prop(L"Trim", &TPanelLike::Trim);
    b.Prop(L"OnChange", &TPanelLike::OnChange);
    b.Prop(L"OnOdd", &TPanelLike::OnOdd);
}

namespace {

using test::RunScript;
using test::TScriptRun;

// Turns script text into UTF-8, which test messages and exceptions can print.
std::string U8(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }

// This type and the next have the same signature and differ only in identity. One gets a handler
// and the other none, so a lookup that compared signatures would wrongly find the second.
QV_EVENT_TYPE(TLocalEvent, void(TObject*), L"Sender");
QV_EVENT_TYPE(TNeverEvent, void(TObject*), L"Sender");

TEST(EventHandlerTable, OneEntryPerEventTypeTheLastRegistrationWins) {
    int made = 0;
    RegisterEventHandler(&TLocalEvent::TypeInfo(), [&](TObject*, const TValue&) {
        made = 1;
        return std::unique_ptr<TfsCustomEvent>();
    });
    RegisterEventHandler(&TLocalEvent::TypeInfo(), [&](TObject*, const TValue&) {
        made = 2;
        return std::unique_ptr<TfsCustomEvent>();
    });
    const TEventHandlerRec* rec = FindEventHandler(&TLocalEvent::TypeInfo());
    ASSERT_NE(rec, nullptr);
    // The factory returns a null handler, so its result is of no use. Which of the two lambdas is
    // stored shows only in the value it writes to made.
    rec->FHandlerClass(nullptr, TValue());
    EXPECT_EQ(made, 2);
    EXPECT_EQ(FindEventHandler(&TNeverEvent::TypeInfo()), nullptr);
}

// ---- classes from reflection

TEST(ClassByTypeInfo, RegistersPropertiesTheirTypesAndBridgedEventsOncePerProcess) {
    // Bridges come before the class is added, because an event property becomes a member only if
    // its type has a bridge. Added the other way round, OnChange would be missing just as OnOdd
    // is.
    RegisterPortableBridges();
    TfsScript first(&fsGlobalUnit());
    // TPanelLike is not registered yet, so the search climbs to the nearest base class the script
    // knows. That name then becomes the ancestor of the new class.
    EXPECT_EQ(FindScriptAncestor(first, TPanelLike::StaticClass()), L"TComponent");
    TfsClassVariable* cls = AddClassByTypeInfo(first, TPanelLike::StaticClass());
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->AncestorName(), L"TComponent");
    EXPECT_NE(first.Find(L"TShade"), nullptr);
    EXPECT_NE(first.Find(L"shPitch"), nullptr);
    EXPECT_NE(first.Find(L"ekBottom"), nullptr) << "a set's element type is registered";
    EXPECT_NE(first.FindClass(L"TTrim"), nullptr) << "the class of a class property too";
    ASSERT_NE(cls->Find(u"OnChange"), nullptr);
    EXPECT_EQ(cls->Find(u"OnChange")->kind, TfsMember::mkEvent);
    EXPECT_EQ(cls->Find(u"OnOdd"), nullptr) << "an event without a bridge is not the script's";

    TPanelLike panel;
    first.AddObject(L"Panel", &panel);
    // Reads back through the script what it wrote through the script: shPitch has ordinal 2,
    // ekBottom is in the set, and the nested Width is 7. The later check of FShade shows that the
    // host object itself was changed.
    TScriptRun r = RunScript(
        L"begin Panel.Shade := shPitch; Panel.Edges := [ekTop, ekBottom]; Panel.Trim.Width := 7;"
        L" WriteLn(Ord(Panel.Shade), ' ', ekBottom in Panel.Edges, ' ', Panel.Trim.Width); end.",
        false, &first);
    ASSERT_TRUE(r.compiled) << U8(r.compileError);
    EXPECT_EQ(r.error, L"");
    EXPECT_EQ(r.out, L"2 TRUE 7\n");
    EXPECT_EQ(panel.FShade, shPitch);

    // handled once per process: another script gets what it has, here nothing
    TfsScript second(nullptr);
    // This script has no parent unit, so it cannot find the class that way either. The second call
    // does not register again but returns what the script can find, which is null here and the
    // first pointer again for the first script.
    EXPECT_EQ(AddClassByTypeInfo(second, TPanelLike::StaticClass()), nullptr);
    EXPECT_EQ(second.FindClass(L"TPanelLike"), nullptr);
    EXPECT_EQ(AddClassByTypeInfo(first, TPanelLike::StaticClass()), cls);
}

TEST(ClassByTypeInfo, EnumValueNamesJoinsWithoutBlanks) {
    EXPECT_EQ(EnumValueNames(TEnumNames<TShade>::Info()), L"shLight,shDark,shPitch");
    // With no values there is nothing to join, so the result is an empty string without a stray
    // comma.
    TEnumInfo none;
    EXPECT_EQ(EnumValueNames(none), L"");
}

// ---- the unit reference class

struct TUnitPair {
    // Members are destroyed in reverse order, so used outlives user and the reference class in
    // user that points to it.
    TfsScript used{&fsGlobalUnit()};
    TfsScript user{&fsGlobalUnit()};
    TComponent form{nullptr};
    // Borrowed: user owns the class once the constructor has added it.
    TUnitRefClass* cls = nullptr;

    // Compiles and runs the used unit before the reference class is made, since the class takes
    // its members from that unit's routines. A source that does not compile throws, because the
    // fatal test assertions cannot be used in a constructor.
    explicit TUnitPair(const std::wstring& usedSource) {
        used.Lines = usedSource;
        if (!used.Compile()) throw std::runtime_error("used unit: " + U8(used.ErrorMsg));
        used.Execute();
        auto c = std::make_unique<TUnitRefClass>(&user, L"TOther", L"TComponent", &TComponent::StaticClass(), &used);
        // The pointer is taken before the move, which leaves c empty.
        cls = c.get();
        user.AddClassVariable(std::move(c));
        // The object behind Other is a plain TComponent without any of these members, so whatever
        // the script calls on it has to come from the used unit's routines.
        user.AddVariable(L"Other", L"TOther", fsObjectValue(&form));
    }
    static constexpr int kNone = -1;
    // Gives the member kind as an int, or kNone when the class has no such member, so a missing
    // name fails a comparison instead of dereferencing null.
    int Kind(const char16_t* name) const {
        TfsMember* m = cls->FindOwn(name);
        return m ? int(m->kind) : kNone;
    }
    // The member must exist, so callers check its Kind first.
    bool ReadOnly(const char16_t* name) const { return cls->FindOwn(name)->readOnly; }
};

TEST(UnitRefClass, GetSetPairsBecomePropertiesOnlyWhenTheirTypesMatch) {
    // Each group of routines stands for one rule. A getter with an Index parameter gives an index
    // property, read-only unless a matching setter exists, and a name that begins with an
    // underscore gives no member.
    TUnitPair p(
        L"var FName, FItems: String; FValue, FLen: Integer;\r\n"
        L"procedure SetValue(v: Integer); begin FValue := v * 10; end;\r\n" // setter before its getter
        L"function GetValue: Integer; begin Result := FValue; end;\r\n"
        L"function GetName: String; begin Result := FName; end;\r\n"
        L"procedure SetName(Value: String); begin FName := '<' + Value + '>'; end;\r\n"
        L"function GetLen: String; begin Result := IntToStr(FLen); end;\r\n"
        L"procedure SetLen(Value: Integer); begin FLen := Value; end;\r\n" // types differ: methods
        L"function GetItem(Index: Integer): String; begin Result := 'item' + IntToStr(Index); end;\r\n"
        L"function GetCell(Index: Integer): String; begin Result := FItems; end;\r\n"
        L"procedure SetCell(Index: Integer; s: String); begin FItems := IntToStr(Index) + s; end;\r\n"
        L"function GetWrite: Integer; begin Result := 1; end;\r\n" // no SetWrite: writing calls it all the same
        L"procedure Twice(var n: Integer); begin n := n * 2; end;\r\n"
        L"procedure _Init; begin end;\r\n"
        L"begin end.");
    EXPECT_EQ(p.Kind(u"Value"), int(TfsMember::mkProperty));
    EXPECT_EQ(p.Kind(u"Name"), int(TfsMember::mkProperty));
    EXPECT_EQ(p.Kind(u"GetLen"), int(TfsMember::mkMethod));
    EXPECT_EQ(p.Kind(u"SetLen"), int(TfsMember::mkMethod));
    // GetLen returns a String while SetLen takes an Integer, so the pair stays two methods and no
    // Len appears.
    EXPECT_EQ(p.Kind(u"Len"), TUnitPair::kNone);
    EXPECT_EQ(p.Kind(u"Item"), int(TfsMember::mkIndexProp));
    EXPECT_TRUE(p.ReadOnly(u"Item"));
    EXPECT_EQ(p.Kind(u"Cell"), int(TfsMember::mkIndexProp));
    EXPECT_FALSE(p.ReadOnly(u"Cell"));
    EXPECT_EQ(p.Kind(u"GetValue"), TUnitPair::kNone) << "a getter that became a property is no method";
    EXPECT_EQ(p.Kind(u"Twice"), int(TfsMember::mkMethod));
    EXPECT_EQ(p.Kind(u"_Init"), TUnitPair::kNone);

    // Shows that the properties run the routines: writing 4 to Value stores 40, and Name comes
    // back in angle brackets. Cell[3] := 'c' stores '3c', which GetCell returns for any index,
    // hence Cell[0] reads it too. Twice has a var parameter, so k must change from 5 to 10 in the
    // calling script.
    TScriptRun r = RunScript(
        L"var k: Integer;\r\n"
        L"begin\r\n"
        L"  Other.Value := 4; Other.Name := 'n'; Other.Cell[3] := 'c'; Other.SetLen(9);\r\n"
        L"  k := 5; Other.Twice(k);\r\n"
        L"  WriteLn(Other.Value, ' ', Other.Name, ' ', Other.Item[2], ' ', Other.Cell[0], ' ', Other.GetLen, ' ', "
        L"k);\r\n"
        L"end.",
        false, &p.user);
    ASSERT_TRUE(r.compiled) << U8(r.compileError);
    EXPECT_EQ(r.error, L"");
    EXPECT_EQ(r.out, L"40 <n> item2 3c 9 10\n");
}

TEST(UnitRefClass, AMemberOfAUnitThatIsGoneDoesNothing) {
    auto used = std::make_unique<TfsScript>(&fsGlobalUnit());
    used->Lines = L"function GetName: String; begin Result := 'x'; end; begin end.";
    ASSERT_TRUE(used->Compile());
    TfsScript user(&fsGlobalUnit());
    TUnitRefClass cls(&user, L"TOther", L"TComponent", &TComponent::StaticClass(), used.get());
    // The value comes from the unit's GetName routine, so the null instance does not matter here.
    EXPECT_EQ(cls.GetScriptProp(nullptr, nullptr, L"Name").AsWStr(), L"x");
    // The class holds no ownership of the unit. From here on it has to notice that the unit is
    // gone: it reports no script and gives an empty value instead of calling into freed memory.
    used.reset();
    EXPECT_EQ(cls.GetUnitScript(nullptr), nullptr);
    EXPECT_TRUE(cls.GetScriptProp(nullptr, nullptr, L"Name").IsEmpty());
}

// ---- declarations and times

TEST(RoutineDeclarationText, NamesParametersDefaultsAndResult) {
    TfsScript s(&fsGlobalUnit());
    s.Lines =
        L"function Sum(a: Integer; s: String = 'x'): Integer; begin Result := a; end;\r\n"
        L"procedure Go; begin end;\r\n"
        L"procedure Opts(var v: Integer; b: Boolean = True; f: Double = 1.239; c: Char = 'q'; n: Integer = -3);"
        L" begin end;\r\n"
        L"begin end.";
    ASSERT_TRUE(s.Compile()) << U8(s.ErrorMsg);
    // Blanks after colons and semicolons are dropped while those around a default's equals sign
    // stay, so the text is rebuilt rather than copied from the source.
    EXPECT_EQ(RoutineDeclaration(s.FindLocal(L"Sum")), L"function Sum(a:Integer;s:String = 'x'):Integer");
    EXPECT_EQ(RoutineDeclaration(s.FindLocal(L"Go")), L"procedure Go");
    // The default 1.239 appears as 1.23: the text cuts to two decimals, where rounding would give
    // 1.24. Boolean defaults are written by name, characters in quotes, and the minus sign of -3
    // is kept.
    EXPECT_EQ(RoutineDeclaration(s.FindLocal(L"Opts")),
              L"procedure Opts(var v:Integer;b:Boolean = True;f:Double = 1.23;c:Char = 'q';n:Integer = -3)");
}

TEST(MilliSecondsDiffOfDays, RoundsToTheNearestMillisecondInSixtyFourBits) {
    // The result is the first time minus the second, so a later first argument gives a positive
    // number. One day is 24 * 60 * 60 * 1000 = 86400000.
    EXPECT_EQ(MilliSecondsDiff(46000.0, 45999.0), 86400000);
    EXPECT_EQ(MilliSecondsDiff(45999.5, 45999.5), 0);
    EXPECT_EQ(MilliSecondsDiff(0.0, 30.0), -2592000000LL) << "thirty days overflow 32 bits";
    // The difference is 2.6 milliseconds expressed in days, which cutting off would turn into 2.
    EXPECT_EQ(MilliSecondsDiff(1.0 / 86400000.0 * 2.6, 0.0), 3);
}

} // namespace
} // namespace qv
