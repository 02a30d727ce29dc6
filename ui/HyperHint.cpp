#include "ui/HyperHint.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "ui/PanBmp.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

constexpr TColor clHotLight = RGBColor(0x00, 0x66, 0xCC);
constexpr TColor clLink = RGBColor(0, 0, 0xFF), clLinkHot = RGBColor(0xFF, 0, 0);

struct TFontState {
    TPaintCanvas& cv;
    bool bold, underline;
    TColor color;
    explicit TFontState(TPaintCanvas& c) : cv(c), bold(c.fontBold), underline(c.fontUnderline), color(c.fontColor) {}
    ~TFontState() {
        cv.fontBold = bold;
        cv.fontUnderline = underline;
        cv.fontColor = color;
    }
};

int Width(TPaintCanvas& cv, const std::wstring& s, int maxWidth) { return HintTextSize(cv, s, maxWidth).x; }

const TPixmap* LinkIcon(int i) {
    static TBmpRsrc icons[4] = {
        {1, true, L"bmpViewData", nullptr, nullptr},
        {1, true, L"bmpViewCode", nullptr, nullptr},
        {1, true, L"bmpViewInfo", nullptr, nullptr},
        {1, true, L"bmpEditCode", nullptr, nullptr},
    };
    TPNBmp* b = GetRsrcBmp(icons[i], 0);
    return b ? b->GetItem(0) : nullptr;
}

} // namespace

TPoint HintTextSize(TPaintCanvas& cv, const std::wstring& text, int maxWidth) {
    TRect r{0, 0, maxWidth, 0};
    cv.DrawText(r, text, dtCalcRect | dtWordBreak | dtNoPrefix);
    return {r.right + 6, r.bottom + 2};
}

int THintLink::CalcRect(TPaintCanvas& cv, int top) {
    TFontState keep(cv);
    cv.fontBold = true;
    const int w = (image ? image->width + 3 : 0) + cv.TextExtent(caption).x + 4;
    bound = {0, top, w, top + 16};
    return w;
}

void THintLink::Draw(TPaintCanvas& cv, bool hot, int dy) const {
    TFontState keep(cv);
    if (image) cv.DrawTransparent(bound.left + 2, bound.top + dy, *image, clWhite);
    cv.fontBold = cv.fontUnderline = true;
    cv.fontColor = hot ? clLinkHot : clLink;
    cv.TextOut(image ? bound.left + image->width + 5 : bound.left + 2, bound.top + dy, caption);
}

THyperHintModel::THyperHintModel(std::intptr_t c) : code(c) {
    static const wchar_t* const captions[4] = {L"Data", L"Code", L"Info", L"Edit"};
    static const std::int32_t cmds[4] = {cmdShowData, cmdShowObjectDdl, cmdObjectInfo, cmdEditObject};
    for (int i = 0; i < 4; ++i) {
        cmdLinks[i].caption = captions[i];
        cmdLinks[i].cmd = cmds[i];
        cmdLinks[i].image = LinkIcon(i);
    }
}

