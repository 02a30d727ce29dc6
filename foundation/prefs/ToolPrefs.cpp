/*
 * Loads, saves and merges the settings of the code tools, and turns some of them into results: a
 * template chosen by caption and server version, a rule matched to a column name, a command line
 * for a compare tool. Load and Save mostly run the base class step first, and when that yields no
 * list they return null and leave their own fields alone. Merge takes fields over from a node of
 * an older settings tree, and MergeVersion decides which of them that tree can supply. The
 * external compare tools are looked up once and kept in shared variables behind a mutex until
 * ResetCompareTools clears them.
 */
#include "foundation/prefs/ToolPrefs.h"

#include "foundation/MySysUtils.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/TextRules.h"

#include <mutex>

namespace qv {

// Strikes the words out of a copy of the caption one by one and then looks at what is left. For
// the words "procedure create" the caption "Create procedure 2" leaves only blanks and the digit,
// so it matches; "Create procedure body" leaves "body" and does not. With no words at all, only a
// caption without letters matches.
bool CaptionHasWords(const std::wstring& caption, const std::wstring& words) {
    std::wstring rest = caption;
    size_t i = 0;
    while (i < words.size()) {
        size_t e = words.find(L' ', i);
        if (e == std::wstring::npos) e = words.size();
        std::wstring w = words.substr(i, e - i);
        i = e + 1;
        // Two blanks in a row give an empty word, which is skipped.
        if (w.empty()) continue;
        int pos = PosText(rest, w);
        if (pos <= 0) return false;
        // PosText counts from 1, hence the subtraction. Erasing the found text keeps one piece of
        // the caption from serving two words, so a word listed twice has to occur twice.
        rest.erase(static_cast<size_t>(pos - 1), w.size());
    }
    // Digits, blanks and punctuation may remain, so numbered variants of a caption still match. An
    // underscore counts as a letter here.
    for (wchar_t c : rest)
        if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || (c >= 1026 && c <= 1103)) return false;
    return true;
}

// ---- refactoring and unit-test templates ----

TMyPrefList* TrfRulePref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    body = l->GetHexStr("body", L"");
    minVer = static_cast<uint32_t>(l->GetInt("minVer", 0));
    return l;
}

TMyPrefList* TrfRulePref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("body", body, true);
    l->SetInt("minVer", static_cast<int32_t>(minVer));
    return l;
}

void TrfRulePref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TrfRulePref*>(old);
    if (!o) return;
    // The body moves only when the old node carries export code 2; otherwise this node keeps its
    // own text.
    if (o->exportCode == 2) body = o->body;
    // Up to version 70299 the present minVer stays, because the old value is not taken from such a
    // tree.
    if (MergeVersion(old) > 70299) minVer = o->minVer;
}

// Puts a template in subgroup 0 when its caption is one of four phrases, in any word order, and in
// subgroup 1 otherwise. Since CaptionHasWords ignores digits, "View create 2" is in subgroup 0 as
// well.
int TrfRulePref::SubGroup() const {
    const std::wstring c = Caption();
    for (const wchar_t* w : {L"procedure create", L"procedure call", L"view create", L"view call"})
        if (CaptionHasWords(c, w)) return 0;
    return 1;
}

TMyPrefList* TrfRulesPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l) return l;
    dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
    addSchema = ReadEnumT(*l, "addSchema", 4, qwNone);
    return l;
}

TMyPrefList* TrfRulesPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l) return l;
    l->SetInt("dbType", dbType);
    l->SetInt("addSchema", addSchema);
    return l;
}

void TrfRulesPref::Merge(TPref* old) {
    TPrefGroup::Merge(old);
    auto* o = dynamic_cast<TrfRulesPref*>(old);
    // The base merge above has run in any case; only the two group fields depend on the version,
    // so 49999 keeps the present values and 50000 replaces them.
    if (!o || MergeVersion(old) <= 49999) return;
    dbType = o->dbType;
    addSchema = o->addSchema;
}

