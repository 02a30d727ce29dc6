// A snippet body in the body language, compiled and written into an in-memory editor with every
// macro answered: no body fails, whatever its macros, blocks and lists.
#include "aids/SnipBody.h"
#include "aids/Snips.h"
#include "edit/MemEditCtrl.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "fuzz/FuzzInput.h"

namespace qv {

namespace {
class TTarget : public TSnipTarget {
public:
    TMemEditCtrl ec;
    TEditCtrl* Editor() override { return &ec; }
    bool Prompt(std::wstring& value, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                const std::wstring&) override {
        value = L"v\r\nw";
        return true;
    }
    bool RunQuery(const std::wstring&, int, bool, std::wstring& out, bool&, bool&) override {
        out = L"r1\r\nr2";
        return true;
    }
    void Warning(const std::wstring&) override {}
    void Error(const std::wstring&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const std::wstring before = TFuzzInput::Text(in.Part(), false);
    const std::wstring body = TFuzzInput::Text(in.RestBytes(), choice & 0x80);
    TSnipObject obj;
    obj.name = L"orders";
    obj.isColumnsOwner = obj.isArgsOwner = true;
    obj.entries = {{L"id", L"integer", L'P'}, {L"a_long_column_name", L"varchar(40) -x", L' '}};
    SetSnipObjContext(choice & 1 ? &obj : nullptr, 1);
    TSnipsPref group(nullptr);
    auto* pref = static_cast<TSnipPref*>(group.AddKid());
    pref->FCaption = L"s";
    pref->body = body;
    TSnips list(&group, false);
    TTarget t;
    t.ec.SetText(before);
    t.ec.SetCaret(int(before.size()) + (choice >> 4) % 4); // sometimes past the line's end
    if (list.Count() == 0) return 0;
    TSnipOutput out;
    WriteSnipBody(*list.Item(0), t, L"  ", out, 0, [](int, std::wstring& v) { v = L"m\r\nn"; });
    return 0;
}

} // namespace qv
