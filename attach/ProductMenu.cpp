#include "attach/ProductMenu.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "foundation/CommandTable.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/prefs/CustomMenuPref.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

std::wstring KeyText(const TMenuSource& s, int key) {
    return s.keyText ? s.keyText(uint16_t(key)) : HotKeyToText(uint16_t(key));
}

int StateOf(const TMenuSource& s, uint32_t cmd) { return s.state ? s.state(cmd) : 0; }

// The item of a table row (BuildMenu step 5); the submenu is the caller's.
TProductMenuItem RowItem(const TMenuSource& s, const TMenuCmdItem& r) {
    TProductMenuItem it;
    if (r.cmd == 0) {
        it.separator = true;
        return it;
    }
    const unsigned id = r.cmd & 0xFFFF;
    it.id = r.cmd;
    it.image = r.imageName;
    it.caption = r.caption;
    if (s.apiMode && s.code == tmDbTools && id == cmdTargetOptions) it.caption = L"Options...";
    it.state = StateOf(s, r.cmd);
    it.iconState = id == cmdCommentBlock ? 2 : id == cmdUncomment ? 0 : 1;
    const TTargetPref* tp = s.pref;
    if (id == cmdSuspend || id == cmdConnect || id == cmdSpellingActivate) {
        if (it.state != 0) {
            it.caption = r.checkedCaption;
            it.iconState = 2;
            if (it.state != 3) it.state = 0;
        }
    } else if (id == cmdShowObjectDdl || id == cmdShowData) {
        const int key = r.keySlot && tp ? tp->keys.key[size_t(r.keySlot - 1)] : 0;
        if (key <= 1 && s.hasTarget && tp && tp->hotTrack && s.code != tmSqlPlus) it.shortcut = L"Ctrl+Mouse";
    } else if (id >= cmdStatTypedByUser && id <= cmdStatTypingSpeedTotal && tp) {
        const TStatisticPref& st = tp->statist;
        const double mins = double(s.typingMinutes);
        switch (id) {
            case cmdStatTypedByUser:
                it.shortcut = std::to_wstring(st.typedUser) + L" chr";
                break;
            case cmdStatAddedByProduct:
                it.shortcut = std::to_wstring(st.typedQV) + L" chr";
                break;
            case cmdStatTypedByUserTotal:
                it.shortcut = std::to_wstring(st.typedUser + st.totalUser) + L" chr";
                break;
            case cmdStatAddedByProductTotal:
                it.shortcut = std::to_wstring(st.typedQV + st.totalQV) + L" chr";
                break;
            case cmdStatTypingSpeed:
                it.shortcut = std::to_wstring(std::lround((st.typedUser + st.typedQV) / (mins + 1))) + L" chr/min";
                break;
            default:
                it.shortcut =
                    std::to_wstring(std::lround(double(st.typedUser + st.totalUser + st.typedQV + st.totalQV) /
                                                (mins + st.totalMin + 1))) +
                    L" chr/min";
        }
    }
    if (r.keySlot && tp) {
        const int key = tp->keys.key[size_t(r.keySlot - 1)];
        if (key > 1) it.shortcut = KeyText(s, key);
    }
    if (id == cmdAddBookmark) it.shortcut += it.shortcut.empty() ? L"(Num0..Num9)" : L" (Num0..Num9)";
    return it;
}

TProductMenuItem DataItem(uint32_t id, std::wstring caption, int state) {
    TProductMenuItem it;
    it.id = id;
    it.caption = std::move(caption);
    it.state = state;
    return it;
}

void FillLanguages(const TMenuSource& s, TProductMenu& m) {
    for (size_t i = 1; i < s.languages.size(); ++i)
        m.insert(
            m.begin() + long(std::min(i - 1, m.size())),
            DataItem(CmdValue(cmdSpellLanguageMenu, uint32_t(i)), s.languages[i].first, s.languages[i].second ? 8 : 0));
}

void FillFormats(const TMenuSource& s, TProductMenu& m, size_t at) {
    if (!s.pref || !s.pref->rules) return;
    for (size_t i = 0; i < s.formatStyles.size(); ++i)
        m.insert(
            m.begin() + long(std::min(at + i, m.size())),
            DataItem(CmdValue(cmdFormatStyle, uint32_t(i + 1)), s.formatStyles[i], int(i) == s.currentStyle ? 8 : 0));
}

