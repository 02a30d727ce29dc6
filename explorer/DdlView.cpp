/*
 * Keeps the back and forward pages of a DDL view and answers questions about its tab icon and
 * corner buttons from plain numbers. A page is written to the list when it is left, so bfId equals
 * the list size while the newest page is shown but not yet stored. The button functions share one
 * grid of 16-pixel columns, measured from the right edge.
 */
#include "explorer/DdlView.h"

namespace qv {

void TDdlHistory::SaveCurrent(const TDdlPage& shown) {
    if (bfId < 0) bfId = 0;
    if (int(bfList.size()) > bfId + 1) bfList.resize(size_t(bfId) + 1);
    if (int(bfList.size()) <= bfId) bfList.resize(size_t(bfId) + 1);
    TDdlPage& p = bfList[size_t(bfId)];
    // An empty body marks a slot not yet filled. A page revisited through Go keeps its first text,
    // and only its scroll position is refreshed.
    if (p.body.empty()) {
        p.body = shown.body;
        p.capt = shown.capt;
        p.iconId = shown.iconId;
    }
    p.scrollH = shown.scrollH;
    p.scrollV = shown.scrollV;
    // bfId now names the page about to be shown, one past the last stored one.
    ++bfId;
}

std::optional<TDdlPage> TDdlHistory::Go(int d, const TDdlPage& shown) {
    // With two pages stored and a third shown, bfId is 2: forward gives nothing, while back stores
    // the third page at index 2 and returns index 1.
    if ((d < 0 && bfId <= 0) || (d > 0 && bfId >= int(bfList.size()) - 1)) return std::nullopt;
    if (bfId > int(bfList.size()) - 1) {
        SaveCurrent(shown);
        // Undoes the step SaveCurrent made, so that d counts from the page being left.
        --bfId;
    } else {
        bfList[size_t(bfId)].scrollH = shown.scrollH;
        bfList[size_t(bfId)].scrollV = shown.scrollV;
    }
    bfId += d;
    return bfList[size_t(bfId)];
}

int DdlIconOf(TObjType kind) {
    switch (kind) {
        case otNone:
            return tiError;
        case otTable:
            return tiTableDDL;
        case otView:
        case otMView:
            return tiViewDDL;
        case otFunc:
        case otTblFunc:
            return tiFunc;
        case otSynonym:
        case otSynPublic:
            return tiSyn;
        case otSequence:
            return tiSequence;
        case otPackage:
            return tiPack;
        default:
            return tiProc;
    }
}

std::wstring DdlHintOf(const std::wstring& caption) { return L"SQL code for " + caption; }

const wchar_t* DdlButtonHint(int button) {
    static const wchar_t* const hints[] = {
        L"", L"Go Back", L"Go Forward", L"Copy All", L"Copy to Editor", L"Compare with Editor", L"Compare with File"};
    return button >= 1 && button <= 6 ? hints[button] : L"";
}

bool DdlButtonsAtBottom(bool firstLineExists, int clientW, int firstLineW) {
    return firstLineExists && clientW - firstLineW < kDdlButtonsW;
}

int DdlButtonsX(int right, int bmOffs) { return right - bmOffs - kDdlButtonsW; }
int DdlButtonsY(int bottom, bool bottomBtns) { return bottomBtns ? bottom - 15 : 1; }

int DdlButtonAt(int x, int y, int right, int bottom, int bmOffs, bool bottomBtns) {
    const int top = bottomBtns ? bottom - 16 : 0;
    if (y <= top || y >= top + 16) return 0;
    const int f = right - bmOffs - x;
    // Counted from the right edge: f = 5 gives 6 - 0 = button 6, and f = 95 gives 6 - 5 = button
    // 1.
    return f >= 1 && f <= kDdlButtonsW - 1 ? 6 - f / kDdlButtonW : 0;
}

int DdlButtonImage(int button, int curImg, const TDdlHistory& h) {
    if (button == curImg) return 1;
    if ((button == dbBack && !h.CanBack()) || (button == dbForward && !h.CanForward())) return 2;
    return 0;
}

} // namespace qv
