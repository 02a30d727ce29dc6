#pragma once
// The tree entries of the SQL reference panes, without windows: the table of contents (chapters
// and rules of a reference, a statements index and a keywords index, each entry built when it is
// first expanded and kept while collapsed, type-ahead and keyboard moves) and the code-structure
// outline of an editor's statements (rows built from the structure parser one level at a time,
// the expansion remembered across refreshes, statement kinds hidden, a name filter, the refresh
// rule). The panes on windows (aids/win/SqlRefPan) derive from the hosts declared here; tests
// host them on a plain pane.

#include "aids/SqlRefIdx.h"
#include "aids/SqlRefRule.h"
#include "aids/SqlRefStruct.h"
#include "ui/Pan.h"
#include "ui/PanBmp.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

// Entry codes.
enum : std::uint32_t {
    tcRoot = 60,
    tcChapter = 61,
    tcRule = 62,
    tcStatements = 63,
    tcKeywords = 64,
    tcKeyword = 65,
    tcCaption = 66,
    tcIdxCaption = 67,
    tcTitle = 68,
    tcVersion = 69,
    icRoot = 75,
    icStatement = 76,
    icGroup = 77,
};
// Header buttons of the reference panes.
enum : std::uint32_t {
    hbClose = 30,
    hbShowToc = 31,
    hbRefresh = 32,
    hbPin = 33,
    hbFindKw = 34,
    hbFindInToc = 35,
    hbWebSearch = 36,
    hbBack = 37,
    hbForward = 38,
    hbLoopPrev = 39, // a repetition's buttons in a diagram
    hbLoopNext = 40,
    hbLoopDel = 41,
    hbTitle = 42,
};

// The pictures of the panes (ui/SqlRefPictures): the statement kinds' marks, kwSelect to
// kwWhile in their order; the code structure's expand box (0 collapsed, 1 expanded); the dock
// tab icons of the table of contents and of the code structure (0 normal, 1 hot).
extern TBmpRsrc kwGroupBmps[21];
extern TBmpRsrc expandBmp, tabSqlRefBmp, tabIdxBmp;
// The mark of a statement kind, or null for a kind without one.
TPNBmp* KwGroupBmp(TSqlKwType kw);
// The pictures above loaded for the process, once (every reference pane's constructor asks).
void InitRefPanBitmaps();

constexpr TColor clrTreeLine = 0xC0C0C0;
constexpr TColor clrRowSel = 0xD0ECD0; // a selected caption's fill
constexpr TColor clrRowHot = 0xE0FCE0; // a hovered caption's fill
constexpr TColor clrHilite = 0xC0FFFF; // the editor's highlighted line

// A caption row, a header button, the reference title or a version entry: a text or a small
// painted glyph. A caption's click goes to its tree entry.
class TPNSimple : public TPanNode {
public:
    TPNSimple(std::uint32_t code, TPNGroup* parent, TPNData data);
    std::wstring txt, hint;
    void AdjustRect() override;
    void _Paint(TPaintData& pd) override;
    void MouseUp(TMouseData& md) override;
    void MouseDblClick(TMouseData& md) override;
    void SetMouseOver(bool val) override;
    bool IsButton() const { return code >= hbClose && code <= hbTitle; }
};

class TPNTocGroup;
class TPNIdxGroup;
class TIdxTree;

// What a tree entry asks of the pane it lives on.
class TTocHost {
public:
    virtual ~TTocHost() = default;
    virtual TRules* TocRules() { return nullptr; }
    // A code-structure row's children (its first expansion).
    virtual void FillIdx(TPNIdxGroup&) {}
    // A rule entry was clicked (the contents pane opens its diagram).
    virtual void RuleClicked(TPNTocGroup&) {}
    // A statement row was clicked or hovered: its line highlighted (scrolled to when asked).
    virtual void HighlightRow(TPNIdxGroup&, bool, bool) {}
    // The outline the pane shows (its expansion memory), or null.
    virtual TIdxTree* IdxTree() { return nullptr; }
};

class TPNTocGroup : public TPNGroup {
public:
    // code tcRoot: data is unused (the entry's pane is its parent's or set by the caller) and the
    // caption is empty; otherwise text is the caption.
    TPNTocGroup(std::uint32_t code, TPNGroup* parent, TPNData data, const std::wstring& text = {});
    int kid_width = 0;
    bool is_exp = false;
    bool built = false;       // the children were made (first expansion)
    bool filteredOut = false; // hidden by the pane's filter

    TPNSimple* Caption() const { return static_cast<TPNSimple*>(Kid(0)); }
    const std::wstring& Text() const { return Caption()->txt; }
    const TRNode* Node() const { return static_cast<const TRNode*>(Data.pp.p); }
    int ChildCount() const { return KidCount() - 1; }
    TPNTocGroup* Child(int i) const { return static_cast<TPNTocGroup*>(Kid(i + 1)); }
    // A child entry of code (61-65 tree entries, 76-77 code-structure rows).
    TPNTocGroup* AddEntry(std::uint32_t code, const std::wstring& text, const TRNode* data);

