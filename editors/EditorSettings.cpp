/*
 * Keeps the editor's settings as one map of key to text and converts between that map, the UTF-8
 * ini text and the typed structs for the memo and for printing. Parse fills the map and Text
 * writes all of it, so a key that no function here knows survives a read and a write. The Store
 * and Load functions share key names and formats, so a change to one needs the same in the other.
 * Numbers, fonts and margins are checked on loading, and a bad one leaves the value that was there
 * before.
 */
#include "editors/EditorSettings.h"

#include <algorithm>
#include <cwchar>

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/TextCodec.h"
#include "editors/EditorRules.h"

#include <cstdio>

namespace qv {

// Keys already in the map stay unless the text names them again, and of two equal keys the later
// one wins. Section headings are skipped, so the keys of every section land in the same map.
void TEditorSettings::Parse(const std::string& utf8) {
    const std::wstring text = DecodeUtf8(utf8);
    size_t b = 0;
    while (b < text.size()) {
        size_t e = text.find_first_of(L"\r\n", b);
        if (e == std::wstring::npos) e = text.size();
        const std::wstring line = text.substr(b, e - b);
        const size_t eq = line.find(L'=');
        // The test for eq > 0 also guarantees that line[0] exists. Only the first equals sign
        // splits: a=b=c gives key a with value b=c, and blanks around either part are kept.
        if (eq != std::wstring::npos && eq > 0 && line[0] != L'[' && line[0] != L';')
            values_[line.substr(0, eq)] = line.substr(eq + 1);
        b = e + 1;
    }
}

std::string TEditorSettings::Text() const {
    std::wstring out = L"[Scrivlet]\r\n";
    for (const auto& [k, v] : values_) out += k + L"=" + v + L"\r\n";
    return EncodeUtf8(out);
}

std::wstring TEditorSettings::Get(const std::wstring& key, const std::wstring& def) const {
    const auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

int TEditorSettings::GetInt(const std::wstring& key, int def) const {
    const std::wstring v = Get(key);
    // A missing key and an empty value both give def; without this test wcstol would return 0 with
    // end on the terminator, which passes as a number below.
    if (v.empty()) return def;
    wchar_t* end = nullptr;
    const long n = std::wcstol(v.c_str(), &end, 10);
    return end && *end == 0 ? static_cast<int>(n) : def;
}

void TEditorSettings::Set(const std::wstring& key, const std::wstring& value) {
    // A line break in a value would make a second key of it.
    std::wstring v = value;
    std::replace(v.begin(), v.end(), L'\r', L' ');
    std::replace(v.begin(), v.end(), L'\n', L' ');
    values_[key] = v;
}

std::vector<std::wstring> TEditorSettings::GetList(const std::wstring& key) const {
    std::vector<std::wstring> out;
    const std::wstring v = Get(key);
    size_t b = 0;
    while (b <= v.size() && !v.empty()) {
        size_t e = v.find(L'|', b);
        if (e == std::wstring::npos) e = v.size();
        if (e > b) out.push_back(v.substr(b, e - b));
        b = e + 1;
    }
    return out;
}

void TEditorSettings::SetList(const std::wstring& key, const std::vector<std::wstring>& items) {
    std::wstring v;
    for (const std::wstring& s : items) {
        if (s.find(L'|') != std::wstring::npos) continue; // not a file name of Windows
        if (!v.empty()) v += L'|';
        v += s;
    }
    Set(key, v);
}

std::vector<std::wstring> TEditorSettings::GetTexts(const std::wstring& key) const {
    std::vector<std::wstring> out;
    std::wstring item;
    const std::wstring v = Get(key);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash takes the next character as it stands, so a\|b|c gives the two texts a|b and
        // c. A backslash at the very end has nothing to take and is kept as itself.
        if (v[i] == L'\\' && i + 1 < v.size()) {
            item += v[++i];
        } else if (v[i] == L'|') {
            if (!item.empty()) out.push_back(item);
            item.clear();
        } else {
            item += v[i];
        }
    }
    if (!item.empty()) out.push_back(item);
    return out;
}

void TEditorSettings::SetTexts(const std::wstring& key, const std::vector<std::wstring>& items) {
    std::wstring v;
    for (const std::wstring& s : items) {
        if (s.empty() || s.find_first_of(L"\r\n") != std::wstring::npos) continue; // one line a key
        if (!v.empty()) v += L'|';
        for (wchar_t c : s) {
            // Both marks need the backslash: with only the bar escaped, a text ending in a
            // backslash would swallow the separator after it.
            if (c == L'|' || c == L'\\') v += L'\\';
            v += c;
        }
    }
    Set(key, v);
}

namespace {

// The index is the TMemoOption value, so the order here must follow the enum, and an entry left
// out would be a null pointer used as text below. The names are what the file holds: a changed
// spelling makes that option unknown in files already written.
constexpr const wchar_t* kOptionNames[soOptionCount] = {
    L"soGroupUndo",       L"soGroupRedo",          L"soUndoAfterSave",      L"soSmartCaret",
    L"soKeepCaretInText", L"soFixedColumnMove",    L"soBreakOnRightMargin", L"soHideCursorOnType",
    L"soFloatMarkers",    L"soCopyAsRTF",          L"soScrollLastLine",     L"soVariableHorzScrollBar",
    L"soDragText",        L"soCallapseEmptyLines", L"soKeepTrailingBlanks", L"soPersistentBlocks",
    L"soOverwriteBlocks", L"soDrawCurLineFocus",   L"soEnableBlockSel",     L"soHideSelection",
    L"soGreedySelect",    L"soKeepSelMode",        L"soDoubleClickLine",    L"soAutoIndentMode",
    L"soBackUnindent",    L"soHideDynamic",        L"soDisableSelection",   L"soAlwaysShowCaret",
    L"soOptimalFill",     L"soUnindentKeepAlign",  L"soAutoSelect",         L"soFixedLineHeight",
};

std::wstring FontText(const std::wstring& name, int size) { return name + L"," + std::to_wstring(size); }

// "name,size": false (nothing changed) unless both parts are there and the size is 1..200.
bool ParseFont(const std::wstring& text, std::wstring& name, int& size) {
    // The last comma splits, so a font name may hold commas itself: A,B,12 gives A,B and 12.
    const size_t comma = text.rfind(L',');
    if (comma == std::wstring::npos || comma == 0) return false;
    wchar_t* end = nullptr;
    const long n = std::wcstol(text.c_str() + comma + 1, &end, 10);
    // A name and comma with nothing after them read as size 0 with end on the terminator; the
    // lower bound is what refuses that.
    if (!end || *end != 0 || n < 1 || n > 200) return false;
    name = text.substr(0, comma);
    size = static_cast<int>(n);
    return true;
}

} // namespace

void StoreMemoSettings(const TMemoSettings& s, TEditorSettings& to) {
    std::wstring opts = L"[";
    for (int o = 0; o < soOptionCount; ++o) {
        if (!(s.options & Opt(TMemoOption(o)))) continue;
        // Longer than the bracket means a name is already there. With no option set the value is
        // [], which LoadMemoSettings reads as all options off, unlike a missing key.
        if (opts.size() > 1) opts += L',';
        opts += kOptionNames[o];
    }
    to.Set(L"Options", opts + L"]");
    to.SetInt(L"Color", static_cast<int>(s.color));
    to.SetInt(L"TabMode", s.tabMode);
    to.SetInt(L"ShowRightMargin", s.rightMarginShown ? 1 : 0);
    to.SetInt(L"RightMarginColor", static_cast<int>(s.rightMarginColor));
    to.SetInt(L"RightMargin", s.rightMargin);
    to.SetInt(L"BlockIndent", s.blockIndent);
    to.Set(L"Font", FontText(s.font, s.fontSize));
    to.Set(L"LineNumbers.Font", FontText(s.lineNumberFont, s.lineNumberFontSize));
    to.SetInt(L"WordWrap", s.wordWrap ? 1 : 0);
    to.SetInt(L"Gutter.Visible", s.gutter ? 1 : 0);
    to.Set(L"TabList.AsString", s.tabList);
    to.SetInt(L"LineNumbers.NumberingStyle", s.numbering);
    to.SetInt(L"LineNumbers.Visible", s.lineNumbers ? 1 : 0);
    to.SetInt(L"HorzRuler.Visible", s.ruler ? 1 : 0);
}

TMemoSettings LoadMemoSettings(const TEditorSettings& from, const TMemoSettings& def) {
    TMemoSettings s = def;
    const std::wstring opts = from.Get(L"Options");
    // A bracketed list replaces the default options as a whole: a name not listed is off. Without
    // both brackets the options of def stay.
    if (opts.size() >= 2 && opts.front() == L'[' && opts.back() == L']') {
        s.options = 0;
        size_t b = 1;
        while (b < opts.size() - 1) {
            size_t e = opts.find(L',', b);
            if (e == std::wstring::npos || e > opts.size() - 1) e = opts.size() - 1;
            const std::wstring name = TrimStr(opts.substr(b, e - b));
            for (int o = 0; o < soOptionCount; ++o)
                if (name == kOptionNames[o]) s.options |= Opt(TMemoOption(o));
            b = e + 1;
        }
    }
    // A value out of range gives the default and is not moved to the nearer limit:
    // BlockIndent=5000 keeps the default and does not become 1000.
    auto intIn = [&](const wchar_t* key, int def, int lo, int hi) {
        const int v = from.GetInt(key, def);
        return v < lo || v > hi ? def : v;
    };
    auto flag = [&](const wchar_t* key, bool def) { return from.GetInt(key, def ? 1 : 0) != 0; };
    s.color = static_cast<uint32_t>(intIn(L"Color", static_cast<int>(s.color), 0, 0xFFFFFF));
    s.tabMode = intIn(L"TabMode", s.tabMode, tmTabChar, tmSmartTab);
    s.rightMarginShown = flag(L"ShowRightMargin", s.rightMarginShown);
    s.rightMarginColor =
        static_cast<uint32_t>(intIn(L"RightMarginColor", static_cast<int>(s.rightMarginColor), 0, 0xFFFFFF));
    s.rightMargin = intIn(L"RightMargin", s.rightMargin, 0, 1024);
    s.blockIndent = intIn(L"BlockIndent", s.blockIndent, 1, 1000);
    // The result can be ignored: ParseFont changes name and size together or not at all, so a bad
    // value keeps both defaults.
    ParseFont(from.Get(L"Font"), s.font, s.fontSize);
    ParseFont(from.Get(L"LineNumbers.Font"), s.lineNumberFont, s.lineNumberFontSize);
    s.wordWrap = flag(L"WordWrap", s.wordWrap);
    s.gutter = flag(L"Gutter.Visible", s.gutter);
    if (const std::wstring tl = from.Get(L"TabList.AsString"); !tl.empty()) s.tabList = tl;
    s.numbering = intIn(L"LineNumbers.NumberingStyle", s.numbering, lnDefault, lnOnlyCurrent);
    s.lineNumbers = flag(L"LineNumbers.Visible", s.lineNumbers);
    s.ruler = flag(L"HorzRuler.Visible", s.ruler);
    return s;
}

TPrintSetup::TPrintSetup() : header(DefaultPrintHeader()), footer(DefaultPrintFooter()) {}

namespace {

// Lines joined by "\n" written as the two characters "\\n"; a tab as "\\t"; a backslash doubled.
std::wstring JoinLines(const std::vector<std::wstring>& lines) {
    std::wstring out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += L"\\n";
        // Doubling the backslash keeps a typed \n apart from the separator. Real breaks inside a
        // line are dropped, so they cannot add a line when read back.
        for (wchar_t c : lines[i]) {
            if (c == L'\\')
                out += L"\\\\";
            else if (c == L'\t')
                out += L"\\t";
            else if (c != L'\r' && c != L'\n')
                out += c;
        }
    }
    return out;
}

std::vector<std::wstring> SplitLines(const std::wstring& v) {
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == L'\\' && i + 1 < v.size()) {
            const wchar_t n = v[++i];
            if (n == L'n')
                lines.emplace_back();
            else
                lines.back() += n == L't' ? L'\t' : n;
        } else {
            lines.back() += v[i];
        }
    }
    return lines;
}

