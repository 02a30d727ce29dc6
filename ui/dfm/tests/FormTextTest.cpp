// Form text: reading into objects, writing back, and refusing malformed text whole.
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <sstream>
#include "TestClasses.h"
#include "foundation/MySysUtils.h"
#include "ui/dfm/FormText.h"
#include "ui/dfm/FormTextTree.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace {

// Runs the form reader and writer over fixture files and short texts, using test classes whose
// fields record what the reader did to them. Round trips compare the written text with golden
// files; the other tests look at the loaded objects, at the error raised, and at what a root still
// holds after a refused read. Fixture names are resolved against one data directory, where a
// mismatch also leaves its output, so that directory must be writable for this. The tests share
// these helpers and files but no objects, and can run in any order.
std::string DataPath(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

std::wstring Load(const std::string& name) { return ReadFileUtf8(DataPath(name)); }

bool Exists(const std::string& name) { return std::ifstream(DataPath(name)).good(); }

// Compares with the golden text; a mismatch leaves name.actual beside it to review.
void ExpectGolden(const std::string& name, const std::wstring& actual) {
    // The golden file is only read. A mismatch fails the test and never updates the expected text.
    std::wstring expected = Load(name);
    if (actual != expected) {
        // Opened in binary mode so that the CR LF line ends are stored as written and not
        // translated.
        std::ofstream(DataPath(name + ".actual"), std::ios::binary) << EncodeUtf8(actual);
        ADD_FAILURE() << name << " differs; see " << name << ".actual";
    }
}

// A missing name and a component of another class both give null. The failure is recorded here,
// but the test goes on, because a function that returns a value cannot use ASSERT.
template <class T>
T* Find(TComponent& root, const wchar_t* name) {
    auto* c = dynamic_cast<T*>(root.FindComponent(name));
    EXPECT_NE(c, nullptr) << EncodeUtf8(name);
    return c;
}

} // namespace

TEST(FormText, RoundTripsFixtures) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // inline-bare: a frame whose text leaves out the button its class makes writes that button
    // as inherited, so the text reads back.
    const Case cases[] = {{"full.dfm", "full.dfm"},
                          {"inline.dfm", "inline.dfm"},
                          {"loose.dfm", "loose.dfm.expected"},
                          {"inline-bare.dfm", "inline-bare.dfm.expected"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // No owner is passed, so the root belongs to the caller, and the smart pointer frees it
        // along with the components it owns.
        std::unique_ptr<TComponent> form(ReadForm(Load(c.input)));
        std::wstring written = WriteForm(*form);
        ExpectGolden(c.expected, written);
        // What was written reads back to the same text.
        std::unique_ptr<TComponent> again(ReadForm(written));
        // Writing must settle after one round: even where the input was loosely laid out, a second
        // read and write changes nothing.
        EXPECT_EQ(WriteForm(*again), written);
    }
}

