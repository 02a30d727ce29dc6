// What the Tab Manager lists: one row per document the host has open, in the host's order or
// sorted by a column's text. A row holds only the document's 1-based position, so the list never
// refers to a closed document: its texts are asked of the host each time they are shown, and a
// position beyond the host's current count is a row without a document (empty, no commands).
//
// The texts of a row, the header-click cycle shared by the document lists, and the Close
// question are decided here; docmng/win/TabManagerPane.h paints and carries them out.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "docmng/DocManager.h"

namespace qv {

// The folder part of a path: up to and including its last "\" or "/"; empty when none.
std::wstring DocFolderPart(const std::wstring& path);

// The columns of the Tab Manager.
enum TTabColumn { tcFileName, tcFilePath, tcConnection, tcText, tcColumnCount };
struct TTabColumnDef {
    const wchar_t* caption;
    int width;
};
inline constexpr TTabColumnDef kTabColumns[tcColumnCount] = {
    {L"File Name", 180}, {L"File Path", 200}, {L"DB Connection", 200}, {L"Text", 296}};

// Its pictures beyond the database kinds (0..12 in TDbType order).
enum TTabImage { tiDocSaved = 13, tiDocUnsaved, tiDocNoTarget, tiActivate, tiSave, tiRevisions, tiClose, tiExecHist };

// "File Name": the document's name, or its caption when the name is empty.
std::wstring TabNameText(IDocItem& doc);
// "File Path": the folder of its file; empty for a never-saved document.
std::wstring TabPathText(IDocItem& doc);
// "Text": the editor's non-empty lines, each with its blank runs compacted and followed by one
// blank, collected until the text is longer than 200 characters, then compacted again and cut to
// 200 characters with an ellipsis.
std::wstring TabLinesText(const std::wstring& editorText);

// A list's sort by header clicks: another column sorts ascending, the ascending column turns
// descending, the descending one removes the sort.
struct TListSort {
    int column = -1; // -1: the list's own order
    bool descending = false;
    // True when the click removed the sort (the caller brings back the list's own order).
    bool Click(int clicked);
};

// The rows of the Tab Manager over a host's document list.
class TTabRows {
public:
    // cellText: the text a cell shows (what sorting compares); compare: the locale's compare
    // ignoring case, < 0, 0 or > 0.
    using TCellText = std::function<std::wstring(int position, int column)>;
    using TCompare = std::function<int(const std::wstring&, const std::wstring&)>;
    TTabRows(IDocHost& host, TCellText cellText, TCompare compare);

    // Positions 1..count in the host's order, then sorted when a sort column is set; the row
    // selected before (by its position) stays selected when it still exists.
    void Refresh();
    // The timer's check: true when the host's count changed and the rows were made again.
    bool CountChanged();
    // A header click: sorts, or brings back the host's order.
    void HeaderClick(int column);
    void Sort();

    const std::vector<int>& Rows() const { return rows_; }
    int Selected() const { return selected_; } // a row index, -1 none
    void Select(int row) { selected_ = row >= 0 && size_t(row) < rows_.size() ? row : -1; }
    const TListSort& Sorting() const { return sort_; }
    // The document of a row (-1: the selected one); nullptr when the position is no longer the
    // host's.
    TDocItemPtr Document(int row = -1) const;

private:
    IDocHost& host_;
    TCellText cellText_;
    TCompare compare_;
    std::vector<int> rows_;
    int selected_ = -1;
    TListSort sort_;
};

// What the commands of a row with the document doc may do: Activate, Revisions, Close and Show
// SQL History need a document, Save one that is not saved.
struct TTabCommands {
    bool activate = false, save = false, revisions = false, close = false, execHist = false;
};
TTabCommands TabCommands(const TDocItemPtr& doc);

// The answers to the Close question.
enum TCloseAnswer { caYes, caNo, caCancel };
// "Document <name> is not saved.\r\nDo you want to save it before closing?"
std::wstring CloseQuestion(IDocItem& doc);
// Close on doc: an unsaved document asks first (Cancel stops, Yes saves, No goes on); then the
// host closes it. True when Close was called. A failing host call raises and stops there.
bool CloseTabDocument(IDocItem& doc, const std::function<TCloseAnswer(const std::wstring&)>& ask);

} // namespace qv