std::wstring Inches(double v) {
    wchar_t b[32];
    // Two decimals are kept, 0.333 becoming 0.33. The decimal sign follows the C locale, as does
    // wcstod in LoadPrintSetup, so both must run under the same one.
    std::swprintf(b, 32, L"%.2f", v);
    return b;
}

} // namespace

void StorePrintSetup(const TPrintSetup& p, TEditorSettings& to) {
    to.Set(L"ecSyntPrinter.Units", L"inches");
    to.Set(L"ecSyntPrinter.MarginLeft", Inches(p.marginLeft));
    to.Set(L"ecSyntPrinter.MarginRight", Inches(p.marginRight));
    to.Set(L"ecSyntPrinter.MarginTop", Inches(p.marginTop));
    to.Set(L"ecSyntPrinter.MarginBottom", Inches(p.marginBottom));
    to.Set(L"ecSyntPrinter.Orientation", p.landscape ? L"poLandscape" : L"poPortrait");
    to.Set(L"ecSyntPrinter.FontHeader", FontText(p.font, p.fontPixels));
    to.Set(L"ecSyntPrinter.Header", JoinLines(p.header));
    to.Set(L"ecSyntPrinter.Footer", JoinLines(p.footer));
    to.SetInt(L"ecSyntPrinter.LineNumbersPos", p.lineNumbers ? 1 : 0);
    to.SetInt(L"ecSyntPrinter.Options", p.wordWrap ? 1 : 0);
}