TPoint THyperHintModel::CalcHintRect(TPaintCanvas& cv, int maxWidth, const std::wstring& hint, int& scrollMax) {
    TFontState keep(cv);
    scrollMax = 0;
    ovrTitle.clear();
    TPoint s = HintTextSize(cv, hint, maxWidth);
    int w = s.x, h = s.y + 2;
    if (code != hkObject)
        for (auto& l : cmdLinks) l.visible = false;
    if (code == hkConnection) h += 20;
    if (code == hkObject) {
        if (!txtBmps.empty()) {
            w += 15;
            txtLineH = (h - 2) / static_cast<int>(txtBmps.size());
        }
        if (!hint.empty()) {
            w += 10;
            txtTabs[0] = w;
        } else {
            h += 12;
            txtTabs[0] = 0;
        }
        w += Width(cv, txtArr[0], maxWidth) + 10;
        txtTabs[1] = w;
        w += Width(cv, txtArr[1], maxWidth);
        // The columns are as tall as their longest one.
        h = std::max({h, HintTextSize(cv, txtArr[0], maxWidth).y + 2, HintTextSize(cv, txtArr[1], maxWidth).y + 2});
        ovrLines.clear();
        const std::wstring& col = txtArr[0];
        int line = 0;
        for (std::size_t start = 0; start < col.size();) {
            const std::size_t cr = col.find(L'\r', start);
            if (cr == std::wstring::npos) break; // a last line without a break is not examined
            if (cr - start >= 6 && EqualText(col.substr(start, 6), L"return")) ovrLines.push_back(line);
            start = cr + 1;
            if (start < col.size() && col[start] == L'\n') ++start;
            ++line;
        }
        if (ovrLines.size() >= 2) ovrTitle = L" -- " + std::to_wstring(ovrLines.size()) + L" overloaded versions";
        if (h > 400) {
            scrollMax = h;
            h = 400;
            w += 20;
        }
    }
    if (!title.empty()) {
        cv.fontBold = true;
        int links = 0;
        bool any = false;
        for (auto& l : cmdLinks)
            if (l.visible) {
                links += l.CalcRect(cv, 20);
                any = true;
            }
        if (any) links += 10;
        twoLineHdr = any || !title2.empty();
        h += twoLineHdr ? 38 : 20;
        const int icon = titleBmp ? 20 : 0;
        int hdr = cv.TextExtent(title).x + icon;
        cv.fontBold = false;
        if (!ovrTitle.empty()) hdr += cv.TextExtent(ovrTitle).x;
        if (twoLineHdr)
            hdr = std::max(hdr, cv.TextExtent(title2).x + icon + links);
        else
            hdr += links;
        w = std::max(w, hdr);
    }
    if (code == hkObject && !txtArr[2].empty()) {
        h += 8;
        txtTabs[2] = h;
        const TPoint c = HintTextSize(cv, txtArr[2], maxWidth);
        w = std::max(w, c.x);
        h += c.y;
    }
    if (code == hkMenu)
        for (const auto& m : txtMenu) {
            if (m.caption != L"-") w = std::max(w, Width(cv, m.caption, maxWidth));
            h += 14;
        }
    w += 10;
    h += 10;
    if (code == hkObject) {
        int right = w - 7 - (scrollMax > 0 ? scrollW + 3 : 0);
        for (int i = 3; i >= 0; --i) {
            THintLink& l = cmdLinks[i];
            if (!l.visible) continue;
            const int lw = l.bound.right - l.bound.left;
            l.bound = {right - lw, l.bound.top + 3, right, l.bound.bottom + 3};
            right = l.bound.left;
        }
    }
    return {w, h};
}

void THyperHintModel::SetText(const std::wstring& hint) {
    txt = hint;
    txtLen = static_cast<int>(hint.size());
    txtCnt = 1;
    if (code == hkHot) {
        const std::size_t at = hint.find(L"\r\n\r\n");
        if (at != std::wstring::npos && at >= 2) {
            txtCnt = 2;
            txtLen = static_cast<int>(at);
        }
    }
}

TRect THyperHintModel::ShowRect(TPoint pt, TPoint size, int clntAbove) const {
    int top = pt.y;
    if (clntAbove > -255) top = size.y <= clntAbove ? pt.y - size.y - 10 : pt.y + 3;
    if (code == hkAutoCorrect) top -= size.y + 2;
    return {pt.x, top, pt.x + size.x, top + size.y};
}

TRect THyperHintModel::Clamp(TRect r, const TRect& lim) {
    auto shift = [&r](int dx, int dy) { r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; };
    if (r.bottom > lim.bottom) shift(0, lim.bottom - r.bottom);
    if (r.right > lim.right) shift(lim.right - r.right, 0);
    if (r.left < lim.left) shift(lim.left - r.left, 0);
    if (r.top < lim.top) shift(0, lim.top - r.top);
    return r;
}

int THyperHintModel::ZoneAt(int x, int y, int w, int h) const {
    const bool inside = x >= 0 && y >= 0 && x < w && y < h;
    switch (code) {
        case hkHot:
            if (txtCnt == 2) return y < h / 2 ? 1 : 2;
            return inside ? 1 : 0;
        case hkConnection:
            if (y >= h - 20) return x < w * 5 / 8 ? 2 : 3;
            return 1;
        case hkMenu:
            for (std::size_t i = 0; i < txtMenu.size(); ++i) {
                const TRect& b = txtMenu[i].bnd;
                if (txtMenu[i].caption != L"-" && x >= b.left && x < b.right && y >= b.top && y < b.bottom)
                    return static_cast<int>(i);
            }
            return -1;
        default:
            return overId;
    }
}

int THyperHintModel::LinkAt(int x, int y) const {
    for (int i = 0; i < 4; ++i) {
        const THintLink& l = cmdLinks[i];
        if (l.visible && x >= l.bound.left && x < l.bound.right && y >= l.bound.top && y < l.bound.bottom)
            return 100 + i;
    }
    return 0;
}