// Picks, among the enabled templates whose caption fits the name, the one with the highest minVer
// that the server still reaches. With minVer 0, 90000 and 100000 and a server version of 95000,
// the result is the 90000 one. Returns null when nothing fits; otherwise the pointer refers to a
// child of this group and is not a copy.
TrfRulePref* TrfRulesPref::FindTemplate(const std::wstring& name, uint32_t srvVsn) const {
    TrfRulePref* best = nullptr;
    for (int i = 0; i < Count(); ++i) {
        auto* t = dynamic_cast<TrfRulePref*>(Kid(i));
        if (!t || !t->enabled || !CaptionHasWords(t->Caption(), name)) continue;
        // A server version of 0 switches this filter off, so the template with the highest minVer
        // wins.
        if (srvVsn != 0 && t->minVer > srvVsn) continue;
        // The comparison is strict, so of two templates with equal minVer the earlier child is
        // kept.
        if (!best || t->minVer > best->minVer) best = t;
    }
    return best;
}

TMyPrefList* TutTemplate::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    body = l->GetHexStr("body", L"");
    init = l->GetHexStr("init", L"");
    cleanup = l->GetHexStr("cleanup", L"");
    check = l->GetHexStr("check", L"");
    return l;
}

TMyPrefList* TutTemplate::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("body", body, true);
    l->SetHexStr("init", init, true);
    l->SetHexStr("cleanup", cleanup, true);
    l->SetHexStr("check", check, true);
    return l;
}

void TutTemplate::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TutTemplate*>(old);
    if (!o) return;
    body = o->body;
    // The body is taken from a tree of any version, but the other three texts only from version 30
    // on; before that the present ones stay.
    if (MergeVersion(old) >= 30) {
        init = o->init;
        cleanup = o->cleanup;
        check = o->check;
    }
}

TMyPrefList* TutTemplates::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l) return l;
    dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
    oType = l->GetInt("oType", 0);
    return l;
}

TMyPrefList* TutTemplates::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l) return l;
    l->SetInt("dbType", dbType);
    l->SetInt("oType", oType);
    return l;
}

void TutTemplates::Merge(TPref* old) {
    TPrefGroup::Merge(old);
    auto* o = dynamic_cast<TutTemplates*>(old);
    if (!o || MergeVersion(old) <= 49999) return;
    dbType = o->dbType;
    oType = o->oType;
}

// ---- test-data associations ----

TMyPrefList* TColumnAssoc::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    columnKeys = l->GetHexStr("columnKeys", L"");
    columnRule = l->GetInt("columnRule", 0);
    return l;
}

TMyPrefList* TColumnAssoc::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("columnKeys", columnKeys, true);
    l->SetInt("columnRule", columnRule);
    return l;
}

void TColumnAssoc::Merge(TPref* old) {
    TPref::Merge(old);
    if (auto* o = dynamic_cast<TColumnAssoc*>(old)) {
        columnKeys = o->columnKeys;
        columnRule = o->columnRule;
    }
}

// Tries the patterns from top to bottom and stops at the first hit. Without a pattern the result
// is false. GetColAssoc passes a name already stripped of blanks, "$" and "_" and lowered, so the
// patterns are compared with that form.
bool TColumnAssoc::MatchColumn(const std::wstring& colName) const {
    size_t i = 0;
    while (i < columnKeys.size()) {
        size_t e = columnKeys.find_first_of(L"\r\n", i);
        if (e == std::wstring::npos) e = columnKeys.size();
        std::wstring p = columnKeys.substr(i, e - i);
        i = e + 1;
        // A CR LF pair ends one pattern at the CR and leaves an empty piece before the LF.
        // Skipping it matters, because an empty pattern would hit every name under the "contains"
        // rule.
        if (p.empty()) continue;
        bool hit;
        switch (columnRule) {
            case 0:
                hit = EqualIdentText(colName, p);
                break;
            case 1:
                hit = PrefStartsText(colName, p);
                break;
            case 2:
                // The name has to be longer than the pattern: "id" hits "custid" but not a column
                // called just "id".
                hit = colName.size() > p.size() && PrefEndsText(colName, p);
                break;
            default:
                // This is an exact search, unlike the comparisons above that go through the text
                // helpers, so a capital letter in the pattern finds nothing in a lowered name.
                hit = colName.find(p) != std::wstring::npos;
                break;
        }
        if (hit) return true;
    }
    return false;
}

TMyPrefList* TDataGenPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l) return l;
    customSet = l->GetHexStr("customSet", L"");
    dictWords = l->GetHexStr("dictWords", L"");
    return l;
}

