// Check boxes of the completion list: checking a column or argument writes it into the statement
// at once (with separators, the table's qualifier, a line break before column 80, and the FROM
// entry, UPDATE head or routine head it needs); unchecking removes exactly the text that the check
// wrote, with one separator. The boxes keep the ranges of their text and move them as the text
// around them changes. Offsets are the editor adapter's positions in the offset scale (the
// in-memory adapter; a line-scale adapter converts at its edge).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"
#include "assist/cache/CtxTypes.h"
#include "foundation/Geometry.h"

namespace qv {

class TEditCtrl;
class TAPMap;
class TSelText;

struct TAPCheckBox {
    PCacheObject obj = nullptr; // the item, or the table of a FROM entry
    TAPMap* map = nullptr;
    int start = 0, len = 0; // its text, without a leading separator
    int fromCnt = 0;        // a FROM entry: the items that use it
    std::wstring alias;     // a FROM entry: the alias it introduced
    bool isHead = false;    // a routine head ("name(" ... ")") or UPDATE head
    int sepBefore = 0;      // a FROM entry: the separator written before it (" FROM ", ", ")
    int lead = 0;           // the first item: the blank written before it
};

// What the statement around the list holds, as the completion request found it.
struct TCheckRequest {
    std::wstring tableText; // the group's table (quoted, qualified as needed), for its FROM entry
    std::wstring schema;    // its schema, for the user's alias rules
    std::wstring routine;   // an arguments group: the routine's name
    int typed = 0;          // filter characters typed before the caret
    int fromEnd = -1;       // end of the statement's last FROM table (before the typed text goes), -1 none
};

class TAPCheckBoxes {
public:
    TEditCtrl* ec = nullptr;
    const TSelText* text = nullptr;
    TContextType ctx = ctxSelect, ctx0 = ctxNone;
    std::vector<std::unique_ptr<TAPCheckBox>> boxes; // items first, FROM entries last
    std::wstring checkLine;                          // ",\r\n" and the first item's indentation
    bool isEolDone = false;
    int lastFrom = -1;      // end of the statement's last FROM table before the boxes began, -1 none
    bool snipCheck = false; // a snippet takes the checked items: nothing is written or removed
    int lastPos = -1;       // the caret the ranges were last brought up to date with, -1 none
    int lastLen = -1;       // the text's length then
    int hiliColor = 0xFFE2E2;

    // An offset at or after `at` moves by delta; a deletion (delta < 0) folds the offsets inside
    // the deleted text to `at`.
    static void ShiftToken(int& offset, int at, int delta);
    // Moves the boxes from offsLow to the last but offsHi, and the statement's FROM end.
    void ShiftTokens(int at, int delta, int offsLow = 0, int offsHi = 0);
    // The host editor changed the text at the caret since the last check (typed or deleted
    // characters): the ranges after lastPos follow by the change of the text's length. Not in
    // UPDATE, whose boxes all lie before the caret.
    void ShiftFroms(int curPos);
    // Highlights the text of a checked item in the editor (val false: only clears); false when
    // the item has no box.
    bool HiLiToken(PCacheObject pobj, bool val);
    // Takes the highlight away: repaints the editor (isAll, or where adornments draw it) or
    // inverts the rectangle back; isForce also when none is known.
    void HiLiClear(bool isAll, bool isForce);
    bool HasHighlight() const { return hiliShown_; }

    // Checks an item of group map: writes its text and, when the group needs it, its table.
    TAPCheckBox* AddBox(PCacheObject pobj, TAPMap* map, const TCheckRequest& req);
    // Unchecks: removes the item's text with one separator, and its table when no item uses it.
    bool DelBox(PCacheObject pobj);
    int FindBox(PCacheObject pobj) const;
    // Checks (or unchecks, last first) every row of a group.
    void CheckAll(TAPMap* map, bool val, const TCheckRequest& req);
    void Clear();
    int ItemCount() const;

private:
    bool hiliShown_ = false;
    TRect hiliRect_{}; // the inverted rectangle
    int Caret() const;
    void Sync();
    void Mark();
    void SetCaret(int offset);
    void Insert(int at, const std::wstring& s, bool caretAfter);
    void Erase(int at, int count);
    int ColumnAt(int offset) const;
    int LineEnd(int offset) const;
    std::wstring ItemText(PCacheObject pobj, TAPMap* map) const;
    TAPCheckBox* AddFrom(TAPMap* map, const TCheckRequest& req, int itemsEnd);
    void AddFromEol(TAPCheckBox* from);
    void DelFrom(TAPMap* map);
};

} // namespace qv
