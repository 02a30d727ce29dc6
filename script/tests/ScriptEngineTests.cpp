// The engine against its hosts: compile errors with their positions, run-time errors with
// theirs, host functions, classes, objects and events, call by name with var arguments,
// parents and get-unit, the run-line event and the re-entrant cases.
#include <gtest/gtest.h>

#include "script/Script.h"
#include "script/ScriptModule.h"
#include "script/ScriptObjects.h"
#include "script/ScriptVM.h"
#include "script/ScriptXml.h"
#include "script/tests/ScriptTestSupport.h"
#include "ui/rtti/Classes.h"

namespace qv::test {
namespace {

using fs::TValue;

TEST(ScriptCompile, ErrorsNameTheFaultAndItsLineAndColumn) {
    struct Case {
        const wchar_t* src;
        const wchar_t* message;
        const wchar_t* pos;
    };
    const Case cases[] = {
        {L"begin\r\n  x := 1;\r\nend.", L"Undeclared identifier: 'x'", L"2:3"},
        {L"var i: Integer;\r\nbegin\r\n  i := 1\r\n  i := 2;\r\nend.", L"';' expected", L"4:3"},
        {L"begin\r\n  WriteLn('open;\r\nend.", L"Unterminated string", L"2:11"},
        {L"var s: string;\r\nbegin\r\n  s := 'a' + 1;\r\nend.", L"Incompatible types: 'Char' and 'Integer'", L"3:12"},
        {L"procedure P(var X: Integer); begin end;\r\nbegin\r\n  P(3);\r\nend.", L"Variable required", L"3:5"},
        {L"function F(A: Integer): Integer; begin Result := A; end;\r\nbegin\r\n  F(1, 2);\r\nend.",
         L"Too many actual parameters", L"3:4"},
        {L"function F(A, B: Integer): Integer; begin Result := A; end;\r\nbegin\r\n  F(1);\r\nend.",
         L"Not enough actual parameters", L"3:4"},
        {L"const C = 1;\r\nbegin\r\n  C := 2;\r\nend.", L"Left side cannot be assigned to", L"3:3"},
        {L"begin\r\n  Break;\r\nend.", L"BREAK or CONTINUE outside of loop", L"2:3"},
        {L"var i: Integer;\r\nbegin\r\n  i := 1;\r\nend", L"'.' expected", L"4:4"},
        {L"var a: Integer; a: string;\r\nbegin end.", L"Identifier redeclared: 'a'", L"1:17"},
        {L"var o: TObject;\r\nbegin\r\n  o.Frobnicate(1);\r\nend.", L"", L""}, // late-bound: compiles
        {L"var s: TStringList;\r\nbegin\r\n  s.Frobnicate;\r\nend.", L"Undeclared identifier: 'Frobnicate'", L"3:5"},
        {L"begin\r\n  if 1 then ;\r\nend.", L"Incompatible types: 'Boolean' and 'Integer'", L"2:6"},
        {L"procedure F; forward;\r\nbegin end.", L"Unsatisfied forward or external declaration: 'F'", L"1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::ToUtf8(fs::ToU(c.src)));
        TfsScript s(&fsGlobalUnit());
        s.Lines = c.src;
        bool ok = s.Compile();
        // An empty message marks a source that has to compile; its position is not looked at.
        if (!*c.message) {
            EXPECT_TRUE(ok) << fs::ToUtf8(fs::ToU(s.ErrorMsg));
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(s.ErrorMsg, c.message);
        EXPECT_EQ(s.ErrorPos, c.pos);
    }
}

TEST(ScriptRun, RunTimeErrorsCarryClassAndPositionAndHandlersSeeThem) {
    struct Case {
        const wchar_t* src;
        const wchar_t* cls;
        const wchar_t* pos;
    };
    // Run-time positions name the start of the failing statement, so the division reports 4:3
    // rather than the column of div. The TStringList variable is never assigned, so calling Add on
    // it raises EAccessViolation. The endless recursion is reported inside F at 3:3, not at the
    // outer call in the main block.
    const Case cases[] = {
        {L"var a, b: Integer;\r\nbegin\r\n  b := 0;\r\n  a := 1 div b;\r\nend.", L"EDivByZero", L"4:3"},
        {L"var s: string;\r\nbegin\r\n  s := 'ab';\r\n  WriteLn(s[5]);\r\nend.", L"ERangeError", L"4:3"},
        {L"begin\r\n  raise Exception.Create('mine');\r\nend.", L"Exception", L"2:3"},
        {L"var o: TStringList;\r\nbegin\r\n  o.Add('x');\r\nend.", L"EAccessViolation", L"3:3"},
        {L"var i: Integer;\r\nbegin\r\n  i := StrToInt('zz');\r\nend.", L"EConvertError", L"3:3"},
        {L"function F(n: Integer): Integer;\r\nbegin\r\n  Result := F(n + 1);\r\nend;\r\nbegin\r\n  F(1);\r\nend.",
         L"EStackOverflow", L"3:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::ToUtf8(fs::ToU(c.src)));
        TScriptRun r = RunScript(c.src);
        ASSERT_TRUE(r.compiled) << fs::ToUtf8(fs::ToU(r.compileError));
        EXPECT_EQ(r.errorClass, c.cls);
        EXPECT_EQ(r.errorPos, c.pos);
        // the same error taken by a handler in the script
        std::wstring guarded = std::wstring(c.src);
        // The last "begin" opens the main block, since routines come before it; in the recursion
        // case the first one belongs to F. Adding 5 steps over the word itself.
        std::size_t b = guarded.rfind(L"begin");
        guarded.insert(b + 5, L" try ");
        // This search has to follow the insertion above, which shifted the text behind it. The
        // main block then reads: begin try ... except on E: Exception do WriteLn(E.ClassName);
        // end; end.
        std::size_t e = guarded.rfind(L"end.");
        guarded.insert(e, L" except on E: Exception do WriteLn(E.ClassName); end;\r\n");
        TScriptRun g = RunScript(guarded);
        ASSERT_TRUE(g.compiled) << fs::ToUtf8(fs::ToU(g.compileError));
        // The handler takes the error, so the host sees none. It catches by the base class, yet
        // E.ClassName must still give the specific class, such as EDivByZero.
        EXPECT_EQ(g.error, L"");
        EXPECT_EQ(g.out, std::wstring(c.cls) + L"\n");
    }
}

TEST(ScriptRun, ScriptRaisedMessagePassesToTheHost) {
    TScriptRun r = RunScript(L"begin\r\n  raise EConvertError.Create('no good');\r\nend.");
    EXPECT_EQ(r.error, L"no good");
    EXPECT_EQ(r.errorClass, L"EConvertError");
}

// ------------------------------------------------------------------------------------------
// IL

std::vector<uint8_t> CompileIL(const std::wstring& src, TfsScript* parent = nullptr) {
    // Names found in the parent stay references in the saved IL, which is what the linking test
    // below relies on.
    TfsScript s(parent ? parent : &fsGlobalUnit());
    s.Lines = src;
    EXPECT_TRUE(s.Compile()) << fs::ToUtf8(fs::ToU(s.ErrorMsg));
    return s.SaveIL();
}

// The loop adds 2 + 4 + 6 + 8 + 10, so the program prints "total 30". It also covers a routine
// call, a loop, string joining and calls to built-in functions in one piece of IL.
const wchar_t* kSample =
    L"var i, t: Integer; s: string;\r\n"
    L"function Twice(x: Integer): Integer; begin Result := x * 2; end;\r\n"
    L"begin\r\n"
    L"  for i := 1 to 5 do t := t + Twice(i);\r\n"
    L"  s := 'total ' + IntToStr(t);\r\n"
    L"  WriteLn(s);\r\n"
    L"end.";

TEST(ScriptIL, AChangedVersionOrAnyFlippedBitFailsTheLoadClearly) {
    std::vector<uint8_t> il = CompileIL(kSample);
    {
        std::vector<uint8_t> v = il;
        // Changing the byte at offset 4 must be reported as another version, with its number in
        // the message, and not as general damage.
        v[4] = uint8_t(fs::kILVersion + 1);
        TfsScript s(&fsGlobalUnit());
        EXPECT_FALSE(s.LoadIL(v.data(), v.size()));
        EXPECT_NE(s.ErrorMsg.find(L"IL version " + std::to_wstring(fs::kILVersion + 1)), std::wstring::npos)
            << fs::ToUtf8(fs::ToU(s.ErrorMsg));
    }
    // This is a sample, not every bit: each seventh byte is tried with bits 0, 3 and 6 flipped,
    // one at a time on a fresh copy. ASSERT stops at the first damaged copy that loads, and the
    // message tells which byte and bit it was.
    for (std::size_t at = 0; at < il.size(); at += 7) {
        for (int bit = 0; bit < 8; bit += 3) {
            std::vector<uint8_t> v = il;
            v[at] ^= uint8_t(1 << bit);
            TfsScript s(&fsGlobalUnit());
            ASSERT_FALSE(s.LoadIL(v.data(), v.size())) << "byte " << at << " bit " << bit;
            EXPECT_FALSE(s.ErrorMsg.empty());
        }
    }
    // Truncated input must be refused at any of these lengths, from nothing at all to a single
    // missing byte at the end.
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(16), il.size() / 2, il.size() - 1}) {
        TfsScript s(&fsGlobalUnit());
        EXPECT_FALSE(s.LoadIL(il.data(), n)) << n;
    }
    // The untouched bytes must load and run, which shows that the refusals above come from the
    // changes and not from the IL itself.
    TfsScript ok(&fsGlobalUnit());
    ASSERT_TRUE(ok.LoadIL(il.data(), il.size()));
    std::wstring out;
    {
        TOutputCapture cap(out);
        ok.Execute();
    }
    EXPECT_EQ(out, L"total 30\n");
}

TEST(ScriptIL, NamesOutsideTheUnitAreLinkedByNameWhenLoaded) {
    // the host's function is registered in another order, with others around it, when loaded
    TfsScript hostA(&fsGlobalUnit());
    // With this host the program would print 5 * 10 + 1 = 51. The second host changes both the
    // value and the factor, so the output shows whose names were used.
    hostA.AddMethod(L"function Scale(x: Integer): Integer", [](TfsCall& c) { return TValue::Int(c.IntArg(0) * 10); });
    hostA.AddVariable(L"Base", L"Integer", TValue::Int(5));
    std::vector<uint8_t> il = CompileIL(L"begin WriteLn(Scale(Base) + 1); end.", &hostA);

    TfsScript hostB(&fsGlobalUnit());
    hostB.AddVariable(L"Other", L"string", TValue::Str(L"x"));
    hostB.AddVariable(L"Base", L"Integer", TValue::Int(7));
    hostB.AddMethod(L"function Unrelated: Integer", [](TfsCall&) { return TValue::Int(0); });
    hostB.AddMethod(L"function Scale(x: Integer): Integer", [](TfsCall& c) { return TValue::Int(c.IntArg(0) * 100); });
    TfsScript s(&hostB);
    ASSERT_TRUE(s.LoadIL(il.data(), il.size())) << fs::ToUtf8(fs::ToU(s.ErrorMsg));
    std::wstring out;
    {
        TOutputCapture cap(out);
        s.Execute();
    }
    // 7 * 100 + 1: both Base and Scale come from hostB, although the IL was compiled against
    // hostA.
    EXPECT_EQ(out, L"701\n");

    // a host without the name, or with another declaration of it, refuses the IL
    TfsScript bare(&fsGlobalUnit());
    TfsScript s2(&bare);
    EXPECT_FALSE(s2.LoadIL(il.data(), il.size()));
    // Base is missing from this host as well; the message names Scale.
    EXPECT_EQ(s2.ErrorMsg, L"Unknown identifier 'Scale'");
    TfsScript hostC(&fsGlobalUnit());
    hostC.AddVariable(L"Base", L"Integer", TValue::Int(1));
    // The name matches but the parameter list does not. The load has to notice this, since the IL
    // passes one argument.
    hostC.AddMethod(L"function Scale(x, y: Integer): Integer", [](TfsCall&) { return TValue(); });
    TfsScript s3(&hostC);
    EXPECT_FALSE(s3.LoadIL(il.data(), il.size()));
    EXPECT_EQ(s3.ErrorMsg, L"Declaration of 'Scale' has changed");
}

// ------------------------------------------------------------------------------------------
// host functions, call by name

TEST(ScriptHost, HostFunctionsTakeVarArgumentsAndDefaults) {
    TfsScript host(&fsGlobalUnit());
    host.AddMethod(L"procedure Twice(var X: Integer; Extra: Integer = 0)", [](TfsCall& c) {
        // SetArg writes the result into the caller's variable. n starts at 5; Twice(n) uses the
        // default Extra of 0 and gives 10, then Twice(n, 1) gives 10 * 2 + 1 = 21.
        c.SetArg(0, TValue::Int(c.IntArg(0) * 2 + c.IntArg(1)));
        return TValue();
    });
    host.AddMethod(L"function Join(const A: string; const B: string = '-'): string",
                   [](TfsCall& c) { return TValue::Str(c.StrArg(0) + c.StrArg(1)); });
    TScriptRun r = RunScript(
        L"var n: Integer; begin n := 5; Twice(n); Twice(n, 1); WriteLn(n, ' ', Join('a'), ' ', Join('a', 'b')); end.",
        false, &host);
    ASSERT_TRUE(r.compiled) << fs::ToUtf8(fs::ToU(r.compileError));
    EXPECT_EQ(r.out, L"21 a- ab\n");
}

TEST(ScriptHost, CallByNameWritesVarArgumentsBack) {
    TfsScript s(&fsGlobalUnit());
    s.Lines =
        L"function Split(const S: string; var Head: string; var Rest: string): Boolean;\r\n"
        L"var p: Integer;\r\n"
        L"begin p := Pos(' ', S); Result := p > 0; if Result then begin Head := Copy(S, 1, p - 1); Rest := Copy(S, p + "
        L"1, 99); end; end;\r\n"
        L"function Add(a: Integer; b: Integer = 10): Integer; begin Result := a + b; end;\r\n"
        L"begin end.";
    ASSERT_TRUE(s.Compile()) << fs::ToUtf8(fs::ToU(s.ErrorMsg));
    // The two empty values stand for the var parameters Head and Rest and are filled by the call.
    // For "select 1" the space is at position 7, so Head is the first 6 characters and Rest is
    // what follows from position 8; Copy stops at the end of the string despite the 99.
    std::vector<TValue> args{TValue::Str(L"select 1"), TValue(), TValue()};
    // The script declares the routine as Split; lookup by name ignores case, as the call to "ADD"
    // below also shows.
    TValue r = s.CallFunction(L"split", args, true);
    EXPECT_TRUE(r.AsBool());
    EXPECT_EQ(args[1].AsWStr(), L"select");
    EXPECT_EQ(args[2].AsWStr(), L"1");
    std::vector<TValue> one{TValue::Str(L"5")};
    EXPECT_EQ(s.CallFunction(L"ADD", one).AsInt(), 15); // converted to Integer, default filled
    EXPECT_TRUE(s.FindLocal(L"Split"));
    // Local means declared in this script: IntToStr can be called from it but is not its own.
    // LocalNames keeps the order of declaration.
    EXPECT_FALSE(s.FindLocal(L"IntToStr"));
    EXPECT_EQ(s.LocalNames(), (std::vector<std::wstring>{L"Split", L"Add"}));
    std::vector<TValue> none;
    EXPECT_THROW(s.CallFunction(L"Missing", none), fs::EScriptError);
}

// ------------------------------------------------------------------------------------------
// classes and objects

class TGadget : public TComponent {
    QV_CLASS(TGadget, TComponent)
public:
    explicit TGadget(TComponent* owner) : TComponent(owner) {}
    std::wstring FCaption;
    int FCount = 0;
    TNotifyEvent OnPing;
    void Ping() {
        // An event without a handler is empty, and Ping must then do nothing.
        if (OnPing) OnPing(this);
    }
};
QV_IMPLEMENT_CLASS(TGadget);
// These published names are what TGadgetHost walks to build the script class. OnPing is of kind
// tkMethod there and becomes an event; the other two become plain properties.
void TGadget::DefineProps(TClassBuilder<TGadget>& b) {
    b.Prop(L"Caption", &TGadget::FCaption);
    b.Prop(L"Count", &TGadget::FCount);
    b.Prop(L"OnPing", &TGadget::OnPing);
}

// A notify-event bridge, as the extension layer builds them for every event type.
class TNotifyBridge : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    std::any GetMethod() override {
        // the stored method keeps the bridge alive; the bridge runs nothing once its script is gone
        std::shared_ptr<TfsCustomEvent> self = shared_from_this();
        // std::any gives its content back only as the exact type stored, so the lambda is wrapped
        // in the std::function type explicitly; a bare lambda would be a type of its own.
        return std::function<void(TObject*)>([self](TObject* sender) {
            TValue a[1] = {fsObjectValue(sender)};
            self->CallHandler(a, 1);
        });
    }
};

struct TGadgetHost {
    TfsScript host{&fsGlobalUnit()};
    // The gadget belongs to this struct and is deleted in the destructor body, before the host
    // member is destroyed. A test that deletes it earlier must set the pointer to null.
    TGadget* gadget = new TGadget(nullptr);
    TGadgetHost() {
        TfsClassVariable* cls = host.AddClass(L"TGadget", L"TComponent", &TGadget::StaticClass());
        // Properties are registered from the class's own type information. Method-kind ones need a
        // bridge factory to turn a script handler into a C++ callback. The rest are added unless
        // the script class already knows the name.
        for (const TPropInfo* p : TGadget::StaticClass().AllProps()) {
            if (p->kind == tkMethod)
                cls->AddEvent(p->name,
                              [](TObject* o, const TValue& h) { return std::make_unique<TNotifyBridge>(o, h); })
                    .rttiProp = p;
            else if (!cls->Find(fs::ToU(p->name)))
                cls->AddRttiProperty(p);
        }
        cls->AddMethod(L"procedure Ping", [](TfsCall& c) {
            dynamic_cast<TGadget*>(c.instance)->Ping();
            return TValue();
        });
        cls->AddIndexProperty(
            L"Squares", L"Integer", L"Integer", [](TfsCall& c) { return TValue::Int(c.IntArg(0) * c.IntArg(0)); },
            true);
        host.AddObject(L"Gadget", gadget);
    }
    ~TGadgetHost() { delete gadget; }
};

TEST(ScriptHost, PublishedPropertiesMethodsAndIndexPropertiesReachTheObject) {
    TGadgetHost h;
    TScriptRun r = RunScript(
        L"begin\r\n"
        L"  Gadget.Caption := 'set by script';\r\n"
        L"  Gadget.Count := Gadget.Count + 41;\r\n"
        L"  WriteLn(Gadget.Caption, ' ', Gadget.Count, ' ', Gadget.Squares[12], ' ', Gadget.ClassName);\r\n"
        L"end.",
        false, &h.host);
    ASSERT_TRUE(r.compiled) << fs::ToUtf8(fs::ToU(r.compileError));
    EXPECT_EQ(r.error, L"");
    // Count starts at 0, so 41 shows that both reading and writing work within one statement.
    // Squares[12] has no stored value behind it; the handler computes 12 * 12.
    EXPECT_EQ(r.out, L"set by script 41 144 TGadget\n");
    // The C++ fields are checked too, to show that the script changed the host's object and not a
    // copy.
    EXPECT_EQ(h.gadget->FCaption, L"set by script");
    EXPECT_EQ(h.gadget->FCount, 41);
}

TEST(ScriptHost, EventsRunTheScriptHandlerAndDieWithTheScript) {
    TGadgetHost h;
    // Held by pointer so that the script can be destroyed while the gadget and its event live on.
    auto s = std::make_unique<TfsScript>(&h.host);
    s->Lines =
        L"var n: Integer;\r\n"
        L"procedure OnPinged(Sender: TObject); begin Inc(n); WriteLn('pinged ', n, ' ', TGadget(Sender).Caption); "
        L"end;\r\n"
        L"begin Gadget.OnPing := @OnPinged; end.";
    ASSERT_TRUE(s->Compile()) << fs::ToUtf8(fs::ToU(s->ErrorMsg));
    std::wstring out;
    {
        TOutputCapture cap(out);
        s->Execute();
        // Set after the script's main block has finished. The handler reads the caption when it
        // runs, hence "g", and n goes on from 1 to 2 because the script's variables outlive
        // Execute.
        h.gadget->FCaption = L"g";
        h.gadget->Ping();
        h.gadget->Ping();
    }
    EXPECT_EQ(out, L"pinged 1 g\npinged 2 g\n");
    EXPECT_EQ(h.gadget->OnPing.Name(), L"OnPinged");
    s.reset();
    // OnPing is still assigned at this point; its bridge stays alive but has no script left to
    // call.
    h.gadget->Ping(); // the script is gone: nothing runs, nothing breaks
}

TEST(ScriptHost, ObjectsAreCheckedHandlesThatDieWithTheirObject) {
    TGadgetHost h;
    TfsScript s(&h.host);
    s.Lines =
        L"var Kept: TObject; function Grab: Integer; begin Kept := Gadget; Result := 1; end; "
        L"function UseIt: string; begin Result := TGadget(Kept).Caption; end; begin end.";
    ASSERT_TRUE(s.Compile()) << fs::ToUtf8(fs::ToU(s.ErrorMsg));
    // Grab keeps the object in a script variable, so the handle outlives the call. The main block
    // is never run here; CallFunction needs only a compiled script.
    s.CallFunction(L"Grab");
    h.gadget->FCaption = L"alive";
    EXPECT_EQ(s.CallFunction(L"UseIt").AsWStr(), L"alive");
    TValue handle = s.GetVariable(L"Kept");
    EXPECT_EQ(fsObject(handle), h.gadget);
    delete h.gadget;
    // Without this the destructor of TGadgetHost would delete the gadget a second time.
    h.gadget = nullptr;
    EXPECT_FALSE(fsIsLiveObject(handle));
    // Written as try and catch because the message is checked too. FAIL covers the case where no
    // exception comes.
    try {
        s.CallFunction(L"UseIt");
        FAIL() << "a dead object was followed";
    } catch (const fs::EScriptError& e) {
        EXPECT_EQ(e.Message(), L"Invalid object reference");
    }
    // a forged number is no object either
    EXPECT_THROW(fsObject(TValue::Int(0x7777000000010001LL)), fs::EScriptError);
}

TEST(ScriptHost, ObjectsTheScriptMadeAreFreedWithItAndHostObjectsCannotBeFreed) {
    TGadgetHost h;
    {
        TScriptRun r =
            RunScript(L"var l: TStringList; begin l := TStringList.Create; l.Add('kept'); end.", false, &h.host);
        EXPECT_EQ(r.error, L""); // the list is freed with the script (the sanitizers watch)
    }
    TScriptRun r =
        RunScript(L"var l: TStrings; begin l := TStringList.Create; l.Free; l := nil; l.Free; WriteLn('ok'); end.",
                  false, &h.host);
    EXPECT_EQ(r.out, L"ok\n");
    TScriptRun bad =
        RunScript(L"var d: TfsXMLDocument; i: TfsXMLItem; begin d := TfsXMLDocument.Create; i := d.Root; i.Free; end.",
                  false, &h.host);
    EXPECT_EQ(bad.errorClass, L"EInvalidPointer");
}

TEST(ScriptHost, EnumerationsAndSetsOfTheHostAreConstantsAndTypes) {
    TfsScript host(&fsGlobalUnit());
    host.AddEnum(L"TShade", L"shLight, shMedium, shDark");
    host.AddEnumSet(L"TShades", L"shLight, shMedium, shDark");
    TScriptRun r = RunScript(
        L"var s: TShades; t: TShade; begin s := [shLight, shDark]; t := shMedium; "
        L"WriteLn(Ord(t), ' ', shDark in s, ' ', t in s); end.",
        false, &host);
    ASSERT_TRUE(r.compiled) << fs::ToUtf8(fs::ToU(r.compileError));
    // Members are numbered from 0, so Ord(shMedium) is 1. The set holds shLight and shDark, which
    // makes the first membership test true and the second, for shMedium, false.
    EXPECT_EQ(r.out, L"1 TRUE FALSE\n");
}

// ------------------------------------------------------------------------------------------
// parents, get-unit, run-line, re-entrancy

TEST(ScriptUnits, AChildSeesItsParentsRoutinesAndVariables) {
    TfsScript parent(&fsGlobalUnit());
    parent.Lines =
        L"var Shared: Integer; function Hello(const N: string): string; begin Inc(Shared); Result := 'hello ' + N; "
        L"end; begin Shared := 100; end.";
    ASSERT_TRUE(parent.Compile());
    // Running the parent sets Shared to 100; compiling alone would not.
    parent.Execute();
    TScriptRun r = RunScript(L"begin WriteLn(Hello('child'), ' ', Shared); Shared := Shared + 1; end.", true, &parent);
    ASSERT_TRUE(r.compiled) << fs::ToUtf8(fs::ToU(r.compileError));
    // Hello runs before Shared is read, so its Inc already shows as 101. The child then adds 1,
    // and the parent must read 102: both work on the same variable.
    EXPECT_EQ(r.out, L"hello child 101\n");
    EXPECT_EQ(parent.GetVariable(L"Shared").AsInt(), 102);
}

TEST(ScriptUnits, GetUnitTakesTextInOrAddsAClassWhileTheScriptCompiles) {
    TfsScript s(&fsGlobalUnit());
    std::vector<std::wstring> asked;
    TGadget other(nullptr);
    other.FCaption = L"from the host";
    // The callback has three ways to answer. Filling text supplies a unit's source, registering
    // names on the sender while leaving text empty also satisfies the uses clause, and throwing
    // makes the compile fail at the unit's name.
    s.OnGetUnit = [&](TfsScript& sender, const std::wstring& name, std::wstring& text) {
        asked.push_back(name);
        if (name == L"Helpers")
            text =
                L"function Triple(x: Integer): Integer; begin Result := x * 3; end;\r\nbegin WriteLn('helpers start'); "
                L"end.";
        else if (name == L"OtherForm") {
            // a class and a variable registered in the middle of the compile
            TfsClassVariable* cls = sender.AddClass(L"TOtherForm", L"TComponent", &TGadget::StaticClass());
            for (const TPropInfo* p : TGadget::StaticClass().AllProps())
                if (p->kind != tkMethod) cls->AddRttiProperty(p);
            sender.AddVariable(L"OtherForm", L"TOtherForm", fsObjectValue(&other));
        } else
            throw fs::EScriptError(L"Unit " + name + L" is not found.");
    };
    s.Lines = L"uses Helpers, OtherForm;\r\nbegin WriteLn(Triple(4), ' ', OtherForm.Caption); end.";
    ASSERT_TRUE(s.Compile()) << fs::ToUtf8(fs::ToU(s.ErrorMsg));
    // Units are asked for in the order of the uses clause, once each.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"Helpers", L"OtherForm"}));
    std::wstring out;
    std::vector<std::wstring> trace;
    s.OnRunLine = [&](TfsScript&, const std::wstring& unit, const std::wstring& pos) {
        trace.push_back(unit + L"@" + pos);
    };
    {
        TOutputCapture cap(out);
        s.Execute();
    }
    // The main block of Helpers runs before that of the script using it; then Triple(4) gives 12.
    EXPECT_EQ(out, L"helpers start\n12 from the host\n");
    // Positions are relative to the unit's own text: after "begin " the WriteLn starts in column 7
    // of its second line. The main script has an empty unit name, hence "@2:7" for the next entry.
    EXPECT_EQ(trace.front(), L"Helpers@2:7");
    EXPECT_EQ(trace[1], L"@2:7");

    TfsScript bad(&fsGlobalUnit());
    bad.OnGetUnit = s.OnGetUnit;
    bad.Lines = L"uses Helpers,\r\n  Nowhere;\r\nbegin end.";
    EXPECT_FALSE(bad.Compile());
    EXPECT_EQ(bad.ErrorMsg, L"Unit Nowhere is not found.");
    // Helpers is accepted, then Nowhere throws; the error is placed at that name, on the second
    // line of the uses clause.
    EXPECT_EQ(bad.ErrorPos, L"2:3");
    TfsScript broken(&fsGlobalUnit());
    broken.OnGetUnit = [](TfsScript&, const std::wstring&, std::wstring& text) {
        text = L"function F: Integer; begin Result := ; end;";
    };
    broken.Lines = L"uses Broken; begin end.";
    EXPECT_FALSE(broken.Compile());
    // An error inside a unit's text names that unit, and the position counts within that text:
    // column 38 is the ';' where the expression after := should begin.
    EXPECT_EQ(broken.ErrorUnit, L"Broken");
    EXPECT_EQ(broken.ErrorPos, L"1:38");
}

TEST(ScriptReentry, AHostCallMayRunAnotherScriptOrCallBackIntoThisOne) {
    TfsScript host(&fsGlobalUnit());
    // The host functions must be registered before s can be compiled against them, so they capture
    // this pointer by reference and it is set once s exists. It must be set before any script code
    // runs.
    TfsScript* self = nullptr;
    host.AddMethod(L"function RunOther(const Src: string): Integer", [](TfsCall& c) {
        // A separate script with its own state is compiled and run while the calling script waits
        // in the middle of its WriteLn arguments.
        TfsScript other(&fsGlobalUnit());
        other.Lines = c.StrArg(0);
        if (!other.Compile()) throw fs::EScriptError(other.ErrorMsg);
        return other.CallFunction(L"Answer");
    });
    host.AddMethod(L"function CallBack(N: Integer): Integer", [&self](TfsCall& c) {
        std::vector<TValue> a{TValue::Int(c.IntArg(0))};
        return self->CallFunction(L"Half", a);
    });
    TfsScript s(&host);
    self = &s;
    s.Lines =
        L"function Half(N: Integer): Integer; begin if N > 1 then Result := CallBack(N div 2) + 1 else Result := 0; "
        L"end;\r\n"
        L"begin WriteLn(RunOther('function Answer: Integer; begin Result := 42; end; begin end.'), ' ', Half(1024)); "
        L"end.";
    ASSERT_TRUE(s.Compile()) << fs::ToUtf8(fs::ToU(s.ErrorMsg));
    std::wstring out;
    {
        TOutputCapture cap(out);
        s.Execute();
    }
    // Each level halves N and adds 1 to the result, with a pass through the host in between: 1024
    // reaches 1 after ten halvings, so Half returns 10.
    EXPECT_EQ(out, L"42 10\n");
}

TEST(ScriptReentry, ErrorsCrossHostCallsAndTheDepthLimitStopsRunawayRecursion) {
    TfsScript host(&fsGlobalUnit());
    TfsScript* self = nullptr;
    host.AddMethod(L"procedure Again(N: Integer)", [&self](TfsCall& c) {
        std::vector<TValue> a{TValue::Int(c.IntArg(0))};
        // Down and Again call each other, so each level puts a host function and a new
        // CallFunction on the C++ stack.
        self->CallFunction(L"Down", a);
        return TValue();
    });
    TfsScript s(&host);
    self = &s;
    s.Lines =
        L"procedure Down(N: Integer); begin if N = 0 then raise EConvertError.Create('bottom'); Again(N - 1); end;\r\n"
        L"procedure Forever(N: Integer); begin Again(N + 1); end;\r\n"
        L"begin try Down(30); except on E: EConvertError do WriteLn('caught ', E.Message); end; end.";
    ASSERT_TRUE(s.Compile()) << fs::ToUtf8(fs::ToU(s.ErrorMsg));
    std::wstring out;
    {
        TOutputCapture cap(out);
        s.Execute();
    }
    // Down(30) reaches 0 after 30 passes through the host. The exception raised there has to cross
    // all those C++ calls before the try in the script's main block catches it.
    EXPECT_EQ(out, L"caught bottom\n");
    // Down never reaches 0 from below: the nesting of host re-entries is limited, not the C++ stack
    std::vector<TValue> a{TValue::Int(-1)};
    try {
        s.CallFunction(L"Down", a);
        FAIL();
    } catch (const fs::EScriptRunError& e) {
        // Runaway recursion through the host gives the same error class as recursion within a
        // script.
        EXPECT_EQ(e.ClassName(), L"EStackOverflow");
    }
    // the engine is sound afterwards
    std::vector<TValue> b{TValue::Int(3)};
    // Down(3) reaches 0 and raises. The script's only handler is in its main block, which is not
    // running now, so the exception arrives at the caller.
    EXPECT_THROW(s.CallFunction(L"Down", b), fs::EScriptError);
    TScriptRun r = RunScript(L"begin WriteLn('still fine'); end.");
    EXPECT_EQ(r.out, L"still fine\n");
}

TEST(ScriptXml, DocumentsAreWalkedAndBuiltThroughTheirItems) {
    TfsXMLDocument doc;
    doc.LoadFromString(
        L"<item name=\"orders\" type=\"Table\"><item name=\"Columns\" type=\"Folder\">"
        L"<item name=\"id\" type=\"Column\"/><item name=\"total\" type=\"Column\"/></item></item>");
    TfsScript host(&fsGlobalUnit());
    host.AddObject(L"Doc", &doc);
    TScriptRun r = RunScript(
        L"var root, cols: TfsXMLItem; i: Integer; s: string;\r\n"
        L"begin\r\n"
        L"  root := Doc.Root;\r\n"
        L"  cols := root[0];\r\n"
        L"  for i := 0 to cols.Count - 1 do s := s + cols.Items[i].Prop['name'] + ',';\r\n"
        L"  WriteLn(root.Prop['name'], ' ', root.Prop['type'], ' ', s, ' ', root.Find('item'), ' ', "
        L"root.PropExists('ddl'));\r\n"
        L"  cols.Add.Prop['name'] := 'added';\r\n"
        L"end.",
        false, &host);
    ASSERT_TRUE(r.compiled) << fs::ToUtf8(fs::ToU(r.compileError));
    EXPECT_EQ(r.error, L"");
    // Find('item') is 0 because the first child element is named item. The names come from
    // attributes, the loop puts a comma after each column, and no ddl attribute exists, hence
    // FALSE.
    EXPECT_EQ(r.out, L"orders Table id,total, 0 FALSE\n");
    // The element added by the script is visible from C++ as the third child, so both sides work
    // on one tree.
    EXPECT_EQ(doc.Root()->Item(0)->Count(), 3);
    EXPECT_EQ(doc.Root()->Item(0)->Item(2)->Prop(L"name"), L"added");
}

} // namespace
} // namespace qv::test