TMyPrefList* TDataGenPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l) return l;
    l->SetHexStr("customSet", customSet, true);
    l->SetHexStr("dictWords", dictWords, true);
    return l;
}

void TDataGenPref::Merge(TPref* old) {
    if (auto* o = dynamic_cast<TDataGenPref*>(old)) {
        customSet = o->customSet;
        dictWords = o->dictWords;
    }
}

// Returns the caption of the first enabled association that fits the column, so the order of the
// children decides when several would. "Cust_Name" is looked up as "custname". An empty result
// means that no association fits.
std::wstring TDataGenPref::GetColAssoc(const std::wstring& colName) const {
    std::wstring n;
    for (wchar_t c : colName)
        if (!((c >= 1 && c <= 32) || c == L'$' || c == L'_')) n += LoCaseChar(c);
    for (int i = 0; i < Count(); ++i) {
        auto* a = dynamic_cast<TColumnAssoc*>(Kid(i));
        if (a && a->enabled && a->MatchColumn(n)) return a->Caption();
    }
    return {};
}

// ---- source control ----

TMyPrefList* TSCSProjectPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    engine = ReadEnumT(*l, "engine", 4, scsSVN);
    wspDir = l->GetHexStr("wspDir", L"");
    URL = l->GetHexStr("URL", L"");
    rootPath = l->GetHexStr("rootPath", L"");
    login = l->GetHexStr("login", L"");
    // The field holds the decoded password; Save passes it through EncodeStoredPassword, so the
    // two helpers have to remain each other's inverse or saved passwords can no longer be read.
    password = DecodeStoredPassword(l->GetHexStrA("password", ""));
    onlyPrj = l->GetBool("onlyPrj", false);
    return l;
}

TMyPrefList* TSCSProjectPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetInt("engine", engine);
    l->SetHexStr("wspDir", wspDir, true);
    l->SetHexStr("URL", URL, true);
    l->SetHexStr("rootPath", rootPath, true);
    l->SetHexStr("login", login, true);
    l->SetHexStrA("password", EncodeStoredPassword(password), false);
    l->SetBool("onlyPrj", onlyPrj);
    return l;
}

void TSCSProjectPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TSCSProjectPref*>(old);
    if (!o) return;
    engine = o->engine;
    wspDir = o->wspDir;
    URL = o->URL;
    rootPath = o->rootPath;
    login = o->login;
    password = o->password;
    if (MergeVersion(old) > 70299) onlyPrj = o->onlyPrj;
}

TMyPrefList* TSCSPrefs::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l) return l;
    svnPath = l->GetHexStr("svnPath", L"");
    tfsPath = l->GetHexStr("tfsPath", L"");
    gitPath = l->GetHexStr("gitPath", L"");
    p4Path = l->GetHexStr("p4Path", L"");
    cmpPath = l->GetHexStr("cmpPath", L"");
    mergePath = l->GetHexStr("mergePath", L"");
    cmpType = l->GetInt("cmpType", 0);
    mergeType = l->GetInt("mergeType", 0);
    return l;
}

TMyPrefList* TSCSPrefs::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l) return l;
    l->SetHexStr("svnPath", svnPath, true);
    l->SetHexStr("tfsPath", tfsPath, true);
    l->SetHexStr("gitPath", gitPath, true);
    l->SetHexStr("p4Path", p4Path, true);
    l->SetHexStr("cmpPath", cmpPath, true);
    l->SetHexStr("mergePath", mergePath, true);
    l->SetInt("cmpType", cmpType);
    l->SetInt("mergeType", mergeType);
    return l;
}

void TSCSPrefs::Merge(TPref* old) {
    TPrefGroup::Merge(old);
    auto* o = dynamic_cast<TSCSPrefs*>(old);
    if (!o) return;
    svnPath = o->svnPath;
    tfsPath = o->tfsPath;
    cmpPath = o->cmpPath;
    mergePath = o->mergePath;
    cmpType = o->cmpType;
    mergeType = o->mergeType;
    // Trees up to version 70299 do not supply these two paths, so the present values survive the
    // merge.
    if (MergeVersion(old) > 70299) {
        gitPath = o->gitPath;
        p4Path = o->p4Path;
    }
}

