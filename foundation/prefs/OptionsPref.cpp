/*
 * Moves the options node's fields to and from its section, takes over fields from an older options
 * object and rebuilds the custom menu text. Load reads the version before its own other keys,
 * since it decides how strings are decoded here and in sections read later. Save writes the
 * running module's version instead of the loaded one, and Merge uses the old object's version to
 * choose which fields to take. Load and Merge both pass the menu text they take in through
 * ResetCustomMenu.
 */
#include "foundation/prefs/OptionsPref.h"

#include "foundation/CommandTable.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/CustomMenuPref.h"
#include "foundation/prefs/PrefText.h"

namespace qv {

// The release part does not count: 9.2.7 gives 90200. An unavailable version, or a lower one such
// as 8.5 (80500), is raised to 90000, which keeps the saved file clear of the 80000 limit below
// which Load takes text as ANSI.
int SavedOptionsVersion() {
    int ma = 0, mi = 0, re = 0;
    int v = GetPrefsModuleVersion(ma, mi, re) ? ma * 10000 + mi * 100 : 0;
    return v < 90000 ? 90000 : v;
}

// 1033 is 0x0409 and becomes the two characters 9 and 4.
std::wstring SpellLangText(const std::vector<std::uint16_t>& ids) {
    std::wstring s;
    for (std::uint16_t id : ids) s += {wchar_t(id & 0xFF), wchar_t(id >> 8)};
    return s;
}

// Characters 9 and 4 give 0x0409, that is 1033. A missing last high byte counts as 0.
std::vector<std::uint16_t> SpellLangIds(const std::wstring& text) {
    std::vector<std::uint16_t> ids;
    for (size_t i = 0; i < text.size(); i += 2) {
        const unsigned lo = unsigned(text[i]), hi = i + 1 < text.size() ? unsigned(text[i + 1]) : 0;
        ids.push_back(std::uint16_t(lo > 0xFF ? lo : lo | ((hi & 0xFF) << 8)));
    }
    return ids;
}

std::wstring DefaultSpellLang() {
    std::uint16_t lang = SysSeams().uiLanguage();
    if (lang == 0) lang = 1033;
    return SpellLangText({lang});
}

// Without a section this returns null and leaves the fields below as they were; isLoaded tells the
// two cases apart.
TMyPrefList* TOptionsPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    isLoaded = l != nullptr;
    if (!l) return l;
    version = l->GetInt("version", 0);
    // A missing version reads as 0 and so counts as old. The section received its own copy of the
    // flag when it was fetched, so it and the raw list are switched separately.
    if (version < 80000 && !(root && root->raw_list && root->raw_list->fromXml)) {
        // Files before 8.0 hold ANSI text: this section's later keys and every section read after it.
        l->isUtf8 = false;
        if (root && root->raw_list) root->raw_list->isUtf8 = false;
    }
    errHndl = ReadEnumT(*l, "errHndl", 4, ehNormal);
    email = l->GetHexStr("email", L"");
    updtLast = static_cast<uint32_t>(l->GetInt("updtLast", 0));
    updtPeriod = l->GetInt("updtPeriod", 7);
    proxySrv = l->GetStr("proxySrv", L"");
    proxyPort = l->GetStr("proxyPort", L"");
    searchURL = l->GetStr("searchURL", L"");
    menuData = l->GetHexStr("menuData", L"");
    noPerfWarn = l->GetBool("noPerfWarn", false);
    keys.Load(*l);
    aiMaxItems = l->GetInt("aiMaxItems", 5);
    aiMaxDist = l->GetInt("aiMaxDist", 2);
    aiMaxKeys = l->GetInt("aiMaxKeys", 5);
    aiMinKeys = l->GetInt("aiMinKeys", 2);
    aiSplit = l->GetBool("aiSplit", true);
    aiSmartMax = l->GetInt("aiSmartMax", 20);
    aiMinLength = l->GetInt("aiMinLength", 3);
    aiIgnoreLst = l->GetHexStr("aiIgnoreLst", L"");
    spell_lang = l->GetHexStr("spell_lang", DefaultSpellLang());
    fltDbType = l->GetInt("fltDbType", 0);
    tblFont.Load(*l, "tblfont", TFontProps{L"Arial", 8, clWindowText, 0});
    custCmds = l->GetHexStr("custCmds", L"");
    ResetCustomMenu();
    return l;
}