TEST(FormText, ReadsValuesReferencesAndEvents) {
    std::unique_ptr<TComponent> owned(ReadForm(Load("full.dfm")));
    // A cast to a reference throws if the root has another class, so the test stops here instead
    // of using a null pointer. The form stays owned by the pointer above.
    auto& form = dynamic_cast<TTestForm&>(*owned);
    EXPECT_EQ(form.Name(), L"fmMain");
    EXPECT_EQ(form.FCaption, L"Quote ' and line\r\ntwo");
    EXPECT_EQ(form.Font()->FName, L"Segoe UI");
    EXPECT_EQ(form.Font()->FStyle, (TTestFontStyles{tfsBold, tfsItalic}));
    EXPECT_EQ(form.FColor, -16777201);
    EXPECT_DOUBLE_EQ(form.FScale, 1.25);
    EXPECT_TRUE(form.OnCreate);

    auto* pnl = Find<TTestControl>(form, L"pnlTop");
    auto* ok = Find<TTestButton>(form, L"btnOk");
    auto* list = Find<TTestList>(form, L"lstNames");
    // Stops before the pointers are used; Find itself only records a failure.
    ASSERT_TRUE(pnl && ok && list);
    EXPECT_TRUE(pnl->FAnchors.Empty());
    // Longer than the 64 characters the writer puts on a line, so this caption is read from pieces
    // joined by "+", and no character may be lost at the joint.
    EXPECT_EQ(pnl->FCaption.size(), 80u);
    // Owner and parent are separate relations: the form owns the button although the panel
    // contains it.
    EXPECT_EQ(ok->Owner(), &form);
    EXPECT_EQ(ok->GetParentComponent(), pnl);
    EXPECT_TRUE(ok->FDefault);
    // Forty bytes take more than one row of 32, so the data is joined across lines. The last byte
    // shows that the second row arrived in full.
    ASSERT_EQ(ok->FGlyph.size(), 40u);
    EXPECT_EQ(ok->FGlyph[39], 0x27);
    // A reference to a component written further down is fixed up after reading.
    EXPECT_EQ(ok->FBuddy, list);
    // Fires the event as a click would. It must reach the form's own method, which notes the
    // sender.
    ok->OnClick(ok);
    EXPECT_EQ(form.clickedBy, ok);

    ASSERT_EQ(list->Items()->Count(), 3);
    EXPECT_EQ(list->Items()->Get(1), L"caf\u00e9");
    // An empty line counts as an item and must not be dropped when the list is read.
    EXPECT_EQ(list->Items()->Get(2), L"");
    ASSERT_EQ(list->Columns()->Count(), 2);
    auto* col = static_cast<TTestColumn*>(list->Columns()->Items(0));
    EXPECT_EQ(col->FWidth, 120);
    // Passed by reference, so that the handler can report back through it.
    bool handled = false;
    col->OnDraw(col, 7, handled); // an event in a collection item, bound to the root's method
    EXPECT_TRUE(handled);
    EXPECT_EQ(form.drawn, 7);
    EXPECT_EQ(static_cast<TTestColumn*>(list->Columns()->Items(1))->FAlign, taClient);

    // Loaded ran once on each component, while it was still loading; the parent was set
    // while loading too.
    for (TTestControl* c :
         {static_cast<TTestControl*>(&form), pnl, static_cast<TTestControl*>(ok), static_cast<TTestControl*>(list)}) {
        SCOPED_TRACE(EncodeUtf8(c->Name()));
        EXPECT_EQ(c->loadedCalls, 1);
        EXPECT_TRUE(c->sawLoadingInLoaded);
        // The root has no parent in this text, so it is left out of this check.
        if (c != &form) EXPECT_TRUE(c->parentSetWhileLoading);
        EXPECT_FALSE(c->ComponentState().Contains(csLoading));
    }
}

TEST(FormText, InheritedTextChangesTheAncestorsComponents) {
    TTestForm form(nullptr);
    // The ancestor's text has to be read first: it creates the components that the second text
    // refers to as inherited.
    ReadFormInto(form, Load("base.dfm"));
    TComponent* ok = form.FindComponent(L"btnOk");
    ReadFormInto(form, Load("child.dfm"));
    EXPECT_EQ(form.Name(), L"fmChild");
    // The pointer taken before the second read must still be the one found by name, so the button
    // was changed in place and not replaced.
    EXPECT_EQ(form.FindComponent(L"btnOk"), ok);
    auto* btn = dynamic_cast<TTestButton*>(ok);
    EXPECT_EQ(btn->FLeft, 16);
    EXPECT_EQ(btn->FCaption, L"OK");
    EXPECT_TRUE(btn->OnClick);
    auto* help = Find<TTestButton>(form, L"btnHelp");
    EXPECT_EQ(help->FBuddy, btn);
    // The ancestor's button and the newly added one; an inherited entry must not add a second
    // copy.
    EXPECT_EQ(form.ComponentCount(), 2);
    std::wstring written = WriteForm(form);
    ExpectGolden("child.dfm.expected", written);

    // Inherited text needs the ancestor's components, and a root of its class.
    TTestForm bare(nullptr);
    // The same text without the ancestor's components is refused, and the bare root stays empty.
    EXPECT_THROW(ReadFormInto(bare, Load("child.dfm")), EFormTextError);
    EXPECT_EQ(bare.ComponentCount(), 0);
    // A root of the wrong class is refused, even though the text itself can be read.
    TTestButton notAForm(nullptr);
    EXPECT_THROW(ReadFormInto(notAForm, Load("base.dfm")), EFormTextError);
}

