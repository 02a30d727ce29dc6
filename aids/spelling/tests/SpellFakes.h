// The spelling tests' word processor: languages with good words, suggestions and synonyms
// answered through the late-bound members the engine calls; the engine fixture over it, and a
// target over an in-memory editor. Shared by the portable and the Windows tests.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "aids/spelling/SpellCmds.h"
#include "aids/spelling/SpellForm.h"
#include "aids/spelling/SpellUnit.h"
#include "edit/MemEditCtrl.h"

namespace qv {
namespace {

// A word processor object of a few languages: each knows its words, suggestions and synonyms.
struct TLangData {
    std::wstring local, name;
    std::set<std::wstring> words;
    std::map<std::wstring, std::vector<std::wstring>> suggest;
    std::map<std::wstring, std::vector<std::vector<std::wstring>>> synonyms;
    bool broken = false; // describing it fails
};

// A late-bound collection that answers only Count and Item. A Put is swallowed, and any other name
// throws EAutoError.
class TList : public IAutoObject {
public:
    std::vector<TAutoValue> items;
    TAutoValue Get(const std::wstring& n, const TAutoArgs& a) override {
        if (n == L"Count") return int(items.size());
        // Item counts from 1, so Item(1) is items[0]. An index of 0 or past the end makes at()
        // throw std::out_of_range, not EAutoError.
        if (n == L"Item") return items.at(size_t(a.at(0).value.ToInt64() - 1));
        throw EAutoError(0x80020006, "unknown name");
    }
    void Put(const std::wstring&, const TAutoArgs&, const TAutoValue&) override {}
    TAutoValue Call(const std::wstring& n, const TAutoArgs& a) override { return Get(n, a); }
    void PutBlock(const std::wstring&, int, int, std::vector<TVariant>&) override {}
};

class TObj : public IAutoObject {
public:
    // Looked up before fn, so a stored name hides whatever fn would answer for it.
    std::map<std::wstring, TAutoValue> props;
    std::function<TAutoValue(const std::wstring&, const TAutoArgs&)> fn;
    TAutoValue Get(const std::wstring& n, const TAutoArgs& a) override {
        if (auto it = props.find(n); it != props.end()) return it->second;
        if (fn) return fn(n, a);
        throw EAutoError(0x80020006, "unknown name");
    }
    // Any name is accepted and can be read back later. The range in TFakeWord relies on this for
    // its Text and LanguageID.
    void Put(const std::wstring& n, const TAutoArgs&, const TAutoValue& v) override { props[n] = v; }
    // A method call is answered like a property read, which lets a plain entry in props, such as
    // Add or Documents, serve as a method too.
    TAutoValue Call(const std::wstring& n, const TAutoArgs& a) override { return Get(n, a); }
    void PutBlock(const std::wstring&, int, int, std::vector<TVariant>&) override {}
};

// The objects from Make hold a pointer to this struct and share its counters and call log, so it
// must outlive them.
struct TFakeWord {
    std::map<int, TLangData> langs;
    int checks = 0, quits = 0;
    bool checkFails = false; // CheckSpelling throws, as a server that went away
    std::vector<std::wstring> calls;