TMyPrefList* TOptionsPref::Save(const std::wstring& name) {
    // In an export, code 0 means the node was not chosen, so no section is written.
    if (root && root->doExport && exportCode == 0) return nullptr;
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetInt("version", SavedOptionsVersion());
    l->SetInt("errHndl", errHndl);
    l->SetHexStr("email", email, true);
    // The signed setter carries the same 32 bits, and Load casts them back, so values above
    // 2147483647 survive.
    l->SetInt("updtLast", static_cast<int32_t>(updtLast));
    l->SetInt("updtPeriod", updtPeriod);
    l->SetStr("proxySrv", proxySrv);
    l->SetStr("proxyPort", proxyPort);
    l->SetStr("searchURL", searchURL);
    l->SetHexStr("menuData", menuData, true);
    l->SetBool("noPerfWarn", noPerfWarn);
    keys.Save(*l);
    l->SetInt("aiMaxItems", aiMaxItems);
    l->SetInt("aiMaxDist", aiMaxDist);
    l->SetInt("aiMaxKeys", aiMaxKeys);
    l->SetInt("aiMinKeys", aiMinKeys);
    l->SetBool("aiSplit", aiSplit);
    l->SetInt("aiSmartMax", aiSmartMax);
    l->SetInt("aiMinLength", aiMinLength);
    l->SetHexStr("aiIgnoreLst", aiIgnoreLst, true);
    // Not the readable form, which replaces bytes 10 and 13: a language's low byte can have these
    // values, as in 1034 (0x040A).
    l->SetHexStr("spell_lang", spell_lang, false);
    l->SetInt("fltDbType", fltDbType);
    tblFont.Save(*l, "tblfont");
    l->SetHexStr("custCmds", custCmds, true);
    return l;
}

// A field is taken only when the old version is new enough to have it; otherwise this object's
// value stays. With version 70200, for example, spell_lang is copied but custCmds and tblFont are
// not.
void TOptionsPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TOptionsPref*>(old);
    if (!o) return;
    const int v = o->version;
    if (v < 20) {
        for (int slot : {0, 1, 36}) keys.key[static_cast<size_t>(slot)] = o->keys.key[static_cast<size_t>(slot)];
    } else {
        keys.Merge(o->keys, v);
    }
    if (v >= 30) {
        errHndl = o->errHndl;
        email = o->email;
    }
    if (v > 40022) {
        updtLast = o->updtLast;
        updtPeriod = o->updtPeriod;
    }
    if (v > 40028) {
        proxySrv = o->proxySrv;
        proxyPort = o->proxyPort;
    }
    if (v > 50133) searchURL = o->searchURL;
    if (v > 59999) {
        menuData = o->menuData;
        ResetCustomMenu();
    }
    if (v > 69999) {
        aiMaxItems = o->aiMaxItems;
        aiMaxDist = o->aiMaxDist;
        aiMaxKeys = o->aiMaxKeys;
        aiMinKeys = o->aiMinKeys;
        aiSplit = o->aiSplit;
        aiSmartMax = o->aiSmartMax;
        aiMinLength = o->aiMinLength;
        aiIgnoreLst = o->aiIgnoreLst;
    }
    if (v > 70199) spell_lang = o->spell_lang;
    if (v > 90199) {
        custCmds = o->custCmds;
        tblFont = o->tblFont;
    }
}

namespace {
// Command and level are parsed once for searching; the text is kept so that untouched lines go
// back exactly as they were.
struct TMenuLine {
    uint32_t cmd;
    int32_t level;
    std::wstring text; // the whole line as stored
};

// An empty or null caption becomes a dash, which ResetCustomMenu later uses to recognise such
// lines: command 7, level 1, no caption and reset id 2 give "7;1;1;-;2;".
std::wstring MakeLine(uint32_t cmd, int level, const wchar_t* caption, int resetId) {
    std::wstring cap = (caption && *caption) ? caption : L"-";
    return std::to_wstring(cmd) + L";1;" + std::to_wstring(level) + L";" + cap + L";" + std::to_wstring(resetId) + L";";
}

TMenuLine Parse(const std::wstring& text) {
    TCstmMenuItem it = ParseCustomMenuLine(text);
    return TMenuLine{it.cmd, it.level, text};
}
} // namespace