TEST(FormText, ANewFormJoinsItsOwnerUnlessTheNameIsTaken) {
    TComponent app(nullptr);
    // With an owner given, the form belongs to it and is freed with it, so a plain pointer is
    // enough here.
    TComponent* form = ReadForm(L"object fmOne: TTestForm\nend\n", &app);
    EXPECT_EQ(form->Owner(), &app);
    EXPECT_EQ(app.FindComponent(L"fmOne"), form);
    // Differs from the first name only in case, which counts as the same name. The refused form
    // must not stay behind in the owner, hence the count of one.
    EXPECT_THROW(ReadForm(L"object FMONE: TTestForm\nend\n", &app), EFormTextError);
    EXPECT_EQ(app.ComponentCount(), 1);
}

TEST(FormText, ValuesFormTextCannotHoldAreNotWritten) {
    TTestForm form(nullptr);
    form.FScale = std::nan("");
    EXPECT_THROW(WriteForm(form), EReflectError);
    // Put back to a writable value first; otherwise the next throw could come from the NaN again
    // and prove nothing about the enumeration.
    form.FScale = 0;
    // A value for which the enumeration has no name, so there is no identifier to write.
    form.FAlign = static_cast<TTestAlign>(7);
    EXPECT_THROW(WriteForm(form), EReflectError);
}

TEST(FormText, CharactersPastTheBmpAreWrittenAsSurrogateCodesAndReadBack) {
    // Codes in form text are UTF-16 units; where wchar_t is 32 bits a code point past the
    // BMP once came out as one code above 65535, which the reader refuses.
    const std::wstring face = DecodeUtf8("a\xF0\x9F\x98\x80\x01"); // a, U+1F600, a control code
    TTestForm form(nullptr);
    form.FCaption = face;
    const std::wstring text = WriteForm(form);
    // The two halves of the pair and the control code follow each other directly, since codes need
    // no quotes between them.
    EXPECT_NE(text.find(L"#55357#56832#1"), std::wstring::npos) << EncodeUtf8(text);
    std::unique_ptr<TComponent> back(ReadForm(text));
    // Where wchar_t is 32 bits, this holds only if the reader joins the two codes into one
    // character again.
    EXPECT_EQ(dynamic_cast<TTestForm&>(*back).FCaption, face);
    EXPECT_EQ(WriteForm(*back), text);
}

TEST(FormText, ExplicitMethodLookupWins) {
    int calls = 0;
    // An empty result means the name is unknown. The handler is wrapped in the std::function type
    // because std::any gives back a value only under its exact type, and a bare lambda has a type
    // of its own.
    TMethodLookup lookup = [&](const std::wstring& name) -> std::any {
        if (name != L"Counted") return {};
        return std::function<void(TObject*)>([&](TObject*) { ++calls; });
    };
    std::unique_ptr<TComponent> form(
        ReadForm(L"object f: TTestForm\n object b: TTestButton\n  OnClick = Counted\n end\nend\n", nullptr, lookup));
    auto* b = Find<TTestButton>(*form, L"b");
    b->OnClick(b);
    EXPECT_EQ(calls, 1);
}