    virtual void SetExpanded(bool val);
    // Drops the children and expands again (rebuilds them).
    virtual void ReExpand();
    void ExpandLevel(int n);
    // Sorts the children by their node's key, equal keys by text, and drops repeated texts;
    // keepLast: the last child stays where it is.
    void Order(bool keepLast);
    TTocHost* Host() const;

    void AdjustRect() override;
    void _Paint(TPaintData& pd) override;
    void MouseUp(TMouseData& md) override;
    void MouseDblClick(TMouseData& md) override;

protected:
    virtual void Build();
    void DropChildren();
};

// A sink that adds the rules Show reaches as entries of a tree entry.
class TTocSink : public TRefShowSink {
public:
    void* Add(void* parent, int paneCode, const std::wstring& text, const TRNode* data) override;
    bool IsTocGroup(void* parent) const override { return parent != nullptr; }
};

// The contents tree of a pane: the root entry, the two indexes, type-ahead and keyboard moves.
class TTocTree {
public:
    // The pane's root becomes a contents root at (2, 10) listing rules; the statements and
    // keywords indexes follow. Nothing for no rules, the same rules or rules without a root.
    bool RootSet(TPan& pan, TRules* rules);
    // Type-ahead: ch appended (upper-cased; a blank searches "_"), or backspace (8) drops the last
    // character. The statements index is searched, or the keywords index when only that is
    // expanded; the first entry not below the typed text is scrolled to and selected when it
    // begins with it. Returns the entry selected, or null (the typed text is then cleared).
    TPNTocGroup* TypeAhead(TPan& pan, wchar_t ch);
    // Searches the keywords index for text (the search box).
    TPNTocGroup* FindKeyword(TPan& pan, const std::wstring& text);
    TPNTocGroup* Selected(TPan& pan) const;

    TRules* rules = nullptr;
    TPNTocGroup* root = nullptr;
    TPNTocGroup* index[2] = {nullptr, nullptr};
    std::wstring keys;

private:
    TPNTocGroup* Search(TPan& pan, TPNTocGroup* list);
};

// One remembered expansion: the row's own and, by ordinal, its expandable children's.
struct TPNIdxInfo {
    bool is_exp = false;
    std::vector<TPNIdxInfo> subArr;
};

// The statement kinds of the code structure that carry a mark (SELECT to WHILE), and the text
// colour of a row of a kind (black where the kind has none of its own); the mark takes it too.
bool IdxKindMarked(TSqlKwType kw);
TColor IdxKindColor(TSqlKwType kw);

class TPNIdxGroup : public TPNTocGroup {
public:
    // icRoot: the root (20 pixels from the top, expandable); icStatement and icGroup: a row of
    // entry (moved in without its children).
    TPNIdxGroup(std::uint32_t code, TPNGroup* parent, TPNData data, const std::wstring& text = {});
    TIdxEntry entry;
    int expId = 0;
    bool canExpand = false;

    void SetCanExpand(bool val);
    // The statement's first line marked in the editor (or the mark taken away), brought into
    // view when scroll is set.
    void HighlightLine(bool highlight, bool scroll);
    void SetExpanded(bool val) override;
    void ReExpand() override;
    void MouseUp(TMouseData& md) override;
    void MouseDblClick(TMouseData& md) override;
    void _Paint(TPaintData& pd) override;

protected:
    void Build() override;

private:
    TPNIdxInfo* Memory();
};

// The code-structure outline over an editor: rows from the structure parser, refreshes, hidden
// kinds, the filter and the saved tool state.
class TIdxTree {
public:
    TIdxTree(TEditCtrl& ec, bool tsqlRef) : ec(ec), parser(ec, tsqlRef) {}
    // The pane's root becomes the outline root (expanded: the top level parsed).
    void Attach(TPan& pan);
    // Rebuilt unless not forced and the line count is unchanged or above 1,000; true when rebuilt.
    bool RootRefresh(TPan& pan, bool force);
    // The children of row parsed from the editor, then filtered.
    void Fill(TPNIdxGroup& row);
    // Shows or hides the code-structure rows under row (the whole tree for null) by hidden kind
    // and filter text; deep descends into shown rows.
    void ApplyFilter(TPan& pan, TPNIdxGroup* row, bool deep);
    void SetFilter(TPan& pan, const std::wstring& text);
    void ToggleKind(TPan& pan, TSqlKwType kind);
    std::wstring ToolState() const { return IdxToolState(hideKw, filter); }
    void SetToolState(TPan& pan, const std::wstring& value);
    // The text of a statement row from the editor: from its start to the end of its line, with
    // the next non-empty line after a lone keyword.
    void RowText(const TIdxEntry& e, std::wstring& caption, std::wstring& hint);

    TEditCtrl& ec;
    TSqlStructParser parser;
    TPNIdxGroup* root = nullptr;
    TPNIdxInfo idxArr;
    int lineCnt = -1;
    std::wstring hideKw, filter;
};

} // namespace qv
