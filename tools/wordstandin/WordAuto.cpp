/*
 * Serves a small tree of automation objects whose members are looked up by name and whose spelling
 * answers come from Hunspell. A call starts at TApplication, whose Get creates the child objects
 * on request and passes each one that needs dictionaries the same shared TDicts. TDicts maps a
 * language identifier to a table row and loads its dictionary on first use, so all objects of one
 * application share the loaded dictionaries. THunspell converts words to and from the dictionary's
 * encoding around each library call. Unknown members and unusable arguments leave as EAutoError.
 */
#include "tools/wordstandin/WordAuto.h"

#include <hunspell.h>

#include <map>
#include <memory>
#include <vector>

#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

// Searched from the front by identifier or by name, so the order has no effect and both must stay
// unique. A row only makes a language known; it is usable once its two files are in the folder.
const TWordDict kWordDicts[] = {
    {1033, L"en_US", L"English (United States)", L"English (United States)"},
    {2057, L"en_GB", L"English (United Kingdom)", L"English (United Kingdom)"},
    {3081, L"en_AU", L"English (Australia)", L"English (Australia)"},
    {4105, L"en_CA", L"English (Canada)", L"English (Canada)"},
    {1031, L"de_DE", L"German (Germany)", L"Deutsch (Deutschland)"},
    {3079, L"de_AT", L"German (Austria)", L"Deutsch (Österreich)"},
    {2055, L"de_CH", L"German (Switzerland)", L"Deutsch (Schweiz)"},
    {1036, L"fr_FR", L"French (France)", L"Français (France)"},
    {3082, L"es_ES", L"Spanish (Spain)", L"Español (España)"},
    {1040, L"it_IT", L"Italian (Italy)", L"Italiano (Italia)"},
    {1043, L"nl_NL", L"Dutch (Netherlands)", L"Nederlands (Nederland)"},
    {2070, L"pt_PT", L"Portuguese (Portugal)", L"Português (Portugal)"},
    {1046, L"pt_BR", L"Portuguese (Brazil)", L"Português (Brasil)"},
    {1049, L"ru_RU", L"Russian (Russia)", L"Русский (Россия)"},
    {1045, L"pl_PL", L"Polish (Poland)", L"Polski (Polska)"},
    {1053, L"sv_SE", L"Swedish (Sweden)", L"Svenska (Sverige)"},
};
const int kWordDictCount = int(sizeof(kWordDicts) / sizeof(kWordDicts[0]));