namespace {
// Guards the flag and the array below; Tool and ResetCompareTools both take it.
std::mutex g_toolsLock;
bool g_toolsDetected = false;
// Indexed by the tool type of TSCSPrefs: 1 is Beyond Compare and 2 is WinMerge. Slot 0 stays
// empty, as type 0 is the user's own command line.
std::wstring g_tools[3];

// Finds a program through its registered shell component first and through the user's registry
// keys second. A server entry of "C:\Tools\ext.dll" with the exe "WinMergeU.exe" gives
// "C:\Tools\WinMergeU.exe". A path counts only if the file exists, so a leftover registry entry
// falls through to the next source, and the result is empty when none is left.
std::wstring DetectTool(const wchar_t* clsid, const wchar_t* exe, std::initializer_list<const wchar_t*> userKeys) {
    std::wstring server = PrefsRegClassesDefault(std::wstring(L"CLSID\\") + clsid + L"\\InProcServer32");
    if (!server.empty()) {
        size_t slash = server.find_last_of(L'\\');
        std::wstring p = (slash == std::wstring::npos ? std::wstring() : server.substr(0, slash + 1)) + exe;
        if (PrefsFileExists(p)) return p;
    }
    for (const wchar_t* key : userKeys) {
        std::wstring p = PrefsRegUserValue(key, L"ExePath");
        if (!p.empty() && PrefsFileExists(p)) return p;
    }
    return {};
}

// Detects both tools on the first call, under the lock, and answers later calls from the array. A
// tool that was not found is remembered too, so one installed afterwards shows up only after
// ResetCompareTools. The index is not checked here; the callers pass 1 or 2.
const std::wstring& Tool(int index) {
    std::lock_guard<std::mutex> lock(g_toolsLock);
    if (!g_toolsDetected) {
        g_tools[1] = DetectTool(
            L"{57FA2D12-D22D-490A-805A-5CB48E84F12A}", L"BCompare.exe",
            {L"Software\\Scooter Software\\Beyond Compare 3", L"Software\\Scooter Software\\Beyond Compare"});
        g_tools[2] = DetectTool(L"{4E716236-AA30-4C65-B225-D68BBA81E9C2}", L"WinMergeU.exe", {});
        g_toolsDetected = true;
    }
    return g_tools[index];
}

// Builds the command template for one tool type. The detected path is put in quotes because it may
// contain blanks, while the user's own line is only trimmed. A tool that was not found, or an
// unknown type, gives an empty string.
std::wstring ToolLine(int type, const std::wstring& own, const wchar_t* bcArgs, const wchar_t* wmArgs) {
    std::wstring r;
    if (type == 0)
        r = own;
    else if (type == 1 || type == 2) {
        const std::wstring& path = Tool(type);
        if (!path.empty()) r = L"\"" + path + L"\" " + (type == 1 ? bcArgs : wmArgs);
    }
    return PrefTrim(r);
}
} // namespace

// The range test has to come first, since Tool uses the index on the array directly.
bool IsCompareToolFound(int index) { return (index == 1 || index == 2) && !Tool(index).empty(); }

void ResetCompareTools() {
    std::lock_guard<std::mutex> lock(g_toolsLock);
    g_toolsDetected = false;
    g_tools[1].clear();
    g_tools[2].clear();
}

std::wstring TSCSPrefs::GetDiffTool() const {
    return ToolLine(cmpType, cmpPath, L"%left %right /lefttitle=%ltitle /righttitle=%rtitle",
                    L"/u /dl %ltitle /dr %rtitle %left %right");
}

// Differs from the diff line by the output file: Beyond Compare gets it as /savetarget, WinMerge
// as a third path after left and right.
std::wstring TSCSPrefs::GetMergeTool() const {
    return ToolLine(mergeType, mergePath, L"%left %right /savetarget=%out /lefttitle=%ltitle /righttitle=%rtitle",
                    L"/u /dl %ltitle /dr %rtitle %left %right %out");
}