TEST(FormText, MalformedTextIsRefusedWithItsLineAndLeavesNothing) {
    // The line and a part of the message are both checked, so a text refused for another reason
    // does not pass.
    struct Case {
        const wchar_t* text;
        int line;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"object f: TTestForm\n  Foo = 1\nend", 2, L"Unknown property Foo of TTestForm"},
        {L"object f: TTestForm\n  Font.Colour = 1\nend", 2, L"Unknown property Font.Colour"},
        {L"object f: TTestForm\n  Caption = 'abc\nend", 2, L"Unterminated string"},
        {L"object f: TTestForm\n  Left = 1\n", 3, L"\"end\" expected"},
        {L"object f: TTestForm\n  Align = taLeft\nend", 2, L"taLeft is not a value of TTestAlign"},
        {L"object f: TTestForm\n  Anchors = [tkaLeft, akTop]\nend", 2, L"akTop is not a value of TTestAnchor"},
        {L"object f: TTestForm\n  Left = 'x'\nend", 2, L"Property Left takes an integer, not a string"},
        {L"object f: TTestForm\n  object b: TNope\n  end\nend", 2, L"Class TNope not found"},
        {L"object f: TTestForm\n  object b: TTestButton\n    OnClick = Nope\n  end\nend", 3, L"Method Nope not found"},
        {L"object f: TTestForm\n  object b: TTestButton\n    OnClick = ColumnDraw\n  end\nend", 3,
         L"does not match the event type TNotifyEvent"},
        {L"object f: TTestForm\n  object b: TTestButton\n    Buddy = nobody\n  end\nend", 3,
         L"Component nobody not found"},
        {L"object f: TTestForm\n  object b: TTestButton\n  end\n  object B: TTestButton\n  end\nend", 4,
         L"A component named B already exists"},
        {L"object f: TTestForm\nend\nobject g: TTestForm\nend", 3, L"Text after the end"},
        {L"object f: TTestForm\n  object b: TTestButton\n    Glyph = {0A0}\n  end\nend", 3, L"odd number of digits"},
        {L"object f: TTestForm\n  object l: TTestList\n    Columns = <\n      Width = 3>\n  end\nend", 4,
         L"\"item\" or \">\" expected"},
        {L"object f: TTestForm\n  object l: TTestList\n    Columns = <\n      item\n        Wide = 3\n      end>\n  "
         L"end\nend",
         5, L"Unknown property Wide of TTestColumn"},
        {L"object f: TTestForm\n  inherited x: TTestButton\n  end\nend", 2, L"Inherited component x not found"},
        {L"object f: TTestForm\n  Font = 3\nend", 2, L"is an object"},
        {L"object f: TTestForm\n  Left = 99999999999999999999\nend", 2, L"out of range"},
        {L"object f: TTestForm\n  Caption = #70000\nend", 2, L"Character code out of range"},
        {L"object f: TTestForm\n  Left = 1 ?\nend", 2, L"Unexpected character"},
        {L"", 1, L"\"object\" expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        // Into an existing root with one component: the root keeps exactly that one.
        TTestForm root(nullptr);
        (new TTestButton(&root))->SetName(L"existing");
        // Only EFormTextError is caught, so an error of another type fails the case.
        try {
            ReadFormInto(root, c.text);
            ADD_FAILURE() << "no error";
        } catch (const EFormTextError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_NE(e.Message().find(c.message), std::wstring::npos) << EncodeUtf8(e.Message());
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the line number.
            EXPECT_EQ(e.Message().rfind(L"Line " + std::to_wstring(c.line) + L": ", 0), 0u);
        }
        // Components made before the error was found must be gone again, while the one that was
        // there before stays.
        EXPECT_EQ(root.ComponentCount(), 1);
        // The loading state has to be cleared on the way out of a failed read too, or the root
        // would stay marked as loading.
        EXPECT_FALSE(root.ComponentState().Contains(csLoading));
        // A new form: nothing is returned and nothing leaks (sanitizer build).
        EXPECT_THROW(delete ReadForm(c.text), EFormTextError);
    }
}