void FillCopySql(const TMenuSource& s, TProductMenu& m) {
    for (size_t i = 0; i < s.copySqlFormats.size(); ++i)
        m.insert(m.begin() + long(i),
                 DataItem(CmdValue(cmdCopySqlAsMenu, uint32_t(i + 1)), s.copySqlFormats[i], s.hasTarget ? 0 : 3));
}

void FillSnippets(const TMenuSource& s, TProductMenu& m, size_t at) {
    std::vector<std::pair<std::wstring, std::wstring>> sorted = s.snippets;
    std::vector<size_t> order(sorted.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sorted[a].first < sorted[b].first; });
    for (size_t k = 0; k < order.size(); ++k) {
        const auto& sn = sorted[order[k]];
        TProductMenuItem it =
            DataItem(CmdValue(cmdRunSnippet, uint32_t(order[k] + 1)), sn.first + L"    ", s.hasTarget ? 0 : 3);
        it.shortcut = sn.second;
        if (s.barsMode) {
            it.caption = (s.pad ? s.pad(sn.first, 33) : sn.first) + sn.second;
            it.shortcut.clear();
        }
        m.insert(m.begin() + long(std::min(at + k, m.size())), it);
    }
}

void FillBookmarks(const TMenuSource& s, TProductMenu& m, size_t at) {
    int jump = 0;
    for (int i = 0; s.pref && i < kHotKeyCount; ++i)
        if (std::string_view(HotKeyDefs[i].field) == "bmJump") jump = s.pref->keys.key[size_t(i)];
    for (size_t k = 0; k < s.bookmarks.size(); ++k) {
        const int id = s.bookmarks[k];
        const wchar_t ch = wchar_t(48 + id);
        TProductMenuItem it =
            DataItem(CmdValue(cmdGotoBookmark, uint32_t(id)), std::wstring(L"Goto Bookmark ") + ch, 0);
        if (jump && s.barsMode)
            it.caption += L"      " + KeyText(s, jump) + ch;
        else if (jump)
            it.shortcut = KeyText(s, jump) + ch;
        m.insert(m.begin() + long(std::min(at + k, m.size())), it);
    }
}

bool IsTableSubmenu(unsigned id) {
    static const unsigned ids[] = {cmdSpellingMenu,      cmdFormatMenu,  cmdCommentMenu,      cmdStatisticsMenu,
                                   cmdSyntaxMenu,        cmdAutoCheck,   cmdRefactoringMenu,  cmdSearchMenu,
                                   cmdSourceControlMenu, cmdExecuteMenu, cmdImportExportMenu, cmdTaskListMenu,
                                   cmdGeneratorsMenu,    cmdCompareMenu};
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}
bool IsDataSubmenu(unsigned id) {
    return id == cmdSpellLanguageMenu || id == cmdCopySqlAsMenu || id == cmdSnippetsMenu || id == cmdBookmarksMenu;
}

// The data items of a data submenu after its rows (BuildMenu step 7).
void FillData(const TMenuSource& s, unsigned id, TProductMenu& sub, size_t after) {
    if (id == cmdSpellLanguageMenu) return FillLanguages(s, sub);
    if (!s.hasTarget) return;
    if (id == cmdCopySqlAsMenu)
        FillCopySql(s, sub);
    else if (id == cmdSnippetsMenu)
        FillSnippets(s, sub, after);
    else if (id == cmdBookmarksMenu)
        FillBookmarks(s, sub, after);
}

} // namespace