// Always adds the outer quotes, so an empty value still arrives as one empty argument.
std::wstring QuoteCmdArg(const std::wstring& arg) {
    // CommandLineToArgvW rules: backslashes are literal unless they precede a quote; then
    // each is doubled, and the quote itself is escaped.
    std::wstring out = L"\"";
    // Counts the backslashes held back until the next character shows whether they have to be
    // doubled. For one backslash followed by a quote, 1 * 2 + 1 = 3 backslashes are written and
    // then the quote.
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        if (c == L'"')
            out.append(slashes * 2 + 1, L'\\');
        else
            out.append(slashes, L'\\');
        slashes = 0;
        out += c;
    }
    // Backslashes at the end stand before the closing quote and are doubled as well. Otherwise a
    // folder such as "C:\my dir\" would escape that quote and run into the next argument.
    out.append(slashes * 2, L'\\');
    out += L'"';
    return out;
}

// Walks the template once and appends to a separate result. Inserted values are never scanned
// again, so a file name that contains "%out" stays as it is.
std::wstring FillToolCommand(const std::wstring& templ, const std::wstring& left, const std::wstring& right,
                             const std::wstring& out, const std::wstring& ltitle, const std::wstring& rtitle) {
    // Longest names first: %ltitle must not be taken for %left followed by "itle".
    const std::pair<const wchar_t*, const std::wstring*> subs[] = {
        {L"%ltitle", &ltitle}, {L"%rtitle", &rtitle}, {L"%right", &right}, {L"%left", &left}, {L"%out", &out}};
    std::wstring r;
    size_t i = 0;
    while (i < templ.size()) {
        bool done = false;
        if (templ[i] == L'%')
            for (auto& s : subs) {
                size_t n = std::wcslen(s.first);
                // Placeholders are found in any case: "%Left" is "%left".
                if (i + n <= templ.size() && EqualAsciiText(std::wstring_view(templ).substr(i, n), s.first)) {
                    // A placeholder the user already quoted in the template gets the bare value's quoting.
                    bool quoted = i > 0 && templ[i - 1] == L'"' && i + n < templ.size() && templ[i + n] == L'"';
                    if (quoted) {
                        // For the template text "%left" in quotes, the opening quote is already in
                        // the result and is taken back, because QuoteCmdArg brings its own pair.
                        // Without this step the value would end up in doubled quotes and a blank
                        // in it would split the argument.
                        r.pop_back();
                        r += QuoteCmdArg(*s.second);
                        ++i; // skip the closing quote
                    } else {
                        r += QuoteCmdArg(*s.second);
                    }
                    i += n;
                    done = true;
                    break;
                }
            }
        // Ordinary characters and a "%" that starts no known placeholder are copied unchanged.
        if (!done) r += templ[i++];
    }
    return r;
}

// ---- bulk actions ----

TMyPrefList* TBulkPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    body = l->GetHexStr("body", L"");
    // Stored as a plain integer but kept in one byte, so only the low eight bits of a stored
    // number survive.
    execMode = static_cast<uint8_t>(l->GetInt("execMode", 0));
    usageMode = static_cast<uint8_t>(l->GetInt("usageMode", 1));
    return l;
}

TMyPrefList* TBulkPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("body", body, true);
    l->SetInt("execMode", execMode);
    l->SetInt("usageMode", usageMode);
    return l;
}

void TBulkPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TBulkPref*>(old);
    if (!o) return;
    body = o->body;
    // The same limit as in TBulksPref::Merge, where it is written as 90200 or later.
    if (MergeVersion(old) > 90199) {
        execMode = o->execMode;
        usageMode = o->usageMode;
    }
}

TMyPrefList* TBulkVarPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    displayName = l->GetHexStr("displayName", L"");
    editType = ReadEnumT(*l, "editType", 5, veSimple);
    values = l->GetHexStr("values", L"");
    defValue = l->GetHexStr("defValue", L"");
    validQuery = l->GetHexStr("validQuery", L"");
    return l;
}

TMyPrefList* TBulkVarPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("displayName", displayName, true);
    l->SetInt("editType", editType);
    l->SetHexStr("values", values, true);
    l->SetHexStr("defValue", defValue, true);
    l->SetHexStr("validQuery", validQuery, true);
    return l;
}

void TBulkVarPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TBulkVarPref*>(old);
    if (!o) return;
    displayName = o->displayName;
    editType = o->editType;
    values = o->values;
    defValue = o->defValue;
    validQuery = o->validQuery;
}