namespace {

// The standard codes DISP_E_MEMBERNOTFOUND and E_INVALIDARG, spelled out so that no Windows header
// is needed.
constexpr std::uint32_t kMemberNotFound = 0x80020003u, kBadArg = 0x80070057u;

// Being noreturn, Refuse and NoMember may end a Get that returns a value without a return
// statement after them.
[[noreturn]] void Refuse(std::uint32_t code, const std::string& what) { throw EAutoError(code, what); }
[[noreturn]] void NoMember(const std::wstring& n) {
    Refuse(kMemberNotFound, "The stand-in has no member \"" + EncodeUtf8(n) + "\".");
}

// A missing argument, whether marked missing or beyond the end of the list, reads as empty text;
// ArgInt refuses it instead.
std::wstring ArgText(const TAutoArgs& a, size_t i) {
    return i < a.size() && !a[i].missing ? a[i].value.ToText() : std::wstring();
}
int ArgInt(const TAutoArgs& a, size_t i) {
    if (i >= a.size() || a[i].missing || a[i].value.IsEmpty()) Refuse(kBadArg, "A number is missing.");
    return int(a[i].value.ToInt64());
}

// One loaded dictionary; words travel in its own encoding (UTF-8 or ISO 8859-1).
class THunspell {
public:
    THunspell(const std::string& aff, const std::string& dic) : FH(Hunspell_create(aff.c_str(), dic.c_str())) {
        const char* enc = FH ? Hunspell_get_dic_encoding(FH) : nullptr;
        // Any encoding other than ISO8859-1 is handled as UTF-8, so a dictionary in a third
        // encoding would need its own branch here and in Bytes and Text.
        FLatin1 = enc && (AsciiLowerStr(std::wstring(DecodeUtf8(enc))) == L"iso8859-1");
    }
    ~THunspell() {
        if (FH) Hunspell_destroy(FH);
    }
    // A copy would destroy the same Hunspell handle twice.
    THunspell(const THunspell&) = delete;
    THunspell& operator=(const THunspell&) = delete;
    // Without a handle every word counts as misspelled, and Suggest then has nothing to offer.
    bool Spell(const std::wstring& w) const { return FH && Hunspell_spell(FH, Bytes(w).c_str()) != 0; }
    std::vector<std::wstring> Suggest(const std::wstring& w) const {
        std::vector<std::wstring> out;
        if (!FH) return out;
        char** list = nullptr;
        const int n = Hunspell_suggest(FH, &list, Bytes(w).c_str());
        for (int i = 0; i < n; ++i) out.push_back(Text(list[i]));
        // Hunspell allocates the list and must free it; the words have been copied into out by
        // then.
        if (list) Hunspell_free_list(FH, &list, n);
        return out;
    }

private:
    std::string Bytes(const std::wstring& w) const {
        if (!FLatin1) return EncodeUtf8(w);
        std::string s;
        // Latin-1 codes equal the first 256 Unicode code points, so é (233) becomes the byte 233.
        // Œ (338) does not fit and becomes "?".
        for (wchar_t c : w) s += c < 256 ? char(c) : '?';
        return s;
    }
    std::wstring Text(const char* s) const {
        if (!FLatin1) return DecodeUtf8(s);
        std::wstring w;
        // The cast to unsigned char comes first because a signed char would turn byte 233 into -23
        // and then into a wrong wide character.
        for (; *s; ++s) w += wchar_t(static_cast<unsigned char>(*s));
        return w;
    }
    Hunhandle* FH;
    bool FLatin1 = false;
};

// Defaults for the objects below: Call forwards to Get, so methods and properties share one list
// of names, and writing is refused unless a class overrides Put.
class TObject : public IAutoObject {
public:
    void Put(const std::wstring& n, const TAutoArgs&, const TAutoValue&) override { NoMember(n); }
    TAutoValue Call(const std::wstring& n, const TAutoArgs& a) override { return Get(n, a); }
    void PutBlock(const std::wstring& n, int, int, std::vector<TVariant>&) override { NoMember(n); }
};

// Held through a shared pointer by the objects that need it, so a dictionary stays loaded while
// any of them lives, even after the application object is released.
struct TDicts {
    std::wstring folder;
    std::map<std::uint16_t, std::unique_ptr<THunspell>> loaded; // null: no dictionary there
    const TWordDict* Find(std::uint16_t id) const {
        for (int i = 0; i < kWordDictCount; ++i)
            if (kWordDicts[i].id == id) return &kWordDicts[i];
        return nullptr;
    }
    const TWordDict* FindName(const std::wstring& name) const {
        for (int i = 0; i < kWordDictCount; ++i)
            if (EqualAsciiText(kWordDicts[i].name, name)) return &kWordDicts[i];
        return nullptr;
    }
    // Returns the dictionary of a language, or null when the identifier is not in the table or
    // either file is absent. The pointer belongs to loaded.
    THunspell* Get(std::uint16_t id) {
        auto it = loaded.find(id);
        if (it != loaded.end()) return it->second.get();
        std::unique_ptr<THunspell> h;
        if (const TWordDict* d = Find(id)) {
            const std::wstring base = folder + L"/" + d->file;
            if (IsFile(base + L".aff") && IsFile(base + L".dic")) {
                h = std::make_unique<THunspell>(EncodeUtf8(base + L".aff"), EncodeUtf8(base + L".dic"));
            }
        }
        // Null results are stored too, so the files are looked for once per language; a dictionary
        // put in the folder later is not noticed by this application object.
        return loaded.emplace(id, std::move(h)).first->second.get();
    }
};
using PDicts = std::shared_ptr<TDicts>;

bool Is(const std::wstring& n, const wchar_t* member) { return AsciiLowerStr(n) == AsciiLowerStr(member); }

class TList : public TObject {
public:
    std::vector<TAutoValue> items;
    TAutoValue Get(const std::wstring& n, const TAutoArgs& a) override {
        if (Is(n, L"Count")) return int(items.size());
        if (Is(n, L"Item")) {
            const int i = ArgInt(a, 0);
            // Items count from 1: with three items, 1 to 3 are valid, and 0 and 4 are refused.
            if (i < 1 || i > int(items.size())) Refuse(kBadArg, "The list has no such item.");
            return items[size_t(i - 1)];
        }
        NoMember(n);
    }
};

class TNamed : public TObject {
public:
    std::wstring name;
    explicit TNamed(std::wstring n) : name(std::move(n)) {}
    TAutoValue Get(const std::wstring& n, const TAutoArgs&) override {
        if (Is(n, L"Name")) return name;
        NoMember(n);
    }
};

// The text to be checked and its language. A client writes Text and, if need be, LanguageID, and
// then asks for GetSpellingSuggestions, which uses the values set at that moment.
class TRange : public TObject {
public:
    PDicts dicts;
    std::wstring text;
    int languageId = 1033;
    explicit TRange(PDicts d) : dicts(std::move(d)) {}
    TAutoValue Get(const std::wstring& n, const TAutoArgs&) override {
        if (Is(n, L"Text")) return text;
        if (Is(n, L"LanguageID")) return languageId;
        if (Is(n, L"GetSpellingSuggestions")) {
            auto list = std::make_shared<TList>();
            // The list stays empty both for a correct word and for a language without a
            // dictionary, so an empty list alone does not prove the spelling right.
            if (THunspell* h = dicts->Get(std::uint16_t(languageId)); h && !h->Spell(text))
                for (std::wstring& s : h->Suggest(text))
                    list->items.push_back(PAutoObject(std::make_shared<TNamed>(s)));
            return PAutoObject(list);
        }
        NoMember(n);
    }
    void Put(const std::wstring& n, const TAutoArgs&, const TAutoValue& v) override {
        if (Is(n, L"Text"))
            text = v.value.ToText();
        else if (Is(n, L"LanguageID"))
            languageId = int(v.value.ToInt64());
        else
            NoMember(n);
    }
};

class TDocument : public TObject {
public:
    std::shared_ptr<TRange> content;
    explicit TDocument(PDicts d) : content(std::make_shared<TRange>(std::move(d))) {}
    TAutoValue Get(const std::wstring& n, const TAutoArgs&) override {
        // The same range is returned each time, so text written through one Content is seen
        // through the next.
        if (Is(n, L"Content")) return PAutoObject(content);
        if (Is(n, L"Close")) return {};
        NoMember(n);
    }
};

class TDocuments : public TObject {
public:
    PDicts dicts;
    explicit TDocuments(PDicts d) : dicts(std::move(d)) {}
    TAutoValue Get(const std::wstring& n, const TAutoArgs&) override {
        // The new document is not kept here; it lives as long as the caller holds it.
        if (Is(n, L"Add")) return PAutoObject(std::make_shared<TDocument>(dicts));
        NoMember(n);
    }
};

// Can be made for any identifier. One outside the table, such as 1041, answers "1041" as Name and
// NameLocal and has no dictionary.
class TLanguage : public TObject {
public:
    PDicts dicts;
    std::uint16_t id;
    TLanguage(PDicts d, std::uint16_t i) : dicts(std::move(d)), id(i) {}
    TAutoValue Get(const std::wstring& n, const TAutoArgs&) override {
        const TWordDict* d = dicts->Find(id);
        if (Is(n, L"ID")) return int(id);
        if (Is(n, L"ActiveSpellingDictionary")) {
            // An empty value rather than an error tells the client that the language cannot be
            // checked. Asking this loads the dictionary.
            if (!d || !dicts->Get(id)) return TAutoValue();
            // Carries the table's name, which CheckSpelling accepts as its fourth argument and
            // finds again with FindName.
            return PAutoObject(std::make_shared<TNamed>(d->name));
        }
        if (Is(n, L"Name")) return d ? std::wstring(d->name) : std::to_wstring(id);
        if (Is(n, L"NameLocal")) return d ? std::wstring(d->local) : std::to_wstring(id);
        NoMember(n);
    }
};

class TLanguages : public TObject {
public:
    PDicts dicts;
    explicit TLanguages(PDicts d) : dicts(std::move(d)) {}
    TAutoValue Get(const std::wstring& n, const TAutoArgs& a) override {
        // The argument is a language identifier, not a position: Item(1033) is English (United
        // States).
        if (Is(n, L"Item")) return PAutoObject(std::make_shared<TLanguage>(dicts, std::uint16_t(ArgInt(a, 0))));
        // Counts the table's rows, whether or not their dictionaries are installed.
        if (Is(n, L"Count")) return kWordDictCount;
        NoMember(n);
    }
};

class TSynonymInfo : public TObject {
public:
    TAutoValue Get(const std::wstring& n, const TAutoArgs&) override {
        if (Is(n, L"MeaningCount")) return 0; // no thesaurus
        // An empty list, so a client that reads it without looking at MeaningCount still gets an
        // object whose Count is 0.
        if (Is(n, L"SynonymList")) return PAutoObject(std::make_shared<TList>());
        NoMember(n);
    }
};

class TApplication : public TObject {
public:
    PDicts dicts = std::make_shared<TDicts>();
    TAutoValue Get(const std::wstring& n, const TAutoArgs& a) override {
        if (Is(n, L"Documents")) return PAutoObject(std::make_shared<TDocuments>(dicts));
        if (Is(n, L"Languages")) return PAutoObject(std::make_shared<TLanguages>(dicts));
        if (Is(n, L"CheckSpelling")) {
            // Positions 0 and 3 are the word and the dictionary name; the two arguments between
            // them are ignored.
            const std::wstring word = ArgText(a, 0), name = ArgText(a, 3);
            // Without a name the check falls back to 1033. A name that is given but unknown does
            // not fall back: d stays null and the call is refused below.
            const TWordDict* d = name.empty() ? dicts->Find(1033) : dicts->FindName(name);
            THunspell* h = d ? dicts->Get(d->id) : nullptr;
            // An unknown name and a known language without its files end in the same error, so a
            // failed lookup is never reported as a misspelled word.
            if (!h) Refuse(kBadArg, "No dictionary \"" + EncodeUtf8(name) + "\".");
            return h->Spell(word);
        }
        if (Is(n, L"SynonymInfo")) return PAutoObject(std::make_shared<TSynonymInfo>());
        if (Is(n, L"Quit")) return {};
        NoMember(n);
    }
};

} // namespace

// Only stores the folder and reads no file, so a wrong folder shows up at the first use of a
// language. The folder has to be set before that, since TDicts keeps what it found.
PAutoObject MakeWordApplication(const std::wstring& dictFolder) {
    auto app = std::make_shared<TApplication>();
    app->dicts->folder = dictFolder;
    return app;
}

} // namespace qv