TProductMenu BuildMenu(const TMenuSource& s, int n) {
    if (n == 0 && s.hasTarget && s.options && !s.options->menuData.empty())
        return BuildCustomMenu(s, s.options->menuData);
    TProductMenu m;
    for (int i = 0; i < kMenuCmdCount; ++i) {
        const TMenuCmdItem& r = MenuCmdItems[i];
        if (r.parentMenu > n) break;
        if (r.parentMenu != n) continue;
        const unsigned id = r.cmd & 0xFFFF;
        if ((id == cmdRecentDocuments || id == cmdTabManager) && !(s.pref && s.pref->HasDocManager())) continue;
        if (id == cmdConnect && s.apiMode && s.code == tmDbTools) continue;
        if (id == cmdStatisticsMenu && s.forTray) continue;
        TProductMenuItem it = RowItem(s, r);
        if (r.cmd && r.subMenu && IsTableSubmenu(id)) {
            it.hasSub = true;
            it.subNo = r.subMenu;
            it.sub = BuildMenu(s, r.subMenu);
            if (id == cmdFormatMenu) FillFormats(s, it.sub, 2);
        } else if (r.cmd && IsDataSubmenu(id)) {
            it.hasSub = true;
            it.subNo = r.subMenu;
            if (id != cmdSpellLanguageMenu) it.sub = BuildMenu(s, r.subMenu);
            FillData(s, id, it.sub, 3);
        }
        m.push_back(std::move(it));
    }
    if (n == 0 && s.code == tmEclipse) {
        m.emplace_back().separator = true;
        m.push_back(DataItem(cmdOptions, L"Options...", StateOf(s, cmdOptions)));
        m.push_back(DataItem(cmdAbout, L"About...", StateOf(s, cmdAbout)));
    }
    return m;
}

namespace {

struct TLayoutReader {
    const TMenuSource& s;
    std::vector<TCstmMenuItem> lines;
    size_t idx = 0;

    void SkipDeeper(int level) {
        while (idx < lines.size() && lines[idx].level > level) ++idx;
    }

    void Level(int level, TProductMenu& out) {
        while (idx < lines.size()) {
            const TCstmMenuItem L = lines[idx];
            if (L.level < level) return;
            ++idx;
            if (L.level > level) continue; // lines below a holder that was not built
            const unsigned id = L.cmd & 0xFFFF;
            const bool skip =
                (id == cmdConnect && s.apiMode && s.code == tmDbTools) || (id == cmdStatisticsMenu && s.forTray);
            if (L.state == 0 || skip) {
                SkipDeeper(level);
                continue;
            }
            TProductMenuItem it;
            const int row = L.cmd ? FindMenuCmd(L.cmd) : -1;
            if (L.caption == L"-") {
                it.separator = true;
            } else if (row >= 0) {
                it = RowItem(s, MenuCmdItems[row]);
            } else {
                it.caption = L.caption;
                for (size_t i = 0; i < s.customMenus.size(); ++i)
                    if (s.customMenus[i] == L.caption) {
                        it.id = CmdValue(cmdCustomCommand, uint32_t(i));
                        break;
                    }
                it.state = s.pref ? 0 : 3;
            }
            const bool data = id == cmdSpellLanguageMenu || id == cmdFormatMenu || id == cmdCopySqlAsMenu ||
                              id == cmdSnippetsMenu || id == cmdBookmarksMenu;
            // The host bars number a layout's submenu by the line after its holder, plus 1.
            if (!it.separator) it.subNo = int(idx) + 1;
            if (idx < lines.size() && lines[idx].level > level && !it.separator) {
                it.hasSub = true;
                Level(level + 1, it.sub);
            }
            if (row >= 0 && data) {
                it.hasSub = true;
                if (id == cmdFormatMenu)
                    FillFormats(s, it.sub, it.sub.size());
                else
                    FillData(s, id, it.sub, it.sub.size());
            }
            out.push_back(std::move(it));
        }
    }
};

} // namespace

TProductMenu BuildCustomMenu(const TMenuSource& s, const std::wstring& layout) {
    TLayoutReader rd{s, {}};
    for (size_t i = 0; i < layout.size();) {
        size_t e = layout.find(L"\r\n", i);
        if (e == std::wstring::npos) e = layout.size();
        if (e > i) rd.lines.push_back(ParseCustomMenuLine(layout.substr(i, e - i)));
        i = e + 2;
    }
    TProductMenu m;
    rd.Level(0, m);
    return m;
}

const wchar_t* CommandIconStem(uint32_t cmd) {
    const int row = FindMenuCmd(cmd);
    return row >= 0 ? MenuCmdItems[row].imageName : nullptr;
}