// Walks the command table in order and compares each row with the stored line of the same command.
// An equal reset id leaves the line alone, a missing line is inserted, and a differing id replaces
// the line and its submenu. Empty menu text stays empty.
void TOptionsPref::ResetCustomMenu() {
    if (menuData.empty()) return;
    std::vector<TMenuLine> lines;
    for (size_t i = 0;;) {
        size_t e = menuData.find(L"\r\n", i);
        if (e == std::wstring::npos) break; // a last line without CR LF is ignored
        lines.push_back(Parse(menuData.substr(i, e - i)));
        i = e + 2;
    }
    auto find = [&](uint32_t cmd) -> int {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].cmd == cmd) return static_cast<int>(i);
        return -1;
    };
    // Names the table row handled last, so that a missing row can be placed behind it.
    uint32_t prev = MenuCmdItems[0].cmd;
    for (int r = 0; r < kMenuCmdCount; ++r) {
        const TMenuCmdItem& R = MenuCmdItems[r];
        if (R.cmd < cmdBase) continue;
        int at = find(R.cmd);
        std::vector<TMenuLine> setAside;
        bool insert = at < 0;
        if (at >= 0) {
            TCstmMenuItem it = ParseCustomMenuLine(lines[static_cast<size_t>(at)].text);
            // A changed reset id means the stored line is outdated. It is removed with the deeper
            // lines after it, up to the next level 0 line; those that are not dashes are set aside
            // for the rebuilt submenu.
            if (it.resetId != R.resetId) {
                lines.erase(lines.begin() + at);
                if (R.subMenu > 0)
                    while (at < static_cast<int>(lines.size()) && lines[static_cast<size_t>(at)].level > 0) {
                        if (ParseCustomMenuLine(lines[static_cast<size_t>(at)].text).caption != L"-")
                            setAside.push_back(lines[static_cast<size_t>(at)]);
                        lines.erase(lines.begin() + at);
                    }
                insert = true;
            }
        }
        if (insert) {
            size_t pos = lines.size();
            int level = 0;
            // The new line takes the level of the previous command and goes behind that command's
            // whole submenu. If that command is at index 4 and three deeper lines follow, the new
            // line lands at index 8. Without a previous line it goes to the end at level 0.
            int p = find(prev);
            if (p >= 0) {
                level = lines[static_cast<size_t>(p)].level;
                pos = static_cast<size_t>(p) + 1;
                while (pos < lines.size() && lines[pos].level > level) ++pos;
            }
            lines.insert(lines.begin() + static_cast<long>(pos),
                         TMenuLine{R.cmd, level, MakeLine(R.cmd, level, R.caption, R.resetId)});
            if (R.subMenu > 0) {
                for (int c = 0; c < kMenuCmdCount; ++c) {
                    const TMenuCmdItem& C = MenuCmdItems[c];
                    if (C.parentMenu != R.subMenu) continue;
                    ++pos;
                    lines.insert(lines.begin() + static_cast<long>(pos),
                                 TMenuLine{C.cmd, level + 1, MakeLine(C.cmd, level + 1, C.caption, C.resetId)});
                    // The fresh table line replaces the set-aside one of the same command, which
                    // would otherwise appear twice. Command 0 identifies no single line and is not
                    // matched.
                    for (size_t k = 0; k < setAside.size(); ++k)
                        if (C.cmd != 0 && setAside[k].cmd == C.cmd) {
                            setAside.erase(setAside.begin() + static_cast<long>(k));
                            break;
                        }
                }
                // What is left has no table row in this submenu; it follows the standard lines in
                // its old order.
                for (const TMenuLine& s : setAside) {
                    ++pos;
                    lines.insert(lines.begin() + static_cast<long>(pos), s);
                }
            }
        }
        prev = R.cmd;
    }
    // The last line gets its CR LF too, because the splitting loop above drops a line without one.
    std::wstring out;
    for (const TMenuLine& l : lines) out += l.text + L"\r\n";
    menuData = out;
}

} // namespace qv
