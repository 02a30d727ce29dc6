// Extension forms: their event properties name script routines, which reading hands out as
// lines Path.Property=Handler and writing puts back, as text or as a compact form.
#include <gtest/gtest.h>

#include "extensions/FormStreams.h"
#include "script/ScriptValue.h"
#include "ui/dfm/FormBinary.h"
#include "ui/dfm/FormText.h"
#include "ui/dfm/tests/TestClasses.h"

namespace qv {
namespace {

using TLines = std::vector<std::wstring>;

// One small form, with events on the root, on two buttons and on a collection item, is read into a
// TTestForm by ReadFormStream and written again by WriteFormStream. Handler names travel beside
// the form in a list of lines, since the event properties themselves stay empty after a read. A
// caller therefore has to pass the list from the read on to the write, or the handlers are missing
// from the output. The remaining tests cover lines that fit no event, reading over existing
// components, and streams that are refused.
const char* kForm =
    "object fmExt: TTestForm\n"
    "  Caption = 'Ext'\n"
    "  OnCreate = FormShow\n"
    "  object btnOk: TTestButton\n"
    "    Caption = 'OK'\n"
    "    OnClick = DoClick\n"
    "  end\n"
    "  object btnNo: TTestButton\n"
    "    OnClick = doclick\n" // the same handler in another case
    "  end\n"
    "  object lstNames: TTestList\n"
    "    Columns = <\n"
    "      item\n"
    "        Caption = 'A'\n"
    "      end\n"
    "      item\n"
    "        OnDraw = ColDraw\n"
    "      end>\n"
    "  end\n"
    "end\n";

// The rewind is needed because writing leaves the position at the end, where a read would find
// nothing. The stream a test dereferences in a call lives until that full statement ends.
std::unique_ptr<TStream> StreamOf(const std::string& bytes) {
    auto s = std::make_unique<TMemoryStream>();
    s->Write(bytes.data(), int64_t(bytes.size()));
    s->SetPosition(0);
    return s;
}
std::string Bytes(TStream& s) {
    std::vector<uint8_t> b = s.Bytes();
    return std::string(b.begin(), b.end());
}

// Lines follow the order of the form text, root first. Items are counted from zero, so the second
// column is Columns[1]. The handler of btnNo is written doclick in the form but comes out as
// DoClick, the spelling met first.
const TLines kLines = {L"fmExt.OnCreate=FormShow", L"btnOk.OnClick=DoClick", L"btnNo.OnClick=DoClick",
                       L"lstNames.Columns[1].OnDraw=ColDraw"};

TEST(ExtFormStreams, ReadingHandsOutEventLinesAndLeavesTheEventsEmpty) {
    TTestForm form(nullptr);
    // The stale entry shows that a read replaces the list rather than adding to it.
    TLines events{L"stale"};
    ReadFormStream(*StreamOf(kForm), form, &events);
    EXPECT_EQ(events, kLines);
    EXPECT_EQ(form.Name(), L"fmExt");
    auto* ok = dynamic_cast<TTestButton*>(form.FindComponent(L"btnOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->FCaption, L"OK");
    EXPECT_FALSE(bool(ok->OnClick)) << "no method of a class is looked for";
    EXPECT_FALSE(bool(form.OnCreate));
}

// The trip goes from text to compact to a second form and back to text, so a handler name lost in
// either format shows up.
TEST(ExtFormStreams, CompactFormsRoundTripWithTheirHandlerNames) {
    TTestForm form(nullptr);
    TLines events;
    ReadFormStream(*StreamOf(kForm), form, &events);

    TMemoryStream compact;
    // The third argument picks the format: false writes the compact form, true writes text.
    WriteFormStream(compact, form, false, &events);
    std::string bin = Bytes(compact);
    EXPECT_EQ(FormStreamKind(reinterpret_cast<const uint8_t*>(bin.data()), bin.size()), fskCompact);
    EXPECT_NE(bin.find("TTESTFORM"), std::string::npos) << "a resource header named with the class";
    EXPECT_FALSE(bool(form.OnCreate)) << "the form is as before the write";
    EXPECT_EQ(form.FindComponent(L"btnOk") != nullptr, true);

    TTestForm back(nullptr);
    TLines backEvents;
    // The write left the position at the end of the stream, so it has to go back before the same
    // stream is read.
    compact.SetPosition(0);
    ReadFormStream(compact, back, &backEvents);
    EXPECT_EQ(backEvents, kLines);

    TMemoryStream text;
    WriteFormStream(text, back, true, &backEvents);
    std::string t = Bytes(text);
    EXPECT_NE(t.find("OnClick = DoClick"), std::string::npos) << t;
    EXPECT_NE(t.find("OnDraw = ColDraw"), std::string::npos) << t;
    EXPECT_NE(t.find("OnCreate = FormShow"), std::string::npos) << t;
}

TEST(ExtFormStreams, LinesThatNameNoEventAreNotWritten) {
    TTestForm form(nullptr);
    TLines events;
    ReadFormStream(*StreamOf(kForm), form, &events);
    // Each of the first four lines fails in its own way: Caption is no event, no component is
    // called missing, Columns has two items so index 7 is out of range, and the path through Font
    // leads to no event. The valid last line shows that bad ones are passed over without stopping
    // the write.
    TLines odd = {L"btnOk.Caption=Nope", L"missing.OnClick=X", L"lstNames.Columns[7].OnDraw=Y", L"btnOk.Font.OnClick=Z",
                  L"btnNo.OnClick=Kept"};
    TMemoryStream text;
    WriteFormStream(text, form, true, &odd);
    std::string t = Bytes(text);
    EXPECT_NE(t.find("OnClick = Kept"), std::string::npos) << t;
    // The equals sign is part of the searched text because a single letter could occur elsewhere
    // in the form.
    for (const char* n : {"Nope", "= X", "= Y", "= Z"}) EXPECT_EQ(t.find(n), std::string::npos) << n;
    EXPECT_NE(t.find("Caption = 'OK'"), std::string::npos);
}

TEST(ExtFormStreams, AFormWithoutEventsGivesNoLines) {
    TTestForm form(nullptr);
    TLines events{L"stale"};
    ReadFormStream(*StreamOf("object f: TTestForm\n  Caption = 'x'\nend\n"), form, &events);
    EXPECT_TRUE(events.empty());
    TMemoryStream out;
    // A null list is accepted when there are no handlers to put back.
    WriteFormStream(out, form, true, nullptr);
    EXPECT_NE(Bytes(out).find("Caption = 'x'"), std::string::npos);
}

// The root's class name is not resolved, since the instance to fill is already given. Children are
// matched by name, so btnOk is updated in place and pointers to it held from before stay the same.
TEST(ExtFormStreams, ReadingIntoAFormUpdatesItsComponentsWhateverTheRootClass) {
    TTestForm form(nullptr);
    ReadFormStream(*StreamOf(kForm), form, nullptr);
    TComponent* ok = form.FindComponent(L"btnOk");
    const int count = form.ComponentCount();
    ReadFormStream(*StreamOf("object other: TOtherRootClass\n  object btnOk: TTestButton\n    Caption = 'Again'\n"
                             "  end\nend\n"),
                   form, nullptr);
    EXPECT_EQ(form.ComponentCount(), count) << "no duplicate component";
    EXPECT_EQ(form.FindComponent(L"btnOk"), ok);
    EXPECT_EQ(dynamic_cast<TTestButton*>(ok)->FCaption, L"Again");
}

// A read is whole or nothing: a failed one takes back the components it made, so the lines
// handed out after it are those of the form as it stands.
TEST(ExtFormStreams, BadStreamsAreRefusedAndAFailedReadLeavesTheFormAsItWas) {
    TTestForm form(nullptr);
    TLines events{L"stale"};
    // An empty result means the read succeeded, so comparing with a message also proves that it
    // threw. The form and the list are shared by all the calls, as the last checks depend on what
    // a failed read leaves in them.
    auto error = [&](const std::string& bytes) {
        try {
            ReadFormStream(*StreamOf(bytes), form, &events);
        } catch (const fs::EScriptError& e) {
            return e.Message();
        } catch (const EFormTextError&) {
            return std::wstring(L"EFormTextError");
        }
        return std::wstring();
    };
    EXPECT_EQ(error(std::string("\x01\x02\x03\x04", 4)), L"Unsupported resource format");
    // These bytes are a binary form without the resource header that WriteFormStream puts in
    // front, and they get a different message from bytes of no known kind.
    std::vector<uint8_t> bare = FormTextToBinary(L"object f: TTestForm\nend\n");
    EXPECT_EQ(error(std::string(bare.begin(), bare.end())), L"Invalid stream format");

    // The button has to come before the unknown class: by the time the read fails, b exists and
    // has a handler, so there is something to take back.
    EXPECT_EQ(error("object f: TTestForm\n  object b: TTestButton\n    OnClick = Early\n  end\n"
                    "  object u: TNoSuchClass\n  end\nend\n"),
              L"EFormTextError");
    EXPECT_EQ(form.FindComponent(L"b"), nullptr);
    EXPECT_EQ(events, TLines{}) << "the list is refilled also when the read fails";
}

} // namespace
} // namespace qv