namespace {

constexpr size_t kMaxWireItems = 4096;
constexpr int kMaxWireDepth = 8;

void PutField(std::wstring& out, const std::wstring& v) {
    for (wchar_t c : v) {
        if (c == L'\\')
            out += L"\\\\";
        else if (c == L'\t')
            out += L"\\t";
        else if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else
            out += c;
    }
}

void EncodeLevel(std::wstring& out, const TProductMenu& m, int depth) {
    for (const TProductMenuItem& it : m) {
        out += std::to_wstring(depth) + L'\t' + std::to_wstring(it.id) + L'\t' + std::to_wstring(it.state) + L'\t' +
               std::to_wstring(it.iconState) + L'\t' + std::to_wstring((it.separator ? 1 : 0) | (it.hasSub ? 2 : 0)) +
               L'\t' + std::to_wstring(it.subNo) + L'\t';
        PutField(out, it.caption);
        out += L'\t';
        PutField(out, it.shortcut);
        out += L'\n';
        if (it.hasSub) EncodeLevel(out, it.sub, depth + 1);
    }
}

// Splits one line at its tabs, undoing the escapes; false for an escape no encoding writes.
bool SplitLine(std::wstring_view line, std::vector<std::wstring>& fields) {
    fields.assign(1, std::wstring());
    for (size_t i = 0; i < line.size(); ++i) {
        wchar_t c = line[i];
        if (c == L'\t') {
            fields.emplace_back();
            continue;
        }
        if (c == L'\\') {
            if (++i == line.size()) return false;
            switch (line[i]) {
                case L'\\':
                    c = L'\\';
                    break;
                case L't':
                    c = L'\t';
                    break;
                case L'n':
                    c = L'\n';
                    break;
                case L'r':
                    c = L'\r';
                    break;
                default:
                    return false;
            }
        }
        fields.back() += c;
    }
    return true;
}

bool Number(const std::wstring& s, long long lo, long long hi, long long& v) {
    if (s.empty() || s.size() > 12) return false;
    size_t i = s[0] == L'-' ? 1 : 0;
    if (i == s.size()) return false;
    long long r = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9') return false;
        r = r * 10 + (s[i] - L'0');
    }
    v = s[0] == L'-' ? -r : r;
    return v >= lo && v <= hi;
}

bool InProductRange(uint32_t id) {
    const uint32_t low = id & 0xFFFF;
    return id == 0 || (low >= cmdBase && low <= cmdLast);
}

void DropForeign(TProductMenu& m) {
    m.erase(std::remove_if(m.begin(), m.end(), [](const TProductMenuItem& it) { return !InProductRange(it.id); }),
            m.end());
    for (TProductMenuItem& it : m) DropForeign(it.sub);
}

} // namespace

std::wstring EncodeProductMenu(const TProductMenu& m) {
    std::wstring out;
    EncodeLevel(out, m, 0);
    return out;
}

bool DecodeProductMenu(const std::wstring& text, TProductMenu& m) {
    m.clear();
    TProductMenu root;
    std::vector<TProductMenu*> levels{&root}; // the list each depth appends to
    std::vector<std::wstring> f;
    size_t items = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        long long depth = 0, id = 0, state = 0, icon = 0, flags = 0, subNo = 0;
        if (++items > kMaxWireItems || !SplitLine(line, f) || f.size() != 8 || !Number(f[0], 0, kMaxWireDepth, depth) ||
            !Number(f[1], 0, 0xFFFFFFFFLL, id) || !Number(f[2], 0, 0xFFFF, state) || !Number(f[3], 0, 2, icon) ||
            !Number(f[4], 0, 3, flags) || !Number(f[5], 0, 0xFFFF, subNo) || size_t(depth) >= levels.size())
            return false;
        levels.resize(size_t(depth) + 1);
        TProductMenuItem it;
        it.id = uint32_t(id);
        it.state = int(state) & (3 | 8); // disabled, checked: nothing else a menu row shows
        it.iconState = int(icon);
        it.separator = (flags & 1) != 0;
        it.hasSub = (flags & 2) != 0 && !it.separator;
        it.subNo = int(subNo);
        it.caption = std::move(f[6]);
        it.shortcut = std::move(f[7]);
        it.image = CommandIconStem(it.id);
        TProductMenu& list = *levels.back();
        list.push_back(std::move(it));
        if (list.back().hasSub) levels.push_back(&list.back().sub);
    }
    DropForeign(root);
    m = std::move(root);
    return true;
}

} // namespace qv
