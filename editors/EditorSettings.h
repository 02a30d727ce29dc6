// The tabbed editor's settings file ("Scrivlet.ini" in the per-user folder): one section of
// "key=value" lines, read once at show and written once at close; and the rule that keeps the
// saved window on the screen.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "editors/textproc/MemoOptions.h"

namespace qv {

class TEditorSettings {
public:
    // Lines other than "key=value" are ignored; keys compare exactly.
    void Parse(const std::string& utf8);
    std::string Text() const; // "[Scrivlet]" then the keys in order, UTF-8
    std::wstring Get(const std::wstring& key, const std::wstring& def = {}) const;
    bool Has(const std::wstring& key) const { return values_.count(key) != 0; }
    int GetInt(const std::wstring& key, int def) const;
    void Set(const std::wstring& key, const std::wstring& value);
    void SetInt(const std::wstring& key, int value) { Set(key, std::to_wstring(value)); }
    // The recent files under "MRU": full paths separated by "|".
    std::vector<std::wstring> GetList(const std::wstring& key) const;
    void SetList(const std::wstring& key, const std::vector<std::wstring>& items);
    // Texts of any kind under one key (the find dialog's history): "|" between them, a "|" or
    // "\" inside one written "\|" or "\\"; empty texts and texts of more than one line are left out.
    std::vector<std::wstring> GetTexts(const std::wstring& key) const;
    void SetTexts(const std::wstring& key, const std::vector<std::wstring>& items);

private:
    std::map<std::wstring, std::wstring> values_;
};

// The template memo's settings, which every document's memo takes, under the keys "Color",
// "TabMode", "ShowRightMargin", "RightMarginColor", "RightMargin", "BlockIndent", "Options" (the
// option names in brackets), "Font" and "LineNumbers.Font" ("name,size"), "WordWrap",
// "Gutter.Visible", "TabList.AsString", "LineNumbers.NumberingStyle", "LineNumbers.Visible" and
// "HorzRuler.Visible". A key missing or unreadable keeps the value of def; unknown option names
// are skipped.
void StoreMemoSettings(const TMemoSettings& s, TEditorSettings& to);
TMemoSettings LoadMemoSettings(const TEditorSettings& from, const TMemoSettings& def = {});

// Page set-up of printing: margins in inches, the orientation, the header and footer lines
// (each "left<TAB>centre<TAB>right" with fields) and their font; kept under "ecSyntPrinter.*".
struct TPrintSetup {
    double marginLeft = 0.5, marginRight = 0.5, marginTop = 0.5, marginBottom = 0.5;
    bool landscape = false;
    std::vector<std::wstring> header, footer;
    std::wstring font = L"Courier New";
    int fontPixels = 13;
    bool lineNumbers = false, wordWrap = true;
    TPrintSetup();
    bool operator==(const TPrintSetup&) const = default;
};
void StorePrintSetup(const TPrintSetup& p, TEditorSettings& to);
void LoadPrintSetup(const TEditorSettings& from, TPrintSetup& p);

struct TWindowBox {
    int left, top, width, height;
    bool operator==(const TWindowBox&) const = default;
};
// Cut to the screen, negative edges to 0, and pulled back inside the monitors' summed width
// and the screen's height.
TWindowBox KeepOnScreen(TWindowBox box, int screenWidth, int screenHeight, int monitorsWidth);

// The recent-files list after opening or saving path: on top, no duplicate (ignoring case),
// at most 10.
std::vector<std::wstring> AddToMru(std::vector<std::wstring> mru, const std::wstring& path);

} // namespace qv
