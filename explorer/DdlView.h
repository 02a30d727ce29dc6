// The DDL pane's decisions without windows: the back/forward history of the pages it showed,
// the tab icon of an object kind, and its six corner buttons (where they are drawn, which one
// the mouse is over, which image each shows, their hints). attach/win/DdlView paints them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "foundation/Kinds.h"

namespace qv {

// One page of the view: its text, caption, tab icon and scroll positions.
struct TDdlPage {
    std::wstring body, capt;
    int iconId = 0;
    int scrollH = 0, scrollV = 0;
};

// The pages of one view. The page shown is stored only once the user leaves it; bfId is the
// index of the page shown.
class TDdlHistory {
public:
    std::vector<TDdlPage> bfList;
    int bfId = 0;
    // Before a new page replaces the one shown (shown: what the view shows now): the forward
    // pages go, the shown page is stored (its text, caption and icon once, its scroll always).
    void SaveCurrent(const TDdlPage& shown);
    // "Go Back" (-1) or "Go Forward" (+1): the page to show, none when there is nowhere to go.
    std::optional<TDdlPage> Go(int d, const TDdlPage& shown);
    bool CanBack() const { return bfId > 0; }
    bool CanForward() const { return bfId < int(bfList.size()) - 1; }
    void Clear() {
        bfList.clear();
        bfId = 0;
    }
};

// The tab icons, by index: error, procedure, function, package, synonym, view DDL, table DDL,
// sequence, information, plan.
enum : int { tiError = 0, tiProc, tiFunc, tiPack, tiSyn, tiViewDDL, tiTableDDL, tiSequence, tiInfo, tiExecPlan };
int DdlIconOf(TObjType kind);
// The hint and the text of the tab of a DDL page.
std::wstring DdlHintOf(const std::wstring& caption);

// The corner buttons: 1 "Go Back", 2 "Go Forward", 3 "Copy All", 4 "Copy to Editor",
// 5 "Compare with Editor", 6 "Compare with File"; 16 x 14 images side by side, 96 pixels.
enum : int { dbBack = 1, dbForward, dbCopyAll, dbCopyToEditor, dbCompareEditor, dbCompareFile };
constexpr int kDdlButtonW = 16, kDdlButtonsW = 96;
const wchar_t* DdlButtonHint(int button);
// The buttons go to the bottom edge when the first visible line reaches within 96 pixels of
// the right edge.
bool DdlButtonsAtBottom(bool firstLineExists, int clientW, int firstLineW);
// Where the first image is drawn (client coordinates of the memo).
int DdlButtonsX(int right, int bmOffs);
int DdlButtonsY(int bottom, bool bottomBtns);
// The button under the mouse (0: none): the band of 16 pixels below the top (or above the
// bottom), exclusive at both ends.
int DdlButtonAt(int x, int y, int right, int bottom, int bmOffs, bool bottomBtns);
// The image of a button: 0 normal, 1 hot (under the mouse), 2 disabled (history buttons).
int DdlButtonImage(int button, int curImg, const TDdlHistory& h);

} // namespace qv
