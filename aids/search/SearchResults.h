// What the search forms show, as values: the results tree (connection, database, schema,
// object; nodes reused by name and picture; tri-state checks in replace mode), the code preview
// of a found object (the occurrences marked, in replace mode struck out with the replacement
// after each, one message a mark), the kind label above it, and the pieces a matching grid cell
// is drawn in.
#pragma once
#include "aids/search/CodeSearch.h"

#include <memory>

namespace qv {

// Check states: 1 unchecked, 2 checked, 3 partly checked; 0 counts as unchecked; 4 and above are
// fixed states a toggle never changes.
struct TResNode {
    std::wstring text;
    int image = 0;
    int state = 0;
    bool expanded = false;
    TScanObject* obj = nullptr; // the leaf's object
    TResNode* parent = nullptr;
    std::vector<std::unique_ptr<TResNode>> kids;
    int Level() const;
};

class TResultsTree {
public:
    // With check boxes new nodes start checked.
    bool checkBoxes = false;
    TResNode root;
    void Clear() { root.kids.clear(); }
    // The object's path, reusing nodes of the same text (ignoring case) and picture; the leaf.
    // imageOf gives the picture of each level (0 the connection).
    TResNode* Add(TScanObject& obj, const std::vector<int>& images);
    // 2 unless already 2, then 1; the subtree follows, the ancestors are recomputed.
    void Toggle(TResNode* node);
    // A press at x on a row whose text starts at textLeft hits the check box 16 to 34 pixels left.
    static bool HitsCheckBox(int x, int textLeft) { return x >= textLeft - 34 && x <= textLeft - 16; }
    std::wstring GetPath(const TResNode* node, wchar_t sep) const;
    // The objects of the checked leaves, in tree order.
    std::vector<TScanObject*> CheckedObjects() const;
    // Every node in tree order (depth first).
    std::vector<TResNode*> Nodes();

private:
    static void Recompute(TResNode* node);
};

// The images of a path: the database kind's for the connection, then each level's object type's
// (firstObjImage is the image of otServer; type t at firstObjImage + t - 1).
std::vector<int> ResultImages(const TScanObject& obj, int firstObjImage);

// The label of a selected node: its object's kind, or by level "Server", "Database", "Schema".
std::wstring AccessLabel(TObjType t);
std::wstring AccessLabelOfLevel(int level);

// The preview of one found object.
struct TPreviewMark {
    int pos = 0, len = 0; // 0-based in the preview text
    int style = 0;        // 1 struck out (replaced), 2 the replacement, 3 an occurrence
};
struct TPreviewMessage {
    int line = 0, col = 0, len = 0; // 0-based line and column of the occurrence's start
    std::wstring msg;               // "Line " + 1-based line
};
struct TCodePreview {
    std::wstring text;
    std::vector<TPreviewMark> marks;       // in text order
    std::vector<TPreviewMessage> messages; // one an occurrence, in occurrence order
};
TCodePreview BuildCodePreview(const TCodeScanObject& obj, bool replaceMode, const std::wstring& newText);
// The occurrence whose mark rectangle holds the point (edges included); -1 when none.
struct TMarkRect {
    int left = 0, top = -65536, right = 0, bottom = 0; // top -65536: not placed yet
};
int FoundIndexAt(const std::vector<TMarkRect>& rects, int x, int y);

// A matching grid cell drawn piece by piece: the plain text and the occurrences.
struct TCellPiece {
    std::wstring text;
    bool hit = false;
};
std::vector<TCellPiece> CellPieces(const std::wstring& text, const std::vector<std::pair<int, int>>& fnd);
// The background of a matching cell (0x00BBGGRR): silver on the grid's second highlight, 0xE0E0E0
// on its first, 0xF0F0F0 otherwise; an occurrence's is 0x101010 darker.
uint32_t MatchCellBackground(uint32_t brush, uint32_t highlight0, uint32_t highlight1);
inline uint32_t MatchPieceBackground(uint32_t background) { return background - 0x101010; }
// The colour (0x00BBGGRR) of a replace log line by its kind: 1 the start of an object or table
// blue, 2 a failure red, 4 a success green, others black.
uint32_t ScanLogColor(int kind);

} // namespace qv