TBulksPref::TBulksPref(TPref* parent_)
    : TPrefGroup(parent_, &PrefClassOf<TBulkPref>), variables(new TPrefGroup(this, &PrefClassOf<TBulkVarPref>)) {}

// Leaves variables null, since a unique_ptr cannot be copied and the children need a new parent.
// Clone fills it in; an object copied in another way needs its own group before Load, Save, Merge
// or Clone, which use the pointer unchecked.
TBulksPref::TBulksPref(const TBulksPref& o)
    : TPrefGroup(o),
      dbType(o.dbType),
      stopOnError(o.stopOnError),
      saveLog(o.saveLog),
      logFile(o.logFile),
      objTypes(o.objTypes),
      objFilter(o.objFilter),
      changeFilter(o.changeFilter) {}

// Written by hand because the unique_ptr member rules out a generated copy assignment. A field
// added to the class has to be added here and in the copy constructor, or it is lost in copies.
TBulksPref& TBulksPref::operator=(const TBulksPref& o) {
    TPrefGroup::operator=(o);
    dbType = o.dbType;
    stopOnError = o.stopOnError;
    saveLog = o.saveLog;
    logFile = o.logFile;
    objTypes = o.objTypes;
    objFilter = o.objFilter;
    changeFilter = o.changeFilter;
    return *this;
}

// Swaps the two variable groups and then sets both parent links, which would otherwise still point
// to the previous owners. The cast requires the other node to be a TBulksPref too.
void TBulksPref::ExchangeOwned(TPref& other) {
    TPrefGroup::ExchangeOwned(other);
    auto& o = static_cast<TBulksPref&>(other);
    variables.swap(o.variables);
    variables->parent = this;
    o.variables->parent = &o;
}

TPref* TBulksPref::Clone(TPref* p) const {
    auto* c = CloneGroup<TBulksPref>(p);
    c->variables.reset(static_cast<TPrefGroup*>(variables->Clone(c)));
    return c;
}

// Unlike most classes here, this one does not return early on a null list: the variables have
// their own section, the group's name plus ".vars", and are loaded either way.
TMyPrefList* TBulksPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (l) {
        dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
        // A missing key keeps the present value here, while the other fields fall back to fixed
        // defaults.
        stopOnError = l->GetBool("stopOnError", stopOnError);
        saveLog = l->GetBool("saveLog", false);
        logFile = l->GetHexStr("logFile", L"");
        objTypes = l->GetHexStr("objTypes", L"G");
        // The stored key is "nameFilter", not the field's name. Load and Save must agree on it, or
        // existing settings lose the filter.
        objFilter = l->GetHexStr("nameFilter", L"");
        changeFilter = l->GetBool("changeFilter", true);
    }
    variables->Load(name + L".vars");
    return l;
}

TMyPrefList* TBulksPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (l) {
        l->SetInt("dbType", dbType);
        l->SetBool("stopOnError", stopOnError);
        l->SetBool("saveLog", saveLog);
        l->SetHexStr("logFile", logFile, true);
        l->SetHexStr("objTypes", objTypes, true);
        l->SetHexStr("nameFilter", objFilter, true);
        l->SetBool("changeFilter", changeFilter);
    }
    // While exporting, the variables travel with their group.
    if (l && root && root->doExport && variables->exportCode == 0) {
        // Lends the group's export code to the variables for this one Save and then puts back 0.
        // Variables that already have a code of their own are not written here during an export.
        variables->exportCode = exportCode;
        variables->Save(name + L".vars");
        variables->exportCode = 0;
    } else if (!(root && root->doExport)) {
        // Outside an export the variables are saved even when the group itself gave no list, which
        // mirrors Load.
        variables->Save(name + L".vars");
    }
    return l;
}

void TBulksPref::Merge(TPref* old) {
    TPrefGroup::Merge(old);
    auto* o = dynamic_cast<TBulksPref*>(old);
    if (!o) return;
    dbType = o->dbType;
    stopOnError = o->stopOnError;
    saveLog = o->saveLog;
    logFile = o->logFile;
    if (MergeVersion(old) >= 90200) {
        objTypes = o->objTypes;
        objFilter = o->objFilter;
        changeFilter = o->changeFilter;
        variables->Merge(o->variables.get());
    }
}