void THyperHintModel::Paint(TPaintCanvas& cv, int w, int h, int p) {
    TFontState keep(cv);
    const int bottom = h - 1;
    const int x0 = 8;
    int y = 5 - p;
    cv.brushColor = color;
    cv.FillRect({0, 0, w, h});
    cv.brushClear = true;
    if (!title.empty()) {
        if (titleBmp) cv.DrawTransparent(x0, y - 1, *titleBmp, clWhite);
        const int tx = x0 + (titleBmp ? 20 : 0);
        cv.fontBold = true;
        cv.fontColor = clNavy;
        cv.TextOut(tx, y, title);
        const int titleW = cv.TextExtent(title).x;
        if (code == hkObject)
            for (int i = 0; i < 4; ++i)
                if (cmdLinks[i].visible) cmdLinks[i].Draw(cv, overId == 100 + i, -p);
        cv.fontBold = false;
        if (!ovrTitle.empty()) {
            cv.fontColor = clSilver;
            cv.TextOut(tx + titleW, y, ovrTitle);
        }
        if (twoLineHdr) {
            y += 18;
            cv.fontColor = clNavy;
            cv.TextOut(tx, y, title2);
        }
        y += 20;
    }
    cv.fontBold = false;
    cv.fontColor = (code == hkConnection || code == hkPlain) ? clBlack : clHotLight;
    cv.fontUnderline = (code == hkHot || code == hkToken) && overId == 1;
    std::uint32_t fmt = dtWordBreak | dtExpandTabs | dtNoPrefix;
    int tx = x0;
    if (code == hkObject) {
        fmt = dtNoPrefix;
        TRect c1{x0 + txtTabs[0], y, w, bottom};
        cv.DrawText(c1, txtArr[0], fmt);
        TRect c2{x0 + txtTabs[1], y, w, bottom};
        cv.DrawText(c2, txtArr[1], fmt);
        cv.fontColor = clBlack;
        if (ovrLines.size() >= 2) {
            const int pitch = cv.TextExtent(L"W").y;
            cv.penColor = clSilver;
            for (int l : ovrLines) {
                const int ly = y + l * pitch + 1;
                for (int x = 5; x < w - 5; x += 2) cv.Line(x, ly, x + 1, ly);
            }
        }
        if (!txtBmps.empty()) {
            for (std::size_t i = 0; i < txtBmps.size(); ++i)
                if (txtBmps[i]) cv.DrawTransparent(x0 - 1, y + static_cast<int>(i) * txtLineH, *txtBmps[i], clWhite);
            tx += 15;
        }
    }
    TRect tr{tx, y, w - 4, bottom};
    cv.DrawText(tr, txt.substr(0, static_cast<std::size_t>(std::max(0, txtLen))), fmt);
    if (code == hkHot && txtCnt == 2) {
        const std::size_t at = txt.find(L"\r\n\r\n");
        cv.fontUnderline = overId == 2;
        TRect r2{tx, y + (bottom - y + 6) / 2, w - 4, bottom};
        cv.DrawText(r2, txt.substr(at + 4), dtWordBreak | dtExpandTabs | dtNoPrefix);
    }
    if (code == hkConnection) {
        cv.fontUnderline = true;
        const std::wstring a = L"Change Connection...", b = L"Turn Off";
        cv.fontColor = overId == 2 ? clGreen : clNavy;
        cv.TextOut(x0, bottom - 19, a);
        cv.fontColor = overId == 3 ? clGreen : clNavy;
        cv.TextOut(w - 8 - cv.TextExtent(b).x, bottom - 19, b);
        cv.fontUnderline = false;
    }
    if (code == hkObject && !txtArr[2].empty()) {
        cv.fontColor = clGreen;
        cv.fontUnderline = false;
        TRect cr{x0, txtTabs[2] + 5 - p, w - 5, bottom};
        cv.DrawText(cr, txtArr[2], dtWordBreak | dtNoPrefix);
    }
    if (code == hkMenu) {
        TRect mr{tx, y, w - 4, bottom};
        cv.DrawText(mr, txt, dtCalcRect | dtWordBreak | dtExpandTabs | dtNoPrefix);
        int my = txt.empty() ? y : mr.bottom;
        for (std::size_t i = 0; i < txtMenu.size(); ++i, my += 14) {
            auto& m = txtMenu[i];
            if (m.caption == L"-") {
                cv.penColor = clSilver;
                cv.Line(5, my + 7, w - 5, my + 7);
                continue;
            }
            cv.fontColor = clLink;
            cv.fontUnderline = overId == static_cast<int>(i);
            cv.TextOut(tx, my, m.caption);
            const TPoint e = cv.TextExtent(m.caption);
            m.bnd = {tx, my, tx + e.x, my + e.y};
        }
    }
    cv.penColor = clSilver;
    cv.RoundRect({0, 0, w - 1, bottom}, 10, 10);
    cv.brushClear = false;
}

} // namespace qv
