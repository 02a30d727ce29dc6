#include "aids/spelling/SpellUnit.h"

#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/OptionsPref.h"

namespace qv {

// Afrikaans, Albanian, Amharic, Arabic and its regions, ... Yi, Yiddish, Yoruba, Zulu.
const std::uint16_t kWordLangIds[] = {
    1078,  1052,  1118, 1025,  5121,  15361, 3073,  2049, 11265, 13313, 12289, 4097,  6145,  8193,  16385, 10241, 7169,
    14337, 9217,  1067, 1101,  2092,  1068,  1069,  2067, 2060,  1093,  1026,  1109,  1059,  1027,  1116,  3076,  5124,
    4100,  1050,  1029, 1030,  1125,  1043,  1126,  3081, 10249, 4105,  9225,  14345, 6153,  8201,  5129,  13321, 7177,
    11273, 2057,  1033, 12297, 1061,  1080,  1065,  1124, 1035,  1036,  11276, 3084,  9228,  12300, 15372, 5132,  13324,
    6156,  14348, 8204, 10252, 7180,  1122,  1127,  2108, 1084,  1110,  1079,  1031,  3079,  5127,  4103,  1032,  1140,
    1095,  1128,  1141, 1037,  1081,  1038,  1129,  1039, 1136,  1057,  1117,  1040,  1041,  1099,  1137,  1120,  1087,
    1107,  1088,  1111, 1042,  1088,  1108,  1142,  1062, 1063,  1071,  1100,  2110,  1086,  1082,  1112,  1102,  2058,
    1104,  1121,  1024, 1044,  2068,  1096,  1138,  1123, 1045,  2070,  1046,  1094,  1047,  1048,  2072,  1049,  2073,
    1083,  1103,  3098, 2074,  1072,  2052,  1113,  2137, 1115,  1051,  1060,  1143,  1070,  1034,  11274, 16394, 13322,
    9226,  5130,  7178, 12298, 17418, 4106,  18442, 3082, 19466, 6154,  15370, 10250, 20490, 14346, 8202,  1072,  1089,
    1053,  2077,  4108, 2055,  2064,  1114,  1064,  1119, 2143,  1097,  1092,  1098,  1054,  1105,  2163,  1139,  1028,
    1073,  1074,  1055, 1090,  1058,  1056,  2115,  1091, 1075,  1066,  1106,  1076,  1144,  1085,  1130,  1077};
const int kWordLangCount = int(sizeof(kWordLangIds) / sizeof(kWordLangIds[0]));

namespace {

const TAutoValue kEmpty = TAutoValue::Missing();

std::wstring TextOf(const TAutoValue& v) { return v.value.ToText(); }

int CountOf(IAutoObject& list) { return int(list.Get(L"Count").value.ToInt64()); }

} // namespace

bool TWordApp::Activate(bool on, const std::wstring& langStr, bool realTime, ISpellNotify* notify) {
    if (on == active) return active;
    if (!on) {
        try {
            if (doc) doc->Call(L"Close", {0, kEmpty, kEmpty});
        } catch (...) {
            // seam-check: allow empty-catch — a server that went away has nothing left to close
        }
        try {
            if (wrd) wrd->Call(L"Quit", {0, kEmpty, kEmpty});
        } catch (...) {
            // seam-check: allow empty-catch — a server that went away has nothing left to quit
        }
        doc.reset();
        wrd.reset();
        langs.clear();
        FCache.clear();
        active = false;
        return active;
    }
    if (notify) notify->Loading(true);
    try {
        wrd = CreateAutoObject(L"Word.Application");
    } catch (const EAutoError& e) {
        if (notify) notify->Error(L"MS Word is not installed.\n\n" + ExceptionText(e));
    } catch (const std::exception& e) {
        if (notify) notify->Error(L"Create Word.Application: " + ExceptionText(e));
    }
    active = wrd != nullptr;
    if (active) {
        try {
            doc = GetAutoObject(*GetAutoObject(*wrd, L"Documents"), L"Add");
        } catch (const std::exception& e) {
            if (notify) notify->Error(L"Create Word.Application: " + ExceptionText(e));
        }
        if (!doc) {
            // A server without a document cannot give suggestions: stop it again.
            if (notify) notify->Loading(false);
            active = true;
            Activate(false);
            return active;
        }
        FillLangs();
        UseLangStr(langStr);
        real = realTime;
    }
    if (notify) notify->Loading(false);
    if (active && !UseLangExists() && notify) notify->Warning(L"There is no selected languages for check spelling.");
    return active;
}

void TWordApp::FillLangs() {
    if (!langs.empty() || !wrd) return;
    langs.push_back({});
    PAutoObject all;
    try {
        all = GetAutoObject(*wrd, L"Languages");
    } catch (const std::exception&) {
        return;
    }
    for (int i = 0; i < kWordLangCount; ++i) {
        try {
            const PAutoObject lang = GetAutoObject(*all, L"Item", {int(kWordLangIds[i])});
            const TAutoValue dict = lang->Get(L"ActiveSpellingDictionary");
            if (!dict.object && dict.value.IsEmpty()) continue;
            langs.push_back({kWordLangIds[i], TextOf(lang->Get(L"NameLocal")), TextOf(lang->Get(L"Name")), false});
        } catch (const std::exception&) {
            // seam-check: allow empty-catch — a language the server cannot describe is left out
        }
    }
}

bool TWordApp::UseLang(std::uint16_t langId, bool used) {
    for (size_t i = 1; i < langs.size(); ++i)
        if (langs[i].id == langId) {
            if (langs[i].used != used) FCache.clear();
            langs[i].used = used;
            return true;
        }
    return false;
}

bool TWordApp::UseLangExists() const {
    for (size_t i = 1; i < langs.size(); ++i)
        if (langs[i].used) return true;
    return false;
}

void TWordApp::UseLangStr(const std::wstring& str) {
    for (std::uint16_t id : SpellLangIds(str)) UseLang(id, true);
}

std::wstring TWordApp::GetLangStr() const {
    std::vector<std::uint16_t> ids;
    for (size_t i = 1; i < langs.size(); ++i)
        if (langs[i].used) ids.push_back(langs[i].id);
    return SpellLangText(ids);
}

bool TWordApp::CheckWord(const std::wstring& word) {
    if (!wrd) return false;
    if (auto it = FCache.find(word); it != FCache.end()) {
        ++cacheHits;
        return it->second;
    }
    ++cacheMisses;
    bool ok = false, answered = false;
    for (size_t i = 1; i < langs.size() && !ok; ++i) {
        if (!langs[i].used) continue;
        try {
            ok = wrd->Call(L"CheckSpelling", {word, kEmpty, kEmpty, langs[i].nameW}).value.ToBool();
            answered = true;
        } catch (const std::exception&) { // seam-check: allow empty-catch — no answer: the next language is asked
            // A language the server fails on gives no answer: the next language is asked, and
            // an unanswered word is not cached, so it is asked again next time.
        }
    }
    // Only answers are kept: a server that failed is asked again next time.
    if (answered) FCache.emplace(word, ok);
    return ok;
}

int TWordApp::GetSuggest(const std::wstring& word, const TWordCallback& cb) {
    if (!wrd || !doc) return 0;
    try {
        const PAutoObject range = GetAutoObject(*doc, L"Content");
        range->Put(L"Text", {}, word);
        for (size_t i = 1; i < langs.size(); ++i) {
            if (!langs[i].used) continue;
            range->Put(L"LanguageID", {}, int(langs[i].id));
            const PAutoObject list = GetAutoObject(*range, L"GetSpellingSuggestions");
            const int n = CountOf(*list);
            if (n <= 0) continue;
            if (cb)
                for (int j = 1; j <= n; ++j) cb(TextOf(GetAutoObject(*list, L"Item", {j})->Get(L"Name")), j - 1);
            return n;
        }
    } catch (const std::exception&) { // seam-check: allow empty-catch — a server that failed has no suggestions
        // Suggestions only offer choices: a server that fails on them offers none, and the
        // word stays as it is.
    }
    return 0;
}

int TWordApp::GetSynonyms(const std::wstring& word, const TWordCallback& cb) {
    if (!wrd) return 0;
    for (size_t i = 1; i < langs.size(); ++i) {
        if (!langs[i].used) continue;
        try {
            const PAutoObject info = GetAutoObject(*wrd, L"SynonymInfo", {word, int(langs[i].id)});
            const int meanings = int(info->Get(L"MeaningCount").value.ToInt64());
            if (meanings <= 0) continue;
            int index = 0;
            for (int k = 1; k <= meanings; ++k) {
                // The synonyms of a meaning: a list object (Count, Item from 1).
                const PAutoObject list = GetAutoObject(*info, L"SynonymList", {k});
                const int n = CountOf(*list);
                for (int j = 1; j <= n; ++j)
                    if (cb) cb(TextOf(list->Get(L"Item", {j})), index++);
            }
            return meanings;
        } catch (const std::exception&) { // seam-check: allow empty-catch — a server that failed has no synonyms
            // Synonyms only offer choices: a language the server fails on offers none, and the
            // next language is asked.
        }
    }
    return 0;
}

int TWordApp::CheckText(std::wstring_view text, const TSpellScope& scope, unsigned dialect,
                        std::vector<TSpellWord>& bad, TIsSeparFunc isSepar) {
    if (!Ready()) return 0;
    int n = 0;
    for (TSpellWord& w : SpellWords(text, scope, dialect, isSepar))
        if (!CheckWord(w.text)) {
            bad.push_back(std::move(w));
            ++n;
        }
    return n;
}

} // namespace qv
