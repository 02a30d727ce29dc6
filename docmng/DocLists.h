// What the document lists (Restore Tabs, Save Documents, Recent Documents) show, decided as
// values: which records and revisions enter the two-level tree under a filter, the Recent
// Documents filter itself, each row's texts, picture and hint, the sort order, which file the
// preview compares with, and the preview's merged text with its added and deleted lines.
// docmng/win/RecentDocsPane.h draws them. The lists never read the index: they get records.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docmng/Revisions.h"

namespace qv {

using TDocList = std::vector<std::unique_ptr<TDocFileInfo>>;

// How a record enters the tree: 0 not shown; 1 shown with all its revisions; 2 shown with the
// revisions whose own value is positive; 3 shown only when a revision passes, with those.
using TDocFilterFn = std::function<int(TDocFileInfo&)>;
struct TDocTreeDoc {
    TDocFileInfo* doc;
    std::vector<TDocFileInfo*> revisions; // in the record's order, newest first
};
std::vector<TDocTreeDoc> BuildDocTree(TDocList& list, const TDocFilterFn& filter);

// The Recent Documents pane's filter.
enum TDocKind { dkCurrent, dkAll, dkOpened, dkSaved, dkUnsaved };
struct TRecentFilter {
    TDocKind kind = dkAll;
    std::wstring text;
    bool byContent = false;
    std::wstring currentFile; // the current target's document; empty without a current target
};
int RecentDocFilter(TDocFileInfo& rec, const TRecentFilter& f);

// The columns of the lists.
enum TDocColumn { dcName, dcPath, dcTime, dcSize, dcPid, dcDocColumnCount };
// A cell's text; localTime formats seconds since the epoch as local date and time.
std::wstring DocCellText(const TDocFileInfo& rec, bool docNode, int column,
                         const std::function<std::wstring(int64_t)>& localTime);
// The picture of a row (ui/DocPictures.h order) and its hint.
int DocNodeImage(const TDocFileInfo& rec, bool docNode);
// dbTypeName: the display name of a database kind (its ordinal).
std::wstring DocNodeHint(const TDocFileInfo& rec, bool docNode, const std::function<std::wstring(int)>& dbTypeName);
// The sort order of two rows of the same level by a column (< 0, 0, > 0).
int CompareDocNodes(const TDocFileInfo& a, const TDocFileInfo& b, bool docNodes, int column);

// The choices of Restore Tabs and Save Documents, kept in the records' selectId: below 0 not
// chosen, 0 the document's own file, n its n-th revision (newest first).
// A revision's place below its document (0-based), -1 when it is none of its document's.
int RevisionPosition(const TDocFileInfo& rev);
// The check box of a row: 1 empty, 2 checked, 6 checked in grey (the document comes back from
// one of its revisions, whose row is checked).
int DocStateImage(const TDocFileInfo& rec, bool docNode);
// A click on a row's check box: an unchecked document is chosen with its file, or with its
// newest revision when the file is gone; a chosen one is dropped. A revision becomes the choice,
// and the chosen revision of a document whose file exists gives the choice back to the file.
void ToggleDocChoice(TDocFileInfo& rec, bool docNode);
// "Select All": the file, else the newest revision; a document with neither is left out of a
// restore but still chosen to be saved.
int SelectAllChoice(const TDocFileInfo& doc, bool saving);
// "Yes" of Save Documents: an unsaved document is chosen.
bool AnyUnsavedChosen(const TDocList& list);

// What the preview compares with.
enum TCompareMode { cmpNone, cmpPrior, cmpHead };
// The prior revision of a revision record (within its document's list); nullptr when none.
const TDocFileInfo* PriorRevision(const TDocFileInfo& rev);
// The file the preview shows for a node (a document's newest revision when its file is gone or
// it is new and empty and no editor shows it).
std::wstring PreviewSourceFile(const TDocFileInfo& rec, bool docNode, bool hasTarget);
// The file to compare the preview with; empty for none (also when it does not exist).
std::wstring PreviewCompareFile(const TDocFileInfo& rec, bool docNode, TCompareMode mode, bool hasTarget);

// One line of the merged preview: 0 unchanged, 1 only in the compare file (deleted), 2 only in
// the shown text (added).
struct TMergedLine {
    std::wstring text;
    int mark = 0;
};
// The shown lines a merged with the compare lines b, over checksums of whole lines: a run of k
// modified lines gives the k new lines then the k old ones, unless the step before took a line
// only in b, then the old ones first.
std::vector<TMergedLine> MergeLines(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b);
std::vector<std::wstring> SplitDocLines(const std::wstring& text);
// The change map's colours of the marks.
constexpr uint32_t kDeletedLineColour = 0xD0D0FF, kAddedLineColour = 0xD0FFD0; // 0x00BBGGRR

} // namespace qv
