// The completion popup's keys, rows, painting and choices.
#include "assist/list/AssistPan.h"

#include <algorithm>

#include "assist/EditUnit.h"
#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/AssistContext.h"
#include "assist/list/HintIcons.h"
#include "assist/list/HistoryUnit.h"
#include "edit/EditCtrl.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/TextRules.h"
#include "ui/PanMenu.h"

namespace qv {

namespace {

// kHistoryWidth comes to 246 pixels. ContentWidth applies it after its own 640-pixel limit, so it
// acts as a floor for history lists and not as a cap.
constexpr int kMaxHeight = 214, kMinWidth = 150, kMinHeight = 49, kHistoryWidth = 200 + 32 + 14;
constexpr std::uint16_t vkTab = 9, vkReturn = 13, vkEscape = 27, vkEnd = 35, vkHome = 36, vkDelete = 46, vkF5 = 116;

} // namespace

// Text colours of the object kinds (0x00BBGGRR).
TColor KindColor(TObjType t) {
    switch (t) {
        case otDatabase:
            return 0x3D5E7A;
        case otSchema:
            return 0xC8304A;
        case otTable:
        case otJoinTbl:
        case otView:
        case otMView:
            return 0x634935;
        case otProc:
            return 0x35693E;
        case otFunc:
        case otTblFunc:
        case otBuiltFunc:
        case otTrigger:
            return 0x636935;
        case otSynonym:
        case otSynPublic:
            return 0x3E1001;
        case otSequence:
            return 0x282878;
        case otJoinCol:
            return 0x39499D;
        case otPackage:
            return 0x003E70;
        case otKw:
            // With blue in the high byte, 0xFF0000 is pure blue, not red.
            return 0xFF0000;
        default:
            // Columns and arguments, by their data-type class.
            return t >= odtStr && t <= odtLast ? 0x78003C : 0x404040;
    }
}
// A one-letter badge for the image cell: drawn in code, in the kind's colour.
wchar_t KindLetter(TObjType t) {
    switch (t) {
        case otDatabase:
            return L'D';
        case otSchema:
            return L'S';
        case otTable:
        case otJoinTbl:
            return L'T';
        case otView:
        case otMView:
            return L'V';
        case otProc:
            return L'P';
        case otFunc:
        case otTblFunc:
        case otBuiltFunc:
            return L'F';
        case otSequence:
            return L'Q';
        case otJoinCol:
        case otJoinColM:
            return L'J';
        case otSynonym:
        case otSynPublic:
            return L'Y';
        case otPackage:
            return L'K';
        default:
            // A space stands for "no badge": the row painter skips the image cell's box for it.
            // Type codes between odtStr and odtLast share the one letter for columns and
            // arguments.
            return t >= odtStr && t <= odtLast ? L'c' : L' ';
    }
}

namespace {

// The badge of a history statement by its keyword kind; none for the kinds between.
std::pair<TColor, wchar_t> StatementBadge(TKwType k) {
    // The colour is used twice when a history row is painted: for the badge and for the
    // statement's text. A kind that falls to the default therefore still gets grey text, but no
    // box, because its letter is a space.
    switch (k) {
        case kwSelect:
            return {0x36451D, L'S'};
        case kwInsert:
            return {0x7F4719, L'I'};
        case kwUpdate:
        case kwMerge:
            return {0x1D4540, L'U'};
        case kwDelete:
            return {0x3A0B73, L'D'};
        case kwFrom:
            return {0x192C4C, L'F'};
        case kwExec:
        case kwCall:
            return {0x014495, L'E'};
        default:
            return {0x404040, L' '};
    }
}
// AttrTextIndex returns positions in this array, so the two must change together. Entry 0 is the
// empty text for codes it does not know.
const wchar_t* const AttrTexts[12] = {
    L"",         L"not null",       L"nullable",       L"return",        L"in",    L"out", L"in out",
    L"identity", L"auto, not null", L"auto, nullable", L"autoincrement", L"serial"};
// Column flags and argument directions go through the same switch, so a code has one meaning for
// both. CellText passes col_isnull for columns and arg_inout for arguments.
int AttrTextIndex(char code, TDbType db) {
    switch (code) {
        case 'N':
            return 1;
        case 'Y':
            return 2;
        case 'C':
        case 'R':
            return 3;
        case 'I':
        case 'P':
            return 4;
        case 'O':
            return 5;
        case 'B':
        case 'U':
            return 6;
        case 'A':
            // The self-numbering flag is worded per database: "autoincrement" (10) for MySQL and
            // SQLite, "serial" (11) for the Postgres family and "identity" (7) for the rest.
            return db == dbMySql || db == dbSqlite                            ? 10
                   : db == dbPostgre || db == dbRedshift || db == dbGreenplum ? 11
                                                                              : 7;
        case 'D':
            return 8;
        case 'L':
            return 9;
        default:
            return 0;
    }
}
} // namespace

std::wstring GetAttrText(char code, TDbType db) { return AttrTexts[AttrTextIndex(code, db)]; }

namespace {

// Lists of named objects, as opposed to columns, arguments or joins. GetMaxHeight and the match
// colouring in TAPRow::_Paint both depend on it.
bool IsObjectListKind(TQueryType q) { return q == qtDatabases || q == qtSchemas || q == qtObjects || q == qtPackage; }
// The dot is deliberately absent from the set: scanning back from the caret over "sales.orders"
// gives the whole qualified name as one word. The first test also takes in tabs, line ends and
// other control characters.
bool IsSepar(wchar_t c) { return c <= L' ' || c == L',' || c == L'(' || c == L')' || c == L';' || c == L'='; }

} // namespace

TAssistPan::TAssistPan(std::uintptr_t c, TPanSite* s, std::intptr_t d) : TPan(c, s, d) {
    minSize = {50, kMinHeight};
    isFrame = 0;
    hintsOn = true;
    chBoxes.text = &text;
    // The model measures its columns with the panel's canvas, so widths follow the font SetCtxCode
    // has put there. The lambda holds this, and chBoxes.text points at a member, so the panel must
    // stay at one address for its whole life.
    model.measure = [this](const std::wstring& s) { return Canvas().TextExtent(s).x; };
    root->Move(0, 0);
    AddScrollBars(0, 0, 0, true);
}

// The index is that of a node on screen, not of a list row; node i shows list row Data + i. The
// cast holds because OnResize fills root with TAPRow nodes.
TAPRow* TAssistPan::RowNode(int i) const { return static_cast<TAPRow*>(root->Kid(i)); }

// Counts whole rows. At a row height of 16 and a panel height of 214, (214 - 2) / 16 gives 13. The
// inner max prevents a division by zero, the outer one keeps the callers' arithmetic above zero in
// a very low panel.
int TAssistPan::VisibleRows() const { return std::max(1, (PanelHeight() - 2) / std::max(1, RowHeight())); }

// Takes the widest block of rows, leaving separators out, adds 18 pixels and holds the result
// between 150 and 640. An empty list gets the 150.
int TAssistPan::ContentWidth() const {
    int w = 0;
    for (auto& m : model.dataMap)
        if (m->rect && m->exp != mapLine) w = std::max(w, m->rect->distH + m->rect->ColLeft(int(m->rect->cols.size())));
    w = std::clamp(w + 14 + 4, kMinWidth, 640);
    if (PanKind() == 3) {
        // Statements are drawn at least 200 pixels wide, more when the user widened the list.
        w = std::max(w, kHistoryWidth);
        // Slots 0 to 3 of panHeight hold heights by PanKind; slot 6 holds the width the user gave
        // the history list.
        if (panHeight && panHeight[6] > w) w = panHeight[6];
    }
    return w;
}

void TAssistPan::SetCtxCode(TContextType ctx) {
    const std::uintptr_t c = ctx == ctxHistory ? apcHistory : apcList;
    // Nothing is done when the kind of list has not changed, so font and character size are set
    // anew just when switching between history and the other lists.
    if (c == code) return;
    code = c;
    fontName = c == apcHistory ? L"Courier New" : L"Arial";
    // The font goes to the canvases before the next line measures "1"; the other way round,
    // charSize would belong to the previous font.
    for (int i = -1; i < 2; ++i) site->Canvas(i).fontName = fontName;
    charSize = site->Canvas(0).TextExtent(L"1");
    hiliColor = c == apcHistory ? 0xE2FFE2 : 0xFFE2E2;
    chBoxes.hiliColor = int(hiliColor);
}

// The result indexes panHeight, so these numbers are slots and not mere labels. The context is
// tested before the query type: a history list counts as 3 whatever qType says.
int TAssistPan::PanKind() const {
    const TContextType c = model.aData.ctxType;
    if (c == ctxHistory) return 3;
    if (c == ctxKwList) return 2;
    return model.aData.qType == qtColumns || model.aData.qType == qtArgs ? 1 : 0;
}

// A height the user dragged wins over everything else. WantedHeight uses the result as an upper
// limit, so a short list still gets a lower panel.
int TAssistPan::GetMaxHeight() const {
    const int saved = panHeight ? panHeight[PanKind()] : 0;
    if (saved > 0) return saved;
    const TAssistPref* p = model.aPref;
    // With docked history an object list gets extra room of historyCtx + 1 rows, six at most. For
    // historyCtx 3 and rows of 16 pixels that is 214 + 4 * 16 = 278; for historyCtx 10 it is 214 +
    // 6 * 16 = 310.
    if (p && p->historyDock && p->historyCtx > 0 && PanKind() == 0 && IsObjectListKind(model.aData.qType))
        return kMaxHeight + std::min(p->historyCtx + 1, 6) * RowHeight();
    return kMaxHeight;
}

int TAssistPan::WantedHeight() const {
    // As many rows as the list has: a list filtered down to one row is one row high.
    const int h = model.dataLen * RowHeight() + 8;
    // With rows of 16 pixels, one row gives 24 and twenty rows give 328, which is cut to 214. The
    // upper bound is raised to least when needed, because std::clamp requires its low bound not to
    // exceed the high one.
    const int least = std::min(kMinHeight, RowHeight() + 8);
    return std::clamp(h, least, std::max(least, GetMaxHeight()));
}

void TAssistPan::Clear() {
    // A waiting pick callback and the snippet modes end with the content they were set for, so a
    // caller who wants them has to set them after Clear.
    pickNotify = nullptr;
    model.isSnipPick = model.isSnipCheck = false;
    // The rows go before the model they show: a hovered or selected row still reads its
    // object when it is told it is no longer hovered or selected.
    TPan::Clear();
    model.Clear();
    chBoxes.Clear();
    Data = 0;
}

void TAssistPan::Show(bool val) {
    // Read before the base class changes it, so that the statement is recorded on the step from
    // visible to hidden. A second Show(false) records nothing, though onShow is called each time.
    const bool was = PnlVisible();
    TPan::Show(val);
    if (onShow) onShow(val);
    if (!val) chBoxes.HiLiClear(false, false);
    if (!val && was && (addToHist || (chBoxes.ItemCount() > 0 && !chBoxes.snipCheck))) {
        // The statement the list helped to write goes to the usage history (boxes ticked for a
        // snippet wrote nothing).
        if (edit && model.aPref) AddStatementToHistory(*edit, model.aData, *model.aPref);
        addToHist = false;
    }
    if (val) {
        // The row nodes are made for the current height first and bound to list rows after that.
        OnResize();
        Rebind();
    }
}

// Builds the rows from model.aData and opens the popup at x, y. False means that nothing came up:
// no rows, none left after the filter, or a single row whose choice wrote nothing. The context is
// copied to text and chBoxes before the rows are built, so these helpers agree with the list from
// the start.
bool TAssistPan::ShowList(int x, int y) {
    SetCtxCode(model.aData.ctxType);
    // The starting point is kept whole, so that BrowseLevel can restore it when the user comes
    // back up to this level.
    browseTop_ = model.aData;
    minSize.y = std::min(kMinHeight, RowHeight() + 8);
    text.ctx = model.aData.ctxType;
    text.dbType = model.aData.dbType;
    chBoxes.ec = ec;
    chBoxes.ctx = model.aData.ctxType;
    chBoxes.ctx0 = model.aData.ctxType0;
    chBoxes.snipCheck = model.isSnipCheck;
    // The pointer is borrowed from the edit unit and set anew at each opening; it is null when
    // there is no unit.
    model.declVars = edit ? &edit->declVars : nullptr;
    if (!model.MapInit()) return false;
    // What is typed already narrows the list here, before the rows are counted, so the two checks
    // that follow see the filtered count.
    if (model.aData.filter && *model.aData.filter) model.SetFilter(model.aData.filter);
    if (model.dataLen == 0) return false;
    const TContextType c = model.aData.ctxType;
    // When one row is left it is chosen at once, without showing the popup. The contexts named
    // here are exempt and show even a single row. The return value is then that of GetSelection.
    if (model.dataLen == 1 && c != ctxDog && c != ctxSharp && c != ctxSet && c != ctxHistory && c != ctxKwList) {
        model.dataSel = 0;
        return GetSelection(false, false);
    }
    Move(x, y);
    Resize(ContentWidth(), WantedHeight());
    Show(true);
    return true;
}

void TAssistPan::OnResize() {
    // A size the user dragged with the grip is kept for the list kind (the width for history).
    if (panHeight && mdown.flag && mdown.node && mdown.node->code == pnSizeGrip && PnlVisible()) {
        // The slots are 16 bits wide, so a larger size is cut to 32767 instead of wrapping to a
        // negative number, which GetMaxHeight would take for "none kept".
        panHeight[PanKind()] = std::int16_t(std::min(PanelHeight(), 32767));
        if (PanKind() == 3) panHeight[6] = std::int16_t(std::min(PanelWidth(), 32767));
    }
    // One row node per visible line, plus one.
    const int want = VisibleRows() + 1;
    while (root->KidCount() < want) root->AddKid<TAPRow>(0, PNDataInt(root->KidCount()));
    while (root->KidCount() > want) root->kids.Delete(root->KidCount() - 1, true);
    TPan::OnResize();
    // Nodes just added show nothing until they are bound, and after a change of height Data may
    // lie too far down; Rebind settles both.
    Rebind();
}

void TAssistPan::AdjustRect() {
    for (int i = 0; i < root->KidCount(); ++i) {
        TPanNode* n = root->Kid(i);
        // Rows end 10 pixels short of the panel's width when the vertical scroll bar shows, and 2
        // pixels short otherwise.
        n->Resize(PanelWidth() - (scroll->IsKidVisible(pnScrollV) ? 10 : 2), RowHeight());
    }
    TPan::AdjustRect();
}

// Brings the screen in line with the model. Row nodes hold plain pointers to the model's maps and
// objects, so a change to the model's rows has to be followed by this call before the nodes are
// used again.
void TAssistPan::Rebind() {
    const int nodes = root->KidCount();
    const int maxTop = std::max(0, model.dataLen - nodes / 2 - 1);
    // Holds the top row in range, so callers may set Data freely beforehand. With 30 rows, 10
    // visible and 11 nodes, maxTop is 30 - 5 - 1 = 24 and the other limit is 20, so Data ends
    // between 0 and 20. A list that fits has 0 as its one valid value.
    Data = std::clamp<std::intptr_t>(Data, 0, std::max(0, std::min(maxTop, model.dataLen - VisibleRows())));
    // The join suggestions that come into view open by themselves, as many as the option allows.
    model.AutoExpandJoins(int(Data), nodes);
    for (int i = 0; i < nodes; ++i) RowNode(i)->Bind(int(Data) + i);
    AdjustRect();
    Repaint();
}

void TAssistPan::SetData(std::intptr_t val) {
    // No range check is needed here since Rebind clamps: a wheel step up from row 1 passes -2 and
    // ends at 0.
    Data = val;
    Rebind();
    scroll->AdjustRect();
}

int TAssistPan::GetScrollMax(TPanScrollType t) {
    if (t != stScrollV) return TPan::GetScrollMax(t);
    // The number of possible steps of the top row: 30 rows with 10 visible give 20. It never falls
    // below 1 because GetScroll divides by it.
    return std::max(1, model.dataLen - VisibleRows());
}

float TAssistPan::GetScroll(TPanScrollType t) {
    if (t != stScrollV) return TPan::GetScroll(t);
    // A negative value instead of a fraction says that all rows fit. Otherwise the result is the
    // top row's share of the way down: row 5 of 20 steps gives 0.25.
    if (model.dataLen <= VisibleRows()) return -1;
    return float(Data) / float(GetScrollMax(stScrollV));
}

void TAssistPan::SetScroll(TPanScrollType t, float v) {
    switch (t) {
        case stUp:
        case stDown:
        case stPgUp:
        case stPgDown:
            // The step carries its own sign, so up and down are both handled by adding it.
            SetData(Data + std::intptr_t(v));
            break;
        case stWheel:
            SetData(Data + std::intptr_t(v));
            break;
        case stScrollV:
            // The reverse of GetScroll, with 0.5 added to round to the nearest row: 0.25 * 20 +
            // 0.5 is 5.5, cut to row 5.
            SetData(std::intptr_t(v * float(GetScrollMax(stScrollV)) + 0.5f));
            break;
        default:
            TPan::SetScroll(t, v);
            return;
    }
}

// Takes a position outside the list too, which lets the key handling add or subtract a page
// without checks. It then moves off separators, scrolls the row into view and redraws. An empty
// list gets -1, which means no selection.
void TAssistPan::SetSelection(int pos, bool moveUp) {
    if (model.dataLen == 0) {
        model.dataSel = -1;
        return;
    }
    pos = std::clamp(pos, 0, model.dataLen - 1);
    // Separators are skipped: upwards when moving up or at the last row.
    for (int guard = 0; guard < model.dataLen; ++guard) {
        // The guard limits the walk to as many steps as there are rows, so a list made up of
        // separators cannot keep it going for ever.
        TAPMap* m = model.RowMap(pos);
        if (!m || m->exp != mapLine) break;
        if (moveUp || pos == model.dataLen - 1)
            pos = pos > 0 ? pos - 1 : pos + 1;
        else
            pos = pos + 1 < model.dataLen ? pos + 1 : pos - 1;
    }
    model.dataSel = pos;
    // One row less than fits is counted, which leaves a row in view below the selection. With 10
    // visible rows and Data 0, going to row 9 makes Data 9 - 9 + 1 = 1. At the end of the list the
    // clamp in Rebind takes that spare row back.
    const int usable = std::max(1, VisibleRows() - 1);
    if (pos < Data)
        Data = pos;
    else if (pos >= Data + usable)
        Data = pos - usable + 1;
    Rebind();
    scroll->AdjustRect();
}

// Builds the list again from model.aData, so the caller changes that first. Clear also empties the
// check boxes and puts the top row back to 0. When no rows result, the popup closes.
void TAssistPan::Rebuild() {
    Clear();
    if (!model.MapInit() || model.dataLen == 0) {
        Hide();
        return;
    }
    Resize(ContentWidth(), WantedHeight());
    OnResize();
    AdjustRect();
    Repaint();
}

// Moves a browsing list one level down into the selected row or one level up. True means the key
// is dealt with, even when the list did not change; false lets KeyDown treat Left or Right as it
// does in an ordinary list.
bool TAssistPan::BrowseLevel(bool down) {
    TAssistData& ad = model.aData;
    // A full copy, because the object slots and the query type are changed before it is known
    // whether the new level has content.
    const TAssistData before = ad;
    if (down) {
        TAPMap* m = model.RowMap(model.dataSel);
        PCacheObject o = model.RowObject(model.dataSel);
        if (!m || !o) return false;
        // Columns and arguments are the lowest level, so going down toggles the row instead.
        if (m->qType == qtColumns || m->qType == qtArgs) {
            RowButton(model.dataSel); // its check box
            return true;
        }
        TQueryType next;
        switch (m->qType) {
            case qtDatabases:
                next = qtSchemas;
                break;
            case qtSchemas:
                next = qtObjects;
                break;
            case qtObjects: {
                const TObjType t = o->OType();
                // Tables and both kinds of view lead to their columns; other objects lead to their
                // arguments.
                next = t == otTable || t == otView || t == otMView ? qtColumns : qtArgs;
                break;
            }
            default:
                return false;
        }
        const int lvl = QueryTypeInfo[next].level;
        // The chosen object becomes the parent at this level, and the deeper slots are emptied so
        // that no object from another branch remains below it.
        ad.pobj[lvl] = o;
        for (int i = lvl + 1; i < 5; ++i) ad.pobj[i] = nullptr;
        ad.qType = next;
    } else {
        // The range test relies on the order of the TQueryType values. It also stops the climb at
        // the databases, which have nothing above them.
        if (ad.qType < qtSchemas || ad.qType > qtArgs) return false;
        const int lvl = QueryTypeInfo[ad.qType].level;
        for (int i = lvl; i < 5; ++i) ad.pobj[i] = nullptr;
        ad.qType = ad.qType == qtSchemas ? qtDatabases : ad.qType == qtObjects ? qtSchemas : qtObjects;
        // The saved data replaces the whole of ad, objects included, so the steps after it have to
        // come later to take effect on it.
        if (ad.qType == browseTop_.qType) ad = browseTop_; // back where the list opened
    }
    ad.filter = nullptr;
    if (down) {
        ad.key = L'.';
        ad.isDot = true;
    }
    // A result of 0 or 1 counts as an empty level. True is still returned, so that the key does
    // not go on to work the row's button.
    if (model.loadLevel && model.loadLevel(ad) <= 1) {
        ad = before; // nothing at that level: the list stays as it is
        return true;
    }
    Rebuild();
    if (model.dataLen > 0) SetSelection(0, false);
    return true;
}

void TAssistPan::KeyDown(std::uint16_t key) {
    if (model.dataLen == 0) {
        Hide();
        return;
    }
    // A browsing list walks the catalogue levels with Left and Right.
    if (model.isModal && (key == vkRight || key == vkLeft) && BrowseLevel(key == vkRight)) return;
    // A page is two rows less than fits, so some rows stay in view as a landmark: with 10 visible
    // rows it moves by 8.
    const int page = std::max(1, VisibleRows() - 2);
    const int sel = model.dataSel;
    int to = sel;
    switch (key) {
        case vkPrior:
            // Without a selection the movement keys start at the top row in view and not at row 0,
            // so a list scrolled by the wheel does not jump.
            to = sel < 0 ? int(Data) : sel - page;
            break;
        case vkNext:
            to = sel < 0 ? int(Data) : sel + page;
            break;
        case vkHome:
            to = 0;
            break;
        case vkEnd:
            to = model.dataLen - 1;
            break;
        case vkUp:
            to = sel < 0 ? int(Data) : sel - 1;
            break;
        case vkDown:
            to = sel < 0 ? int(Data) : sel + 1;
            break;
        case vkLeft:
        case vkRight:
            if (sel < 0) {
                to = int(Data);
                break;
            }
            // On a selected row Left and Right work its button. Right also asks for the next
            // level, which may write the name into the editor.
            RowButton(sel, key == vkRight);
            return;
        default:
            TPan::KeyDown(key);
            return;
    }
    // The flag tells which way separators are skipped, so moving up across one does not bounce
    // back to the row just left.
    SetSelection(to, key == vkUp || key == vkPrior || key == vkHome);
}

// Moves or deletes the selected history statement and builds the list again. False means the
// selected row is not a history statement and the key is still open; true means it is used up,
// also when there was nowhere to move. Whatever is neither Delete nor Up counts as Down.
bool TAssistPan::HistoryKey(std::uint16_t vk) {
    TAPMap* m = model.RowMap(model.dataSel);
    PCacheObject o = model.RowObject(model.dataSel);
    if (!history || !m || !o || (m->exp != mapHistList && m->exp != mapHistInList)) return false;
    // The number is copied out here because the cached objects do not outlast the rebuilding
    // further down.
    const int id = o->raw->objId;
    const int sel = model.dataSel;
    if (vk == vkDelete) {
        history->MoveItem(id, -1, false);
    } else {
        // The neighbour in the list's order: its entry takes this one's place.
        const int other = vk == vkUp ? sel - 1 : sel + 1;
        // The neighbour must belong to the same block of rows, so a statement in a docked block
        // cannot change places with an object beside it.
        PCacheObject n = model.RowMap(other) == m ? model.RowObject(other) : nullptr;
        if (!n) return true;
        history->MoveItem(id, n->raw->objId, true);
    }
    // The rows again from the history as it is now, the moved statement still selected.
    const std::wstring typed = model.keys;
    model.Clear();
    if (!model.MapInit() || model.dataLen == 0) {
        Hide();
        return true;
    }
    if (!typed.empty()) model.SetFilter(typed.c_str());
    // After a deletion the selection stays at its place or moves to the new last row: deleting row
    // 4 of rows 0 to 4 leaves four rows, and min(4, 3) selects row 3.
    const int to = vk == vkDelete ? std::min(sel, model.dataLen - 1) : vk == vkUp ? sel - 1 : sel + 1;
    SetSelection(to, vk == vkUp);
    return true;
}

// The paths that return false are those that close the list before any movement: it was not
// visible, or a plain Home, End or Delete came. The other paths return true.
bool TAssistPan::OnKeyDown(std::uint16_t vk, bool altDown, bool anyModifier) {
    if (!PnlVisible()) {
        Hide();
        return false;
    }
    // Alt with these keys first tries to rearrange the history. If the row is no history
    // statement, the switch handles the key as if Alt were up.
    if (altDown && (vk == vkUp || vk == vkDown || vk == vkDelete) && HistoryKey(vk)) return true;
    switch (vk) {
        case vkPrior:
        case vkNext:
        case vkUp:
        case vkDown:
        case vkLeft:
        case vkRight:
            KeyDown(vk);
            return true;
        case vkHome:
        case vkEnd:
            // Home and End move in the list with Alt held; without it they close the list.
            if (altDown) {
                KeyDown(vk);
                return true;
            }
            Hide();
            return false;
        case vkDelete:
            Hide();
            return false;
        case vkF5:
            // A modifier suppresses the reload, but F5 still returns true.
            if (!anyModifier && onReload) onReload(1);
            return true;
        default:
            return true;
    }
}

bool TAssistPan::OnKeyUp(std::uint16_t vk) {
    if (vk == vkEscape || vk == vkDelete) Hide();
    return false;
}

bool TAssistPan::OnWheel(int delta) {
    if (!PnlVisible()) return false;
    // Three rows a notch, down for a negative delta. SetData brings a value beyond the ends back
    // into range.
    SetData(Data + (delta < 0 ? 3 : -3));
    return true;
}

// Handles a typed character and returns whether the list used it up. selKey sets the choosing
// keys: with 0 Enter chooses, with 1 Tab does, with other values both do.
bool TAssistPan::OnChar(wchar_t ch, bool ctrlDown, bool altDown) {
    const bool history = code == apcHistory;
    bool consumed = false;
    if (ch == L'\t') {
        if (selKey != 0)
            consumed = GetSelection(false, false);
        else if (model.IsFiltered())
            Hide();
    } else if (ch == L'\n') {
        Hide();
    } else if (ch == L'\r') {
        if (ctrlDown || altDown)
            Hide();
        else if (selKey == 1) {
            // When Enter is not the choosing key it closes a list that has a selection or is
            // empty; an open list without a selection stays.
            if (model.dataSel >= 0 || model.dataLen == 0) Hide();
        } else {
            consumed = GetSelection(false, false);
        }
    } else if (ch == 27) {
        Hide();
        return true;
    } else {
        CheckKey(ch);
        // A modal list keeps what is typed to itself, though the character still goes through the
        // filter.
        consumed = model.isModal;
    }
    // In the history list these three characters end the list unless they were used up above.
    if (history && !consumed && (ch == L'\t' || ch == L'\r' || ch == L' ')) Hide();
    return consumed;
}

// Keeps model.keys equal to the word being typed and filters by it. The length of keys later says
// how many characters before the caret belong to the choice, so the two must stay in step.
void TAssistPan::CheckKey(wchar_t ch) {
    if (ch < L' ' && ch != 8) return;
    const TContextType c = model.aData.ctxType;
    // A space cannot begin a filter. After a typed character it is added like any other, so that
    // statements with spaces can be matched.
    if (ch == L' ' && model.keys.empty()) {
        if (c == ctxExec && model.dataLen == 1) Hide();
        return;
    }
    if (ch == 8) {
        // Backspace with nothing typed goes back past the place the list was opened at, so the
        // list closes.
        if (model.keys.empty()) {
            Hide();
            return;
        }
        model.keys.pop_back();
    } else if (ch == L')') {
        Hide();
        return;
    } else {
        model.keys += ch;
    }
    // The filtered list starts at its top row; the old scroll position belonged to other rows.
    Data = 0;
    const std::wstring typed = model.keys; // a new text: the columns are measured again
    if (model.SetFilter(typed.c_str()) && model.dataLen > 0) {
        // The popup can be hidden at this point, and a filter that finds rows brings it into view
        // before it is sized to them.
        if (!PnlVisible()) Show(true);
        Resize(ContentWidth(), WantedHeight());
        OnResize();
    } else {
        Hide();
    }
}

// Gathers what ticking a box needs from the editor: how many typed characters to replace, the
// schema, the table for the FROM clause and where that clause ends. Without an editor or a row map
// just the typed count and the schema are filled in. It may also change m, as described at the
// qualifier.
TCheckRequest TAssistPan::CheckRequestFor(TAPMap* m) {
    TCheckRequest r;
    r.typed = int(model.keys.size());
    r.schema = model.aData.GetCtxSchema();
    if (!ec || !m) return r;
    const std::wstring all = ec->GetText();
    TEditPos p;
    ec->GetCurSel(&p);
    // The place where the typed word begins. For "select c.na" with the caret at 11 and 2 typed
    // characters it is 9, and the character before it is the dot.
    const int at = std::clamp(std::max(p.sPos, p.ePos) - r.typed, 0, int(all.size()));
    // The statement's FROM entries as the editor shows them now, each on its last word.
    TTokenArr froms = fromTokens;
    if (edit) {
        TTokenArr now;
        // The entries read now replace the stored ones when there are some; otherwise fromTokens
        // is used, so the request still has positions to work with.
        if (edit->GetFromTokens(now, nullptr, nullptr, true) > 0) froms = std::move(now);
    }
    // The first box of a group listed after a typed qualifier ("c." or "sales.orders.") replaces
    // it: an alias or table of the statement's FROM clause stays the items' qualifier; any other
    // name is the table the FROM clause gets.
    if (chBoxes.ItemCount() == 0 && m->level == 0 && !m->ctxData && at > 0 && all[size_t(at - 1)] == L'.') {
        // Goes back from the dot to the nearest separator. In "select c.na" it stops at 7, and the
        // next line cuts out "c".
        int s0 = at - 1;
        while (s0 > 0 && !IsSepar(all[size_t(s0 - 1)])) --s0;
        const std::wstring qual = all.substr(size_t(s0), size_t(at - 1 - s0));
        if (!qual.empty()) {
            // The qualifier and its dot are replaced together with the typed part: for "c.na" that
            // is 2 + 1 + 1 = 4 characters.
            r.typed += int(qual.size()) + 1;
            bool inFrom = false;
            if (model.ctxItems)
                for (const auto& it : *model.ctxItems)
                    inFrom = inFrom || EqualIdentText(it.alias, qual) || EqualIdentText(it.token, qual);
            for (const auto& tk : froms) inFrom = inFrom || (tk.pos.sPos >= 0 && EqualIdentText(tk.Text(), qual));
            if (inFrom) {
                // The row map itself is changed, so the boxes ticked later in this group use the
                // same qualifier. Clearing isFrom also prevents the table's name from being taken
                // as tableText below, as the clause already has it.
                m->ctxPrefix = qual;
                m->isFrom = false;
                m->isAlias1 = false;
            } else {
                r.tableText = qual;
            }
        }
    }
    // With no name taken from the typed text, a group that wants a FROM entry gets the quoted name
    // of the object its rows belong to.
    if (r.tableText.empty() && m->isFrom && model.aData.pobj[3])
        r.tableText = text.PanQuoteName(model.aData.pobj[3]->name(), 1);
    // Entries with a negative start have no place in the text and are passed over. The largest end
    // position wins, so the order of the entries does not matter.
    for (const auto& tk : froms)
        if (tk.pos.sPos >= 0) r.fromEnd = std::max(r.fromEnd, tk.pos.ePos);
    return r;
}

// Carries out a click on a row's button, or Left and Right on the selected row. Writing a name to
// go to its next level is tried first, then a check box, then opening or closing rows in place.
void TAssistPan::RowButton(int pos, bool isLevelExp) {
    TAPMap* m = model.RowMap(pos);
    PCacheObject o = model.RowObject(pos);
    if (!m) return;
    if (isLevelExp && o && !m->isChBoxes && m->exp == mapPlain) {
        // A subId of 2 or more is the index of the object's children in the cache; smaller values
        // mean it has none.
        const bool hasKids = o->OType() != otKw && o->OType() != otLast && o->subId >= 2;
        const TQueryType kids = o->QType();
        // A row without children is simply chosen. One that leads to schemas or objects is written
        // out with its opening key, except in ctxDeclare. Columns and arguments fall through and
        // open inside the list.
        if (!hasKids || ((kids == qtSchemas || kids == qtObjects) && model.aData.ctxType != ctxDeclare)) {
            model.dataSel = pos;
            GetSelection(false, hasKids);
            return;
        }
    }
    if (m->isChBoxes && o) {
        // The request is built first, while the editor's text and the typed keys still describe
        // the moment of the tick.
        TCheckRequest req = checkRequest ? checkRequest(m) : CheckRequestFor(m);
        chBoxes.HiLiClear(false, false);
        if (chBoxes.FindBox(o) >= 0) {
            chBoxes.DelBox(o);
        } else {
            chBoxes.AddBox(o, m, req);
            chBoxes.HiLiToken(o, true);
        }
        // The request has counted the typed characters already. Left in place, they would be
        // counted again for the next box.
        model.keys.clear();
        Rebind();
        return;
    }
    if (m->qType == qtNone && m->exp == mapHeaderOpen) {
        // An open header closes the whole list's expansions. The branches after it fold an
        // expanded row, or split the block at a plain row that has children.
        model.CollapseAll();
    } else if (m->exp == mapExpanded) {
        model.MapJoin(pos, false);
    } else if (o && o->subId >= 2 && m->exp == mapPlain) {
        model.MapSplit(o, 0, pos, o->QType());
    }
    Rebind();
}

// Puts s at the caret in place of the typed word. False means that nothing was written, for want
// of an editor or a text. If a space is added behind the text, appended is set to 1 so that the
// caller can still count back from the caret.
bool TAssistPan::WriteText(const std::wstring& s, bool keepTyped, int* appended) {
    if (appended) *appended = 0;
    if (!ec || s.empty()) return false;
    TEditPos p;
    ec->GetCurSel(&p);
    // The larger end is used since a selection made backwards has its ends the other way round.
    int at = std::max(p.sPos, p.ePos);
    const std::wstring all = ec->GetText();
    std::wstring t = s;
    int typed = int(model.keys.size());
    if (keepTyped) {
        // The text continues what is typed; only the Tab that opened the list, which the host
        // editor received after the typed word, goes.
        typed = at > 0 && at <= int(all.size()) && all[size_t(at - 1)] == L'\t' ? 1 : 0;
        // With no Tab to remove, the continuation goes in as it is, with no spaces added on either
        // side.
        if (typed == 0) {
            ec->PutText(t.c_str());
            return true;
        }
    }
    // A space keeps the choice apart from a word that follows directly. It is not added before a
    // separator, nor at the end of the text.
    if (at < int(all.size()) && !IsSepar(all[size_t(at)])) {
        t += L" ";
        if (appended) *appended = 1;
    }
    if (typed == 0) {
        // A word right before the caret is parted from the choice; a qualifier's dot is not.
        if (at > 0 && !IsSepar(all[size_t(at - 1)]) && all[size_t(at - 1)] != L'.') t = L" " + t;
    } else {
        // Removes the typed characters in front of the caret: with the caret at 11 and 2 typed,
        // positions 9 to 11. TEditPos wants line numbers beside the offsets, so both are looked up
        // before the deletion.
        const int from = std::max(0, at - typed);
        const int ln = ec->GetLineNum(from), le = ec->GetLineNum(at);
        TEditPos del{from, ln, at, le};
        ec->DelCurSel(&del);
    }
    ec->PutText(t.c_str());
    return true;
}

namespace {
// The script's own tables and variables are written as declared, never quoted or qualified.
bool IsScriptName(PCacheObject o) {
    // The type code "_T" or the kind otVar marks such a name. A null object or one without raw
    // data gives false, so callers need not test first.
    return o && o->raw && ((o->raw->typ[0] == '_' && o->raw->typ[1] == 'T') || o->OType() == otVar);
}
} // namespace

// Returns the part to put before a chosen name, with its final dot, or an empty text when none is
// due. Only the outermost name is passed here; members below it are joined on in GetSelection.
std::wstring TAssistPan::QualifySelStr(PCacheObject obj, TQueryType mapType) const {
    if (!obj || !model.aPref || model.aData.dbType == dbAccess) return {};
    const int level = mapType == qtDatabases ? 1 : mapType == qtSchemas ? 2 : 3;
    if (level < 3) return {}; // databases and schemas stand for themselves
    TAssistData ad = model.aData;
    // Works on a copy with the chosen object in slot 3, so asking for the prefix leaves the list's
    // own context as it was.
    ad.pobj[3] = obj;
    // Another database or schema than the one in effect is always named; the option says the rest.
    int mode = int(model.aPref->addSchema);
    if (!ad.GetCtxDB().empty() || !ad.GetCtxSchema().empty()) mode = GetQualifyLevel(ad, mode);
    if (mode == 0 || GetNamePrefix(ad, model.aPref->addDelim, obj, level, mode).empty()) return {};
    // The manager's prefix decides which levels go in front; the names are written by the list's
    // own quoting rules, as the chosen name is.
    const TObjType t = obj->OType();
    const bool routine = t == otProc || t == otFunc || t == otTblFunc;
    std::wstring r;
    // Modes 1 and 2 put the schema in front; mode 3 does so for functions alone.
    if (ad.pobj[2] && (mode == 1 || mode == 2 || (mode == 3 && (t == otFunc || t == otTblFunc))))
        r = text.PanQuoteName(ad.pobj[2]->name(), 1) + L".";
    const TDbType db = ad.dbType;
    // Mode 2 adds the database before the schema, as in "shop.dbo." for a table. Procedures and
    // functions do not get it, nor do the Postgres family or a database slot named "noDb".
    if (mode == 2 && !routine && ad.pobj[1] && ad.pobj[1]->name() != L"noDb" && db != dbPostgre && db != dbRedshift &&
        db != dbGreenplum)
        r = text.PanQuoteName(ad.pobj[1]->name(), 1) + L"." + r;
    return r;
}

// Used where the choice is not written by WriteText, which removes the typed word itself. The
// length is taken before keys is cleared, and keys is cleared even without an editor.
void TAssistPan::DeleteTyped() {
    const int typed = int(model.keys.size());
    model.keys.clear();
    if (typed > 0 && ec) {
        TEditPos p;
        ec->GetCurSel(&p);
        const int at = std::max(p.sPos, p.ePos), from = std::max(0, at - typed);
        TEditPos del{from, ec->GetLineNum(from), at, ec->GetLineNum(at)};
        ec->DelCurSel(&del);
    }
}

// Turns the selected row into text or an action. Check boxes and snippets are finished early; the
// others build s, which goes to a waiting pick callback, or into the editor with a key for the
// next level, or in as the final choice. isLvlExp asks for the next level. True means that
// something was done; false means no usable row or nothing written.
bool TAssistPan::GetSelection(bool isMouse, bool isLvlExp) {
    (void)isMouse;
    if (model.dataLen == 0) {
        Hide();
        return false;
    }
    if (model.dataSel < 0) {
        // With no row selected, a filtered list closes, while an unfiltered one stays for the user
        // to go on.
        if (model.IsFiltered()) Hide();
        return false;
    }
    TAPMap* m = model.RowMap(model.dataSel);
    PCacheObject o = model.RowObject(model.dataSel);
    if (!m) return false;
    if (m->isChBoxes && o) {
        RowButton(model.dataSel);
        // Ticking through this path ends the choice, but a list of boxes for a snippet stays open
        // for more.
        if (!model.isSnipCheck) Hide();
        return true;
    }
    std::wstring s;
    const TContextType c = model.aData.ctxType;
    const bool isHistory = m->exp == mapHistInList || m->exp == mapHistList;
    // Where the caret ends, counted back from the end of the text (-1: after it), and whether the
    // list opens again there and with which key.
    int caretTail = -1;
    bool reopen = false;
    wchar_t reopenKey = 0;
    if (isHistory) {
        if (history && o) {
            // Decoding starts behind what the editor already holds. subId counts from 1: with
            // subId 1 and 4 typed characters in a mapHistList block it starts at 4. A
            // mapHistInList block outside ctxFrom skips 7 more.
            const int skip = int(model.keys.size()) + (m->exp == mapHistInList && c != ctxFrom ? 7 : 0);
            s = history->DecodeStr(o->raw->objId, L"\r\n", 0, std::max(0, int(o->raw->subId) - 1 + skip));
        }
    } else if (!o) {
        // A row with neither an object nor context data leaves s empty, and WriteText then reports
        // that nothing was written.
        if (m->ctxData) s = m->ctxData->token;
    } else if (o->OType() == otSnip) {
        // A snippet row removes the typed word and runs its snippet (its number plus one in the
        // command's high word); the snippet engine writes the text.
        DeleteTyped();
        // The typed word is removed and the list closed before the command is posted. For snippet
        // number 4, 5 goes into the high word, which adds 0x50000 to the command.
        Hide();
        if (postCommand) postCommand(kCmdRunSnippet + (std::uint32_t(o->raw->objId + 1) << 16), 0);
        return true;
    } else if (o->OType() == otJoinCol || o->OType() == otJoinTbl) {
        // A multi-column key: the pairs that follow with the same join id belong to the condition.
        std::vector<PCacheObject> pairs;
        TCacheObjArr* arr = nullptr;
        size_t at = 0;
        if (o->OType() == otJoinTbl && o->subId >= 2 && model.cache) {
            // A joined table with children has its pairs in its own child list, read from the
            // first one. Otherwise the pairs are in the block's array, from the selected row on.
            arr = &model.cache->obj[o->subId];
        } else if (model.cache && m->arrId >= 2) {
            arr = &model.cache->obj[size_t(m->arrId)];
            int r = model.dataSel;
            // MapFind changes r from a row of the list to a row of the block, which is what
            // GetRowCachePos takes.
            model.MapFind(r);
            at = size_t(std::max(0, m->GetRowCachePos(r)));
        }
        if (arr && at < arr->size()) {
            // For the ids A, A, B starting at the first, two pairs are collected. An entry with an
            // empty id stands alone, since empty ids say nothing about belonging together.
            const std::wstring id = (*arr)[at].GetJoinId();
            for (size_t k = at; k < arr->size() && (k == at || (!id.empty() && (*arr)[k].GetJoinId() == id)); ++k)
                pairs.push_back(&(*arr)[k]);
        }
        if (pairs.empty()) pairs.push_back(o);
        std::wstring qual = m->ctxData ? (m->ctxData->alias.empty() ? m->ctxData->token : m->ctxData->alias) : L"";
        if (!qual.empty() && qual.back() == L'.') qual.pop_back(); // a prefix keeps its dot; the join adds one
        s = text.JoinText(pairs, qual, model.aData.GetCtxSchema(), L"", o->OType() == otJoinTbl || c == ctxJoin);
    } else {
        const TObjType t = o->OType();
        s = text.PanQuoteName(o->name(), t == otBuiltFunc ? 2 : 1, IsScriptName(o));
        if (t == otSequence) s = text.SequenceText(s);
        if (t == otKw || t == otBuiltFunc) {
            // "|" marks the caret's place in a keyword's or function's text; a keyword that opens a
            // bracket is closed with the caret inside. The list opens again there.
            const size_t bar = s.find(L'|');
            if (bar != std::wstring::npos) {
                // For "count(|)" bar is 6 and follows a bracket, so the key is "(". Erasing the
                // mark leaves "count()" with 7 characters, and 7 - 6 puts the caret 1 from the
                // end.
                reopenKey = bar > 0 && s[bar - 1] == L'(' ? L'(' : 0;
                s.erase(bar, 1);
                caretTail = int(s.size() - bar);
                reopen = true;
            } else if (t == otKw && !s.empty() && s.back() == L'(') {
                s += L")";
                caretTail = 1;
                reopen = true;
                reopenKey = L' ';
            }
        }
        // Brackets, alias and expansion belong to a name that stands by itself. They are left out
        // when its next level is about to open, or when the row is a member of one above it.
        if (!isLvlExp && m->level == 0) {
            size_t inside = std::wstring::npos;
            if ((c == ctxFrom || c == ctxJoin) && (t == otFunc || t == otTblFunc || t == otBuiltFunc) &&
                caretTail < 0) {
                // caretTail below zero means that the text had no caret mark of its own; with a
                // mark, its brackets are already in place.
                s += L"()";
                // With more than one argument the caret goes between the brackets for them.
                if (o->subId >= 2 && model.cache && model.cache->obj[o->subId].size() > 1) inside = s.size() - 1;
            }
            if (c == ctxFrom || c == ctxJoin) {
                std::wstring alias;
                text.SetAliasStr(s, alias, t == otTable || t == otView, model.aData.GetCtxSchema());
                if (inside != std::wstring::npos) {
                    // The place was noted from the front because an alias may have been added
                    // behind it since. If "f()" has become "f() x", inside is 2 and the caret
                    // belongs 5 - 2 = 3 from the end.
                    caretTail = int(s.size() - inside);
                    reopen = true;
                }
            } else if (model.aPref && model.aPref->autoExp && o->subId >= 2 && model.cache &&
                       (c == ctxInsert || c == ctxUpdate || c == ctxExec || c == ctxCall)) {
                // The children are passed as rows, and the plain name stays when ExpandSelStr does
                // not produce an expansion.
                std::vector<PCacheObject> rows;
                for (auto& k : model.cache->obj[o->subId]) rows.push_back(&k);
                std::wstring e;
                if (text.ExpandSelStr(t, s, rows, L"", e)) s = e;
            }
        }
        // Up through the rows this one was expanded from: "." before a member, "(" before an
        // argument (and ")" after the last one); the top row is qualified as its level asks.
        int row = model.dataSel;
        model.MapFind(row);
        // The last argument closes the bracket that the loop opens with the routine's name, so x
        // as the last argument of f becomes "f(x)".
        if (m->qType == qtArgs && row == m->len - 1) s += L")";
        PCacheObject top = o;
        TQueryType topKind = m->qType;
        for (TAPMap* g = m; g->level > 0;) {
            // An expanded row is the last one of the block above its children, hence len - 1. Each
            // turn puts one parent in front, so id under orders becomes "orders.id". top ends as
            // the outermost object reached.
            TAPMap* up = model.MapFindUp(model.MapIndex(g));
            PCacheObject po = up ? up->GetRowData(up->len - 1) : nullptr;
            if (!po) break;
            s = text.PanQuoteName(po->name(), 1, IsScriptName(po)) + (g->qType == qtArgs ? L"(" : L".") + s;
            top = po;
            topKind = up->qType;
            g = up;
        }
        // After a typed dot the qualifier already stands in the editor, so none is added.
        if (!model.aData.isDot && !IsScriptName(top)) s = QualifySelStr(top, topKind) + s;
    }
    if (pickNotify && o && !isHistory) {
        // The callback is taken out of the member before it is called, so it runs once and may
        // itself set a new one.
        auto notify = std::move(pickNotify);
        pickNotify = nullptr;
        const int level = m->qType == qtDatabases                       ? 1
                          : m->qType == qtSchemas                       ? 2
                          : m->qType == qtColumns || m->qType == qtArgs ? 4
                                                                        : 3;
        // The callback gets the finished text, and nothing is written here, so the typed word has
        // to be removed separately.
        DeleteTyped();
        Hide();
        notify(o, level, s);
        return true;
    }
    if (isLvlExp && o && !m->isChBoxes) {
        // The name goes in as typed text; the key that opens its next level follows it.
        TQueryType kids = o->QType();
        // Arguments open with a bracket and other levels with a dot. The three lines that follow
        // replace this where the statement needs another key, such as a bracket for the columns of
        // an INSERT.
        wchar_t key = kids == qtArgs ? L'(' : L'.';
        if (c == ctxInsert && kids == qtColumns) key = L'(';
        if (c == ctxFrom && kids == qtColumns) key = L',';
        if (c == ctxExec && kids == qtArgs) key = L' ';
        const bool wrote = WriteText(s);
        // Cleared after WriteText and not before, since that call uses the length of keys to
        // delete the typed word.
        model.keys.clear();
        Hide();
        if (wrote && c != ctxUse && postKey) {
            postKey(key);
            // In a FROM clause the comma is followed by a space, posted as a second key.
            if (key == L',') postKey(L' ');
        }
        return wrote;
    }
    int appended = 0;
    const bool wrote = WriteText(s, isHistory, &appended);
    if (wrote && caretTail > 0 && ec) {
        TEditPos p;
        ec->GetCurSel(&p);
        // Counts back over the text behind the caret's place and a space WriteText may have added.
        // "count()" written at 10 ends at 17, and 17 - 1 - 0 = 16 lies between the brackets; with
        // an added space it is 18 - 1 - 1, again 16.
        const int at = std::max(0, std::max(p.sPos, p.ePos) - caretTail - appended);
        TEditPos to{at, ec->GetLineNum(at), at, ec->GetLineNum(at)};
        ec->SetCurSel(&to);
    }
    model.keys.clear();
    if (wrote && m->exp != mapHistInList && m->exp != mapHistList)
        addToHist = true; // history rows are not recorded again
    // addToHist is set before this call because Show(false) is where the flag is used up.
    Hide();
    if (wrote && reopen && postCommand) postCommand(kCmdShowList, reopenKey);
    return wrote;
}

// ---- rows ----

TAPRow::TAPRow(std::uint32_t c, TPNGroup* p, TPNData d) : TPNGroup(c, p, d) {
    canScroll = false;
    isOpaque = true; // a click between the splitters is the row's
}

TColor TAPRow::Background() const {
    auto* ap = static_cast<TAssistPan*>(pan);
    // The selection wins over the mouse. Subtracting 0x121212 darkens all three colour bytes
    // alike, 0xFFE2E2 to 0xEDD0D0; it works without borrowing because each byte of both highlight
    // colours is above 0x12.
    return is_select ? TColor(ap->hiliColor - 0x121212) : is_mOver ? ap->hiliColor : pan->pnlColor;
}

// Puts a splitter behind each text cell. They are added as needed and hidden when not used, not
// deleted, because a node is bound to blocks with different column counts as the list scrolls.
void TAPRow::PlaceSplitters() {
    const std::vector<TCell> cells = TextCells();
    while (KidCount() < int(cells.size())) AddKid<TAPSplitter>(TAPSplitter::kCode, PNDataInt(0));
    const auto& cols = map && map->rect ? map->rect->cols : std::vector<int>{};
    for (int i = 0; i < KidCount(); ++i) {
        auto* sp = static_cast<TAPSplitter*>(Kid(i));
        const bool used = i < int(cells.size());
        sp->SetVisible(used && is_visible);
        if (!used) continue;
        const TCell& c = cells[size_t(i)];
        // The cell's text starts 2 pixels in; its column ends where the splitter begins.
        const size_t col = size_t(c.col);
        // The same minimum of 20 and default of 120 are used in TextCells, so splitters and texts
        // line up. With a cell's text at 34 and a width of 100, the splitter stands at 34 - 2 +
        // 100 = 132, and the next cell's column begins at 135.
        const int w = col < cols.size() ? std::max(cols[col], 20) : 120;
        sp->col = c.col;
        sp->isLast = i + 1 == int(cells.size());
        sp->Move(c.rect.left - 2 + w, top);
        sp->Resize(3, Height);
    }
}

TAPSplitter::TAPSplitter(std::uint32_t c, TPNGroup* p, TPNData d) : TPNSplitter(c, p, d) {
    canScroll = false;
    color = 0xEEEEEE;
}

void TAPSplitter::_Paint(TPaintData& pd) {
    auto* row = static_cast<TAPRow*>(parent);
    // On header rows the outer lines of the three-pixel bar are painted in the row's background.
    // The last splitter has its right line left out.
    if (row && !row->obj && (row->exp == 3 || row->exp == 4)) {
        TPaintCanvas& cv = pan->Canvas();
        cv.penColor = row->Background();
        cv.Line(left, top, left, Bottom());
        if (!isLast) cv.Line(left + 2, top, left + 2, Bottom());
    }
    TPNSplitter::_Paint(pd);
}

void TAPSplitter::MouseMove(TMouseData& md) {
    // Acts just while the button is held and the press began on this very splitter.
    if (!is_enable || !pan->mdown.flag || pan->mdown.node != this) return;
    pan->mdown.isMove = false;
    auto* row = static_cast<TAPRow*>(parent);
    if (!row || !row->map || !row->map->rect || col >= int(row->map->rect->cols.size())) return;
    // The width belongs to the block's rect and not to this row, so dragging in one row moves the
    // column in all rows that share it.
    int& w = row->map->rect->cols[size_t(col)];
    // The column's left edge: where this splitter stands less the column's painted width.
    const int colLeft = left - std::max(w, 20);
    const int want = md.x() - colLeft;
    if (want <= 5) return;
    w = want;
    pan->AdjustRect();
    pan->Repaint();
}

// Attaches the node to a list row, or to none. All fields are reset first, so a node past the end
// of the list paints as plain background and ignores clicks. In exp, 1 and 3 mean plus, 2 and 4
// minus, 5 a ticked box, 6 an empty one and 0 no button.
void TAPRow::Bind(int listRow) {
    auto* ap = static_cast<TAssistPan*>(pan);
    row = -1;
    map = nullptr;
    obj = nullptr;
    exp = 0;
    is_select = false;
    if (listRow < 0 || listRow >= ap->model.dataLen) return;
    row = listRow;
    int r = listRow;
    // r goes in as a row of the list and comes back as a row of the block found, which is what
    // GetRowData needs.
    int id = ap->model.MapFind(r);
    if (id < 0) return;
    map = ap->model.dataMap[size_t(id)].get();
    obj = map->GetRowData(r);
    is_select = listRow == ap->model.dataSel;
    if (!obj) {
        // Header rows have no object and take their button from the block's own state.
        exp = map->exp > 2 && map->exp < 10 ? map->exp : 0;
    } else if (map->isChBoxes) {
        exp = ap->chBoxes.FindBox(obj) >= 0 ? 5 : 6;
    } else if (obj->OType() != otKw && obj->OType() != otLast && obj->subId >= 2) {
        // Just the last row of an expanded block shows the minus, since that is the row whose
        // children follow it.
        exp = map->exp == mapExpanded && r == map->len - 1 ? 2 : 1;
    }
}

// Gives the text of a cell for painting and hints alike, so a hint cannot differ from what is
// shown. Numbers start at 2 because columns 0 and 1 are the button and the image. A row without an
// object has a caption at most.
std::wstring TAPRow::CellText(int col) const {
    auto* ap = static_cast<TAssistPan*>(pan);
    if (!obj) return col == 2 && map && map->ctxData ? map->ctxData->caption : std::wstring();
    const TDbType db = ap->model.aData.dbType;
    switch (map->qType) {
        case qtColumns:
            if (col == 2) return obj->raw->Name();
            if (col == 3) return ap->text.PanQuoteName(Str16(obj->raw->col_type, 60), 0, true);
            if (col == 4) return AttrTexts[AttrTextIndex(obj->raw->col_isnull, db)];
            return {};
        // For arguments the direction comes before the type, while columns have their type first
        // and the nullable text after it.
        case qtArgs:
            if (col == 2) return obj->raw->Name();
            if (col == 3) return AttrTexts[AttrTextIndex(obj->raw->arg_inout, db)];
            if (col == 4) return ap->text.PanQuoteName(Str16(obj->raw->arg_type, 60), 0, true);
            return {};
        case qtJoins:
            if (col == 2) return obj->join_reftbl() + L"." + obj->join_refcol();
            if (col == 3) return L"=";
            if (col == 4) return obj->join_col();
            return {};
        default:
            if (col == 2) return map->RowText(obj);
            if (col == 3 && map->exp != mapHistInList && map->exp != mapHistList && obj->OType() != otKw)
                return obj->GetObjTypeName(db).empty()
                           ? std::wstring()
                           : std::wstring(ObjTypeInfo[obj->OType() <= otLast ? obj->OType() : 0].name);
            return {};
    }
}

void TAPRow::_Paint(TPaintData& pd) {
    auto* ap = static_cast<TAssistPan*>(pan);
    TPaintCanvas& cv = pan->Canvas();
    const TRect r{left - pan->offs.x, top, left - pan->offs.x + Width, top + Height};
    cv.brushClear = false;
    cv.brushColor = Background();
    cv.FillRect(r);
    // Done at each painting, so a dragged column width or a new binding takes effect with the next
    // repaint. It must come before TPNGroup::_Paint at the end, which draws the splitters.
    PlaceSplitters();
    if (row < 0 || !map) return;
    if (map->exp == mapLine) {
        cv.penColor = clSilver;
        cv.Line(r.left + 2, r.top + Height / 2, r.right - 2, r.top + Height / 2);
        return;
    }
    // Because the other branch is a temporary, the conditional yields a copy of the widths, and
    // the reference keeps that copy alive to the end of the method. A block without a rect gets
    // three default columns.
    const auto& cols = map->rect ? map->rect->cols : std::vector<int>{14, 18, 100};
    int x = r.left + (map->rect ? map->rect->distH : 0);
    const int midY = r.top + Height / 2;
    // Button: plus, minus, or a check box.
    const int bw = cols.size() > 0 ? cols[0] : 0;
    // The box is 9 pixels across, so a narrower button column stays empty.
    if (bw >= 9 && exp != 0) {
        const TRect b{x + 2, midY - 4, x + 11, midY + 5};
        cv.brushColor = clWhite;
        cv.penColor = clGray;
        cv.RoundRect(b, 0, 0);
        cv.penColor = clBlack;
        // The horizontal stroke is common to plus and minus, and the next line adds the upright
        // one for plus. State 6 gets neither and shows as an empty box.
        if (exp == 1 || exp == 3 || exp == 2 || exp == 4) cv.Line(b.left + 2, midY, b.right - 2, midY);
        if (exp == 1 || exp == 3) cv.Line(b.left + 4, b.top + 2, b.left + 4, b.bottom - 2);
        if (exp == 5) cv.Polyline({{b.left + 2, midY}, {b.left + 4, b.bottom - 3}, {b.right - 2, b.top + 2}});
    }
    x += bw;
    // Image: the kind's badge.
    const int iw = cols.size() > 1 ? cols[1] : 0;
    TObjType t = obj ? obj->OType() : otNone;
    // Here the general kind is replaced by the column's data type, so that KindLetter can find the
    // badge for it.
    if (t == otLast && map->qType == qtColumns) t = obj->DType();
    TColor color = obj ? (map->qType == qtColumns || map->qType == qtArgs ? 0x78003C : KindColor(t)) : 0x634935;
    wchar_t letter = obj ? KindLetter(t) : L'T';
    if (obj && (map->exp == mapHistList || map->exp == mapHistInList)) {
        // History statements: a badge and colour by the statement's kind.
        const auto [c, l] = StatementBadge(TKwType(obj->typKw));
        color = c;
        letter = l;
    }
    if (iw >= 12) {
        if (letter != L' ') {
            const TRect b{x + 2, midY - 6, x + 14, midY + 6};
            cv.brushColor = color;
            cv.penColor = color;
            cv.RoundRect(b, 3, 3);
            cv.fontColor = clWhite;
            cv.fontBold = true;
            TRect tr = b;
            cv.brushClear = true;
            cv.DrawText(tr, std::wstring(1, letter), dtCenter | dtVCenter | dtSingleLine | dtNoPrefix);
            // Bold is switched off again so that the cell texts, drawn on the same canvas, are not
            // affected.
            cv.fontBold = false;
            cv.brushClear = false;
        }
        // A column's key, or its index, at the bottom right of the image cell.
        if (obj && map->qType == qtColumns && map->exp != mapHistList && map->exp != mapHistInList) {
            const char key = obj->raw->col_key;
            // A key mark takes precedence, and the index is shown for a column that has none of
            // the four. The picture is aligned to the right and bottom edges by subtracting its
            // own size.
            const TPixmap* k = GetKeyBitmap(key == 'P' || key == 'U' || key == 'F' || key == 'R' ? key
                                            : obj->raw->col_index == 'I'                         ? 'I'
                                                                                                 : 0);
            if (k) cv.DrawTransparent(x + iw - k->width, r.bottom - k->height, *k, clWhite);
        }
    }
    x += iw;
    // Texts: the name in the kind's colour, the others grey.
    cv.brushClear = true;
    for (const TCell& cell : TextCells()) {
        const size_t c = size_t(cell.col);
        const std::wstring s = CellText(cell.col);
        TRect tr = cell.rect;
        // The name takes the badge's colour. The fourth column of a nullable column row is a
        // lighter grey than the rest.
        cv.fontColor = c == 2 ? color : c == 4 && obj && obj->raw->col_isnull == 'Y' ? 0x808080 : 0x404040;
        // Matches are coloured in top-level rows, since the members opened below a row are not
        // what the typed text was compared with.
        const bool colour = c == 2 && obj && ap->model.aPref && ap->model.aPref->fltHlt != 0 &&
                            ap->model.IsFiltered() && map->level == 0 && t != otNone && t != otLast &&
                            ap->model.aData.ctxType != ctxKwList &&
                            (IsObjectListKind(map->qType) || map->qType == qtColumns || map->qType == qtArgs);
        const bool chained = c == 2 && obj && t == otKw && obj->raw->typW == kKwChainRow;
        if (chained && tr.right > tr.left) {
            // Keyword and text parts of a reference row, each in its own colour.
            const int first = obj->raw->objId, n = obj->raw->subId;
            int px = tr.left;
            for (int k = first; k >= 0 && k < first + n && k < int(paintChains.size()) && px < tr.right; ++k) {
                const TKwPaintPart& part = paintChains[size_t(k)];
                TRect pr{px, tr.top, tr.right, tr.bottom};
                cv.fontColor = part.color;
                cv.DrawText(pr, part.text, dtVCenter | dtSingleLine | dtNoPrefix | dtEndEllipsis);
                px += cv.TextExtent(part.text).x;
            }
        } else if (colour && tr.right > tr.left) {
            // The characters that match the filter in the option's colour, piece by piece.
            const auto pieces =
                BuildMatchChain(s, ap->model.keys, ap->model.MatchMethod(*map), TColor(ap->model.aPref->fltHlt), color);
            // Each piece starts where the one before ended and may run to the cell's right edge.
            // Drawing stops when the edge is reached.
            int px = tr.left;
            for (const auto& pc : pieces) {
                const std::wstring part(pc.txt, size_t(pc.len));
                TRect pr{px, tr.top, tr.right, tr.bottom};
                cv.fontColor = pc.color;
                cv.DrawText(pr, part, dtVCenter | dtSingleLine | dtNoPrefix | dtEndEllipsis);
                px += cv.TextExtent(part).x;
                if (px >= tr.right) break;
            }
        } else if (!s.empty() && tr.right > tr.left) {
            cv.DrawText(tr, s, dtVCenter | dtSingleLine | dtNoPrefix | dtEndEllipsis);
        }
    }
    cv.brushClear = false;
    TPNGroup::_Paint(pd); // the splitters
}

// The one place where the cells are laid out; painting, splitters and hints all use it, so they
// agree about where a text stands. Unbound rows and separators have no cells.
std::vector<TAPRow::TCell> TAPRow::TextCells() const {
    std::vector<TCell> cells;
    if (row < 0 || !map || map->exp == mapLine) return cells;
    const TRect r{left - pan->offs.x, top, left - pan->offs.x + Width, top + Height};
    const auto& cols = map->rect ? map->rect->cols : std::vector<int>{14, 18, 100};
    int x =
        r.left + (map->rect ? map->rect->distH : 0) + (cols.size() > 0 ? cols[0] : 0) + (cols.size() > 1 ? cols[1] : 0);
    // The second condition gives a name cell even to a block with fewer than three columns.
    for (size_t c = 2; c < cols.size() || c == 2; ++c) {
        const int w = c < cols.size() ? std::max(cols[c], 20) : 120;
        TRect tr{x + 2, r.top, std::min(x + w, r.right), r.bottom};
        // The last cell runs on to the row's right edge, whatever its own column width.
        if (c + 1 >= cols.size() || map->isOnResize) tr.right = r.right;
        cells.push_back({int(c), tr});
        // The 3 is the width of the splitter between two columns.
        x += w + 3;
        if (c >= cols.size()) break;
    }
    return cells;
}

// Returns the whole text of the cell under the mouse when it is cut off, otherwise nothing. The
// cast gives null when the mouse is not over a row node, so a splitter shows no hint.
std::wstring TAssistPan::HintText() const {
    if (!hintsOn) return {};
    auto* row = dynamic_cast<TAPRow*>(nOver);
    if (!row || !row->obj || row->row < 0) return {};
    const TPoint p = site->CursorPos();
    // The panel's usable right edge: the vertical scroll bar takes 8 pixels.
    const int right = PanelWidth() - (scroll->IsKidVisible(pnScrollV) ? 8 : 0);
    for (const TAPRow::TCell& cell : row->TextCells()) {
        if (p.x < cell.rect.left || p.x >= cell.rect.right) continue;
        const std::wstring s = row->CellText(cell.col);
        if (s.empty()) return {};
        // Canvas() is not const although measuring leaves the panel's state alone, hence the cast.
        const int need = const_cast<TAssistPan*>(this)->Canvas().TextExtent(s).x;
        // The text starts inside the cell and needs 2 pixels to spare: in a cell of 100 pixels a
        // text of 99 counts as cut. A cell that fits its own column can still be cut by the
        // panel's edge.
        const bool cut =
            cell.rect.left < 0 || cell.rect.right - cell.rect.left < need + 2 || cell.rect.left + need > right;
        return cut ? s : std::wstring();
    }
    return {};
}

void TAPRow::MouseDown(TMouseData& md) {
    auto* ap = static_cast<TAssistPan*>(pan);
    if (row < 0) return;
    // The image cell counts as part of the button, which gives a wider target than the small box.
    // Rows with exp 0 have no button and are selected instead.
    const int buttonRight = left + (map && map->rect ? map->rect->distH + map->rect->cols[0] + map->rect->cols[1] : 32);
    if (md.x() < buttonRight && exp != 0) {
        ap->RowButton(row);
        return;
    }
    // A single click just selects; it takes a double click to choose.
    ap->SetSelection(row, false);
}

void TAPRow::SetMouseOver(bool val) {
    auto* ap = static_cast<TAssistPan*>(pan);
    // While the mouse is over a ticked row, its item is highlighted through chBoxes. Leaving any
    // row removes the highlight, so obj must still be valid when the mouse moves away.
    if (val && exp == 5 && obj)
        ap->chBoxes.HiLiToken(obj, true);
    else if (!val)
        ap->chBoxes.HiLiClear(false, false);
    TPanNode::SetMouseOver(val);
}

void TAPRow::MouseDblClick(TMouseData&) {
    auto* ap = static_cast<TAssistPan*>(pan);
    if (row < 0) return;
    // The row is set directly, without SetSelection, so the list does not scroll under the mouse.
    // Nothing of this node is used after the next call, which may close the list.
    ap->model.dataSel = row;
    ap->GetSelection(true, false);
}

// ---- context menu ----

namespace {
// id, number of sub-menu rows after it, caption (separators: id 0).
const TPanMenuItemInfo kListMenu[] = {
    {1, 0, L"Refresh\tF5"},
    {100, 5, L"Name Matching Method"},
    {101, 0, L"Name Starts with Key String"},
    {102, 0, L"Name Contains Key String, Order Alphabetically"},
    {104, 0, L"Name Contains Key String, Order by Best Match"},
    {103, 0, L"Name Contains Characters from Key String, Order Alphabetically"},
    {105, 0, L"Name Contains Characters from Key String, Order by Best Match"},
    {0, 0, L"-"},
    {2, 0, L"Collapse All"},
    {5, 0, L"Move Up\tAlt+Up"},
    {6, 0, L"Move Down\tAlt+Down"},
    {0, 0, L"-"},
    {7, 0, L"Delete\tAlt+Delete"},
    {8, 0, L"Delete All"},
    {3, 0, L"Check All"},
    {4, 0, L"Uncheck All"},
    {0, 0, L"-"},
    {9, 0, L"Automatic Window Sizing"},
};
} // namespace

void TAssistPan::PopupOnShow() {
    // The menu is built at its first use and kept; afterwards just visibility, enabling and check
    // marks are set.
    if (!popup) {
        popup = std::make_unique<TPanMenu>();
        popup->LoadItems(kListMenu, int(std::size(kListMenu)) - 1);
    }
    const bool hist = model.aData.ctxType == ctxHistory;
    for (int id : {1, 100, 2, 3, 4}) popup->SetItemVisible(uint32_t(id), !hist);
    for (int id : {5, 6, 7, 8}) popup->SetItemVisible(uint32_t(id), hist);
    const int sel = model.dataSel;
    TAPMap* m = model.RowMap(sel);
    if (hist) {
        // Moving needs a neighbour on that side, so the first row cannot go up nor the last one
        // down.
        popup->SetItemEnabled(5, sel > 0);
        popup->SetItemEnabled(6, sel >= 0 && sel + 1 < model.dataLen);
        popup->SetItemEnabled(7, sel >= 0);
        popup->SetItemEnabled(8, sel >= 0);
    } else {
        TAPRow* over = dynamic_cast<TAPRow*>(nPopup);
        // Either the row under the mouse or the selected one may supply the boxes.
        const bool boxes = (over && over->map && over->map->isChBoxes) || (m && m->isChBoxes);
        popup->SetItemEnabled(3, boxes);
        popup->SetItemEnabled(4, boxes);
        const int method = model.aPref ? model.aPref->flt_Style : 0;
        // The id is 101 plus the stored method: method 3 checks 104. The menu lists 104 before
        // 103, so ids must be used and not positions.
        popup->SetSubItemChecked(100, uint32_t(101 + std::clamp(method, 0, 4)));
    }
    // Automatic sizing shows as on when no height dragged by the user is kept for this kind of
    // list.
    popup->SetItemChecked(9, !panHeight || panHeight[PanKind()] <= 0);
}

void TAssistPan::PopupOnClick(int mId) {
    TAPMap* m = model.RowMap(model.dataSel);
    if (!m) {
        // Without a selection the command applies to the block of the row the menu was opened on.
        if (auto* over = dynamic_cast<TAPRow*>(nPopup)) m = over->map;
    }
    switch (mId) {
        case 1:
            if (onReload) onReload(model.aData.ctxType0 + 2);
            break;
        case 101:
        case 102:
        case 103:
        case 104:
        case 105:
            // The options' method; the manager reloads the list with it.
            if (model.aPref) const_cast<TAssistPref*>(model.aPref)->flt_Style = mId - 101;
            if (onReload) onReload(model.aData.ctxType0 + 2);
            break;
        case 2:
            model.CollapseAll();
            Rebind();
            break;
        case 3:
        case 4:
            if (m && m->isChBoxes) {
                chBoxes.CheckAll(m, mId == 3, checkRequest ? checkRequest(m) : CheckRequestFor(m));
                Rebind();
            }
            break;
        case 5:
            // The menu takes the same way as the Alt keys, so both keep the filter and the
            // selection alike.
            HistoryKey(vkUp);
            break;
        case 6:
            HistoryKey(vkDown);
            break;
        case 7:
            HistoryKey(vkDelete);
            break;
        case 8:
            if (history) {
                // The statements the list shows, not the other kinds' entries.
                std::vector<int> ids;
                // The numbers are collected before anything is deleted, so no row object is needed
                // while the history changes. Rows without an object are passed over.
                for (int i = 0; i < model.dataLen; ++i)
                    if (PCacheObject o = model.RowObject(i)) ids.push_back(o->raw->objId);
                history->DeleteEntries(ids);
            }
            Hide();
            break;
        case 9:
            if (panHeight) {
                // Zero means "none kept" to GetMaxHeight and ContentWidth, so the sizes worked out
                // below follow the content again.
                panHeight[PanKind()] = 0;
                if (PanKind() == 3) panHeight[6] = 0;
            }
            Resize(ContentWidth(), WantedHeight());
            OnResize();
            break;
        default:
            break;
    }
}

} // namespace qv