    PAutoObject Make() {
        auto app = std::make_shared<TObj>();
        auto doc = std::make_shared<TObj>();
        auto range = std::make_shared<TObj>();
        // The lambda takes a raw pointer to its own object: a shared_ptr stored in the object's
        // own fn would be a cycle and never be freed.
        range->fn = [this, r = range.get()](const std::wstring& n, const TAutoArgs&) -> TAutoValue {
            if (n != L"GetSpellingSuggestions") throw EAutoError(0x80020006, "unknown name");
            auto list = std::make_shared<TList>();
            // LanguageID must already have been put on the range and name an entry of langs,
            // otherwise at() throws.
            const TLangData& l = langs.at(int(r->props[L"LanguageID"].value.ToInt64()));
            // A word without suggestions gives an empty list with Count 0, not an error.
            if (auto it = l.suggest.find(r->props[L"Text"].value.ToText()); it != l.suggest.end())
                for (const std::wstring& s : it->second) {
                    auto item = std::make_shared<TObj>();
                    item->props[L"Name"] = s;
                    list->items.push_back(PAutoObject(item));
                }
            return PAutoObject(list);
        };
        doc->props[L"Content"] = PAutoObject(range);
        // Every name except Content lands here and is logged, so closing the document leaves
        // "doc.Close" in calls.
        doc->fn = [this](const std::wstring& n, const TAutoArgs&) -> TAutoValue {
            calls.push_back(L"doc." + n);
            return {};
        };
        auto docs = std::make_shared<TObj>();
        docs->props[L"Add"] = PAutoObject(doc);
        auto all = std::make_shared<TObj>();
        all->fn = [this](const std::wstring&, const TAutoArgs& a) -> TAutoValue {
            auto lang = std::make_shared<TObj>();
            auto it = langs.find(int(a.at(0).value.ToInt64()));
            if (it == langs.end()) {
                // An unknown id still gets a language object, but with an empty dictionary. A
                // broken language throws instead, so the two ways a language can drop out stay
                // distinct.
                lang->props[L"ActiveSpellingDictionary"] = TAutoValue();
                return PAutoObject(lang);
            }
            if (it->second.broken) throw EAutoError(0x80004005, "broken");
            lang->props[L"ActiveSpellingDictionary"] = PAutoObject(std::make_shared<TObj>());
            lang->props[L"NameLocal"] = it->second.local;
            lang->props[L"Name"] = it->second.name;
            return PAutoObject(lang);
        };
        app->props[L"Documents"] = PAutoObject(docs);
        app->props[L"Languages"] = PAutoObject(all);
        app->fn = [this](const std::wstring& n, const TAutoArgs& a) -> TAutoValue {
            if (n == L"CheckSpelling") {
                // Counted before the failure is thrown, so failed checks are in the total too.
                ++checks;
                if (checkFails) throw EAutoError(0x800706BA, "The RPC server is unavailable.");
                // The fourth argument is matched against name, not local: "English (United
                // States)" finds 1033, "English (US)" finds nothing. A name that matches no
                // language makes the word count as misspelt.
                for (auto& [id, l] : langs)
                    if (l.name == a.at(3).value.ToText()) return l.words.count(a.at(0).value.ToText()) > 0;
                return false;
            }
            if (n == L"SynonymInfo") {
                auto info = std::make_shared<TObj>();
                // The info object keeps this reference and the iterator below, so the language
                // must stay in langs while the info is in use.
                const auto& syn = langs.at(int(a.at(1).value.ToInt64())).synonyms;
                auto it = syn.find(a.at(0).value.ToText());
                info->props[L"MeaningCount"] = it == syn.end() ? 0 : int(it->second.size());
                // Meanings count from 1: for "big" in 1033, meaning 1 lists large and huge, and
                // meaning 2 lists important. A MeaningCount of 0 means there is no list to ask
                // for.
                info->fn = [it, &syn](const std::wstring&, const TAutoArgs& k) -> TAutoValue {
                    auto list = std::make_shared<TList>();
                    for (const std::wstring& s : it->second.at(size_t(k.at(0).value.ToInt64() - 1)))
                        list->items.push_back(TAutoValue(s));
                    return PAutoObject(list);
                };
                return PAutoObject(info);
            }
            if (n == L"Quit") ++quits;
            return {};
        };
        return app;
    }
};

// The factory lambda set in SetUp captures nothing and reaches the current test's word through
// this pointer.
TFakeWord* gWord = nullptr;

// Puts all notices into one list, so a test can check their order as well as their text.
struct TNotes : ISpellNotify {
    std::vector<std::wstring> seen;
    void Loading(bool shown) override { seen.push_back(shown ? L"loading" : L"loaded"); }
    void Error(const std::wstring& t) override { seen.push_back(L"error: " + t); }
    void Warning(const std::wstring& t) override { seen.push_back(L"warning: " + t); }
};

class SpellEngine : public ::testing::Test {
protected:
    TFakeWord word;
    // Copied when the fixture is constructed, before SetUp replaces the factory. TearDown can
    // therefore restore it even after a test has installed a factory of its own.
    TAutoObjectFactory saved = AutoObjectFactory();
    void SetUp() override {
        word.langs[1033] = {L"English (US)",
                            L"English (United States)",
                            {L"word", L"totals", L"don't"},
                            {{L"wrod", {L"word", L"wood"}}},
                            {{L"big", {{L"large", L"huge"}, {L"important"}}}}};
        // "wrod" and "big" have answers in both languages and "zzz" only here, which lets tests
        // see which language decides and when the next one is asked.
        word.langs[1031] = {L"Deutsch",
                            L"German (Germany)",
                            {L"Wort"},
                            {{L"wrod", {L"Wort"}}, {L"zzz", {L"zu"}}},
                            {{L"big", {{L"groß"}}}, {L"zzz", {{L"schlaf"}}}}};
        word.langs[1036] = {L"Français", L"French (France)", {}, {}, {}, true};
        gWord = &word;
        AutoObjectFactory() = [](const std::wstring& progId) -> PAutoObject {
            return progId == L"Word.Application" ? gWord->Make() : nullptr;
        };
    }
    void TearDown() override { AutoObjectFactory() = saved; }
};

} // namespace

namespace {

// A target over an in-memory editor.
struct TSite : ISpellSite {
    TMemEditCtrl ec;
    bool realOpt = false, enter = false;
    // A language is two characters, the first holding the whole identifier. Saved choices go to
    // savedLangs and do not change what LangOption returns.
    std::wstring langOpt = std::wstring{wchar_t(1033), L' '}, savedLangs;
    std::vector<TEditPos> arr;
    int invalidated = 0;
    std::vector<std::wstring> popup;
    bool popupNone = false;
    TEditPos popupAt{};
    TNotes notes;
    explicit TSite(const std::wstring& text) : ec(text) {}
    TEditCtrl* Editor() override { return &ec; }
    unsigned Dialect() override { return 0; }
    bool RealOption() override { return realOpt; }
    void SetRealOption(bool v) override { realOpt = v; }
    std::wstring LangOption() override { return langOpt; }
    void SaveLangOption(const std::wstring& l) override { savedLangs = l; }
    std::vector<TEditPos>& SpellArr() override { return arr; }
    void Invalidate() override { ++invalidated; }
    bool LastKeyWasEnter() override { return enter; }
    void ShowPopup(const std::vector<std::wstring>& items, bool none, const TEditPos& w) override {
        popup = items, popupNone = none, popupAt = w;
    }
    ISpellNotify* Notify() override { return &notes; }
    std::vector<bool> shown; // each ShowSpellDialog: words found
    void ShowSpellDialog(bool words) override { shown.push_back(words); }
    // Sets an empty selection at a text offset. The position fields take the offset itself, not a
    // column: Caret(18) in a one-line text gives {18, 0, 18, 0}.
    void Caret(int offset) {
        const int ln = ec.GetLineNum(offset);
        TEditPos p{offset, ln, offset, ln};
        ec.SetCurSel(&p);
    }
};

// Frees the shared engine when a test body ends, even if an ASSERT returns early. That happens
// before TearDown and while the fixture's word still exists, so no engine carries over to the next
// test.
struct TEngineGone {
    ~TEngineGone() { FreeSpellEngine(); }
};

} // namespace

} // namespace qv