// Reads each character as one object type, with "A" as bit 0. The default "G" is 71 - 65 = 6, so
// the set is 1 << 6 = 64. Characters outside the range are ignored, and a repeated one changes
// nothing.
TObjSet TBulksPref::GetObjectTypes() const {
    TObjSet s = 0;
    for (wchar_t c : objTypes) {
        int n = static_cast<int>(c) - 65;
        if (n >= 0 && n <= odtLast) s |= TObjSet{1} << n;
    }
    return s;
}

// ---- schema compare ----

TMyPrefList* TSchemaCompareQueryPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    qType = l->GetInt("qType", 0);
    oType = l->GetHexStr("oType", L"");
    query = l->GetHexStr("query", L"");
    linkByVal = l->GetInt("linkByVal", 0);
    hasValue = l->GetBool("hasValue", false);
    templType = l->GetHexStr("templType", L"");
    hidden = l->GetBool("hidden", false);
    noCompare = l->GetBool("noCompare", false);
    minVer = static_cast<uint32_t>(l->GetInt("minVer", 0));
    // Trimmed because MergesWith compares conditions exactly; blanks around the text would
    // otherwise make the same rule look like another variant.
    condition = PrefTrim(l->GetHexStr("condition", L""));
    pathNameCnt = l->GetInt("pathNameCnt", 0);
    loadedObj = l->GetHexStr("loadedObj", L"");
    nameColumn = l->GetHexStr("nameColumn", L"");
    return l;
}

TMyPrefList* TSchemaCompareQueryPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetInt("qType", qType);
    l->SetHexStr("oType", oType, true);
    l->SetHexStr("query", query, true);
    l->SetInt("linkByVal", linkByVal);
    l->SetBool("hasValue", hasValue);
    l->SetHexStr("templType", templType, true);
    l->SetBool("hidden", hidden);
    l->SetBool("noCompare", noCompare);
    l->SetInt("minVer", static_cast<int32_t>(minVer));
    l->SetHexStr("condition", condition, true);
    l->SetInt("pathNameCnt", pathNameCnt);
    l->SetHexStr("loadedObj", loadedObj, true);
    l->SetHexStr("nameColumn", nameColumn, true);
    return l;
}

// Narrows the base class test, which has to succeed too. Two rules with the same condition but
// minVer 0 and 90000 do not merge. For a node of another class the base result alone counts.
bool TSchemaCompareQueryPref::MergesWith(const TPref& old) const {
    auto* o = dynamic_cast<const TSchemaCompareQueryPref*>(&old);
    return TPref::MergesWith(old) &&
           (!o || (o->minVer == minVer && o->templType == templType && o->condition == condition));
}

void TSchemaCompareQueryPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TSchemaCompareQueryPref*>(old);
    if (!o) return;
    // Saves the base part after TPref::Merge has worked on it. The whole assignment that follows
    // also overwrites this part with that of the old node, so it is put back afterwards. Fields
    // added to this class later are merged without a change here.
    TPref keep = *this;
    *this = *o;
    // Node identity stays: only the fields move.
    static_cast<TPref&>(*this) = keep;
    // These two live in the base part that was just restored, so they are copied over separately.
    FCaption = o->FCaption;
    enabled = o->enabled;
}

TMyPrefList* TSchemaComparePref::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l) return l;
    dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
    useCache = l->GetBool("useCache", true);
    objTypes = l->GetHexStr("objTypes", L"");
    return l;
}

TMyPrefList* TSchemaComparePref::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l) return l;
    l->SetInt("dbType", dbType);
    l->SetBool("useCache", useCache);
    l->SetHexStr("objTypes", objTypes, true);
    return l;
}

void TSchemaComparePref::Merge(TPref* old) {
    TPrefGroup::Merge(old);
    auto* o = dynamic_cast<TSchemaComparePref*>(old);
    if (!o) return;
    dbType = o->dbType;
    useCache = o->useCache;
    objTypes = o->objTypes;
}

// An empty task name accepts this group; otherwise its caption has to end with the task name.
bool TSchemaComparePref::IsForTask(const std::wstring& taskName) const {
    return taskName.empty() || PrefEndsText(Caption(), taskName);
}

} // namespace qv