void LoadPrintSetup(const TEditorSettings& from, TPrintSetup& p) {
    auto margin = [&](const wchar_t* key, double& v) {
        const std::wstring t = from.Get(key);
        if (t.empty()) return;
        wchar_t* end = nullptr;
        const double d = std::wcstod(t.c_str(), &end);
        // The whole text must be a number from 0 to 5; 5.5 or 1x leaves v alone, and a NaN fails
        // the comparison too.
        if (end && *end == 0 && d >= 0 && d <= 5) v = d;
    };
    margin(L"ecSyntPrinter.MarginLeft", p.marginLeft);
    margin(L"ecSyntPrinter.MarginRight", p.marginRight);
    margin(L"ecSyntPrinter.MarginTop", p.marginTop);
    margin(L"ecSyntPrinter.MarginBottom", p.marginBottom);
    p.landscape = from.Get(L"ecSyntPrinter.Orientation") == L"poLandscape";
    ParseFont(from.Get(L"ecSyntPrinter.FontHeader"), p.font, p.fontPixels);
    // Has is asked, not whether the text is empty, because a cleared header is stored as empty
    // text and must not bring the default back.
    if (from.Has(L"ecSyntPrinter.Header")) p.header = SplitLines(from.Get(L"ecSyntPrinter.Header"));
    if (from.Has(L"ecSyntPrinter.Footer")) p.footer = SplitLines(from.Get(L"ecSyntPrinter.Footer"));
    p.lineNumbers = from.GetInt(L"ecSyntPrinter.LineNumbersPos", p.lineNumbers ? 1 : 0) != 0;
    p.wordWrap = from.GetInt(L"ecSyntPrinter.Options", p.wordWrap ? 1 : 0) != 0;
}

TWindowBox KeepOnScreen(TWindowBox b, int screenWidth, int screenHeight, int monitorsWidth) {
    b.width = std::min(b.width, screenWidth);
    b.height = std::min(b.height, screenHeight);
    b.left = std::max(b.left, 0);
    b.top = std::max(b.top, 0);
    // The right limit is the width of all monitors together, so a window on a second monitor may
    // stay there. With 3840 across, left 3500 and width 800 end at 4300, so left becomes 3040.
    if (b.left + b.width > monitorsWidth) b.left = monitorsWidth - b.width;
    if (b.top + b.height > screenHeight) b.top = screenHeight - b.height;
    return b;
}

std::vector<std::wstring> AddToMru(std::vector<std::wstring> mru, const std::wstring& path) {
    // The old entry goes before the new one is put in front, so the list takes the spelling just
    // used and a reopened file does not push another one out.
    std::erase_if(mru, [&](const std::wstring& s) { return EqualIdentText(s, path); });
    mru.insert(mru.begin(), path);
    if (mru.size() > 10) mru.resize(10);
    return mru;
}

} // namespace qv