TEST(FormText, ATolerantReadSkipsWhatItCannotApplyAndReadsTheRest) {
    // One fault of each kind a damaged file may hold; every good part around them still loads.
    const std::wstring text =
        L"object f: TTestForm\n"
        L"  Caption = 'kept'\n"
        L"  Foo = 1\n"
        L"  object a: TTestButton\n"
        L"    Left = 'x'\n"
        L"    Top = 7\n"
        L"    Buddy = nobody\n"
        L"  end\n"
        L"  object gone: TNope\n"
        L"    object inner: TTestButton\n"
        L"    end\n"
        L"  end\n"
        L"  object b: TTestButton\n"
        L"    Buddy = a\n"
        L"  end\n"
        L"  object B: TTestButton\n"
        L"    Top = 9\n"
        L"  end\n"
        L"end";
    // The root is made here and filled by the read, so what was loaded can be examined after the
    // faults.
    TTestForm root(nullptr);
    std::vector<int> lines;
    // The callback gets each fault as it is skipped; noting just the line is enough to check which
    // were found and in what order.
    ReadFormIntoTolerant(root, text, [&](const EFormTextError& e) { lines.push_back(e.Line()); });
    EXPECT_EQ(lines, (std::vector<int>{3, 5, 9, 16, 7}))
        << "the unresolved reference is told when references are fixed";
    EXPECT_EQ(root.FCaption, L"kept");
    auto* a = Find<TTestButton>(root, L"a");
    ASSERT_TRUE(a);
    // The refused value leaves the field as it was, and the good property after it is still read.
    EXPECT_EQ(a->FLeft, 0);
    EXPECT_EQ(a->FTop, 7);
    EXPECT_EQ(root.FindComponent(L"inner"), nullptr) << "an unknown class takes its children with it";
    EXPECT_EQ(Find<TTestButton>(root, L"b")->FBuddy, a);
    ASSERT_EQ(root.ComponentCount(), 3) << "the second B keeps no name but loads";
    // Components keep the order of the text, so index 2 is the second B, which can no longer be
    // found by its name.
    EXPECT_EQ(static_cast<TTestButton*>(root.Components(2))->FTop, 9);
    EXPECT_FALSE(root.ComponentState().Contains(csLoading));
    // Text that is no form at all is still refused whole.
    TTestForm other(nullptr);
    // The missing "end" is a fault of the text itself. It is thrown to the caller and not passed
    // to the callback, and the root is left empty.
    EXPECT_THROW(ReadFormIntoTolerant(other, L"object f: TTestForm\n  Left = 1\n", [](const EFormTextError&) {}),
                 EFormTextError);
    EXPECT_EQ(other.ComponentCount(), 0);
}

TEST(FormText, TextNestingBeyondAnyFormIsRefusedNotOverflowingTheStack) {
    // Objects 100,000 deep and a list value 100,000 deep: both are refused with a line.
    std::wstring objects;
    // The names are numbered so that no two objects share one; depth is then the one thing wrong
    // with the text.
    for (int i = 0; i < 100000; ++i) objects += L"object a" + std::to_wstring(i) + L": TTestButton\n";
    for (int i = 0; i < 100000; ++i) objects += L"end\n";
    std::wstring lists =
        L"object f: TTestForm\n  Tag = " + std::wstring(100000, L'(') + L"1" + std::wstring(100000, L')') + L"\nend\n";
    // Pointers avoid copying the two very long strings. One message is expected from both, so
    // objects and list values must each respect a limit of 256 levels.
    for (const std::wstring* text : {&objects, &lists}) {
        try {
            // Calls the parser alone, so no component is created and the limit is shown to hold
            // before anything is applied.
            ParseFormText(*text);
            ADD_FAILURE() << "no error";
        } catch (const EFormTextError& e) {
            EXPECT_NE(e.Message().find(L"nest more than 256 levels"), std::wstring::npos) << EncodeUtf8(e.Message());
        }
    }
    // 200 levels is still a form text.
    std::wstring deep;
    // Stays below the limit of 256. Each object holds the next one, so the top has exactly one
    // child.
    for (int i = 0; i < 200; ++i) deep += L"object a" + std::to_wstring(i) + L": TTestButton\n";
    for (int i = 0; i < 200; ++i) deep += L"end\n";
    EXPECT_EQ(ParseFormText(deep).children.size(), 1u);
}

} // namespace qv
