#include "exec/worker/SyntaxRows.h"

#include <algorithm>

namespace qv {

namespace {

TColor Less(TColor c, int r, int g, int b) {
    const int cr = int(c & 0xFF), cg = int((c >> 8) & 0xFF), cb = int((c >> 16) & 0xFF);
    return RGBColor(std::max(0, cr - r), std::max(0, cg - g), std::max(0, cb - b));
}

// Icons drawn as pixels: a red disc with a white cross, a yellow triangle with a dark bar, a
// blue disc with a white "i". White is their transparent colour (the bottom-left pixel).
TPixmap MakeIcon(int kind) {
    TPixmap p(16, 16, clWhite);
    p.transparent = true;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            const bool disc = dx * dx + dy * dy <= 14 * 14;
            switch (kind) {
                case 0:
                    if (disc) p.SetPixel(x, y, RGBColor(200, 30, 30));
                    if (disc && x >= 4 && x <= 11 && (x - y == 0 || x - y == 1 || x + y == 15 || x + y == 16))
                        p.SetPixel(x, y, RGBColor(255, 255, 254));
                    break;
                case 1:
                    if (y >= 1 && y <= 14 && std::abs(2 * x - 15) <= y) p.SetPixel(x, y, RGBColor(230, 180, 20));
                    if ((x == 7 || x == 8) && ((y >= 5 && y <= 9) || y == 12)) p.SetPixel(x, y, RGBColor(60, 40, 0));
                    break;
                default:
                    if (disc) p.SetPixel(x, y, RGBColor(40, 80, 200));
                    if ((x == 7 || x == 8) && (y == 4 || (y >= 7 && y <= 11)))
                        p.SetPixel(x, y, RGBColor(255, 255, 254));
                    break;
            }
        }
    return p;
}

} // namespace

const TPixmap* MsgIcon(int icon) {
    static const TPixmap icons[3] = {MakeIcon(0), MakeIcon(1), MakeIcon(2)};
    return icon >= 0 && icon <= 2 ? &icons[icon] : nullptr;
}

TMsgRowKind DecodeMsgRow(int errLine, int iconId) {
    TMsgRowKind k;
    k.highlight = errLine >= -99;
    k.line = errLine <= -100 ? -errLine - 100 : errLine;
    if (k.line >= 0) k.txtLine = std::to_wstring(k.line + 1);
    k.icon = iconId == 4 ? 0 : iconId == 5 ? 2 : iconId;
    return k;
}

bool IsProgressMsg(int iconId) { return iconId != -1 && (unsigned(iconId) >> 16) != 0; }

std::wstring RowShownText(const std::wstring& msg, bool multLine) {
    if (multLine) return msg;
    std::wstring s = msg;
    for (wchar_t& c : s)
        if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
    return s;
}

TColor RowTextColor(int icon) {
    switch (icon) {
        case 0:
            return RGBColor(64, 0, 0);
        case 1:
            return RGBColor(64, 64, 0);
        case 2:
            return RGBColor(0, 0, 64);
        default:
            return clBlack;
    }
}

TPNSyntaxRow::TPNSyntaxRow(std::uint32_t code, TPNGroup* parent, TPNData data, ISyntaxRowsOwner& owner)
    : TPanNode(code, parent, data), owner_(owner) {
    distV = kMsgRowGap;
}

void TPNSyntaxRow::CalcSize() {
    TPaintCanvas& cv = pan->site->Canvas(0);
    const std::wstring shown = DisplayText();
    if (owner_.MultLine()) {
        TRect r{0, 0, 4000, 0};
        cv.DrawText(r, shown.empty() ? L" " : shown, dtCalcRect | dtNoPrefix);
        Resize(r.right - r.left + kMsgTextX + 4, std::max(pan->charSize.y, r.bottom - r.top) + 2);
    } else {
        Resize(cv.TextExtent(shown).x + 64, pan->charSize.y + 2);
    }
}

void TPNSyntaxRow::_Paint(TPaintData&) {
    TPaintCanvas& cv = pan->Canvas();
    const TRect r{left, top, std::max(Right(), pan->PanelWidth()), Bottom()};
    cv.brushColor = is_mOver && line >= 0 ? kMsgRowHoverColor : pan->pnlColor;
    cv.brushClear = false;
    cv.FillRect(r);
    cv.brushClear = true;
    if (const TPixmap* icon = MsgIcon(iconId))
        cv.DrawTransparent(left + 2, top + (Height - icon->height) / 2, *icon, clWhite);
    cv.fontUnderline = false;
    if (!txt_line.empty()) {
        cv.fontColor = highlight ? clSilver : pan->fontColor;
        cv.TextOut(left + kMsgLineX, top + 1, txt_line);
    }
    cv.fontColor = linkHlt ? clBlue : RowTextColor(iconId);
    cv.fontUnderline = linkHlt;
    const std::wstring shown = DisplayText();
    if (owner_.MultLine()) {
        TRect tr{left + kMsgTextX, top + 1, pan->PanelWidth() - 4, Bottom()};
        cv.DrawText(tr, shown, dtNoPrefix | dtWordBreak);
    } else {
        cv.TextOut(left + kMsgTextX, top + 1, shown);
    }
    cv.fontUnderline = false;
    cv.brushClear = false;
}

void TPNSyntaxRow::HighlightLine(bool scroll) {
    if (line < 0 || !highlight) return;
    // A click (scroll) also takes the caret to the message's column, before the line is marked
    // (the caret's move repaints the editor); the moving mouse only marks.
    if (scroll && col >= 0) owner_.PlaceCaret(line, col, len);
    owner_.HighlightLine(line, scroll);
}

void TPNSyntaxRow::SearchError() { owner_.SearchWeb(src_txt); }

void TPNSyntaxRow::MouseUp(TMouseData& md) {
    if (md.msg != wmLButtonUp) return;
    if (linkHlt) {
        SearchError();
        return;
    }
    HighlightLine(true);
}

void TPNSyntaxRow::MouseMove(TMouseData&) {
    // An error becomes a web-search link while only Ctrl is held.
    const bool link = iconId == 0 && is_mOver && owner_.CtrlOnly();
    if (link != linkHlt) {
        linkHlt = link;
        pan->Repaint();
    }
}

void TPNSyntaxRow::SetMouseOver(bool val) {
    TPanNode::SetMouseOver(val);
    if (!val) linkHlt = false;
    if (val) HighlightLine(false);
    pan->Repaint();
}

void TStatusNode::AdjustRect() {
    const bool hBar = pan->scroll->IsKidVisible(pnScrollH), vBar = pan->scroll->IsKidVisible(pnScrollV);
    left = 0;
    top = pan->PanelHeight() - kStatusHeight - (hBar ? 8 : 0);
    Width = pan->PanelWidth() - (vBar ? 8 : 0);
    Height = kStatusHeight;
}

void TStatusNode::_Paint(TPaintData&) {
    TPaintCanvas& cv = pan->Canvas();
    const int split = left + Width * std::clamp(progress, 0, 100) / 100;
    cv.brushClear = false;
    cv.brushColor = Less(pan->pnlColor, 32, 4, 32);
    cv.FillRect({left, top, split, Bottom()});
    cv.brushColor = Less(pan->pnlColor, 4, 4, 4);
    cv.FillRect({split, top, Right(), Bottom()});
    cv.penColor = clSilver;
    cv.Line(left, top, Right(), top);
    cv.brushClear = true;
    cv.fontColor = pan->fontColor;
    TRect tr{left + 10, top + 3, Right() - 2, Bottom()};
    cv.DrawText(tr, txt, dtSingleLine | dtEndEllipsis | dtNoPrefix);
    cv.brushClear = false;
}

TStatusNode* TSyntaxRows::Status() const { return static_cast<TStatusNode*>(pan_.scroll->FindKid(pnStatus)); }

TPNSyntaxRow* TSyntaxRows::AddRow(int errLine, const std::wstring& errMsg, int iconId, int errPos, int errLen) {
    if (IsProgressMsg(iconId)) {
        TStatusNode* st = Status();
        if (!st) {
            st = pan_.scroll->InsKid<TStatusNode>(pnStatus, {}, 0);
            st->pan = &pan_;
            st->canScroll = false;
        }
        st->SetVisible(true);
        st->txt = errMsg;
        st->progress = errLine;
        st->AdjustRect();
        pan_.Repaint();
        return nullptr;
    }
    if (iconId == 3) return nullptr;
    const TMsgRowKind k = DecodeMsgRow(errLine, iconId);
    auto* row = pan_.root->AddKid<TPNSyntaxRow>(pnSyntaxRow, {}, owner_);
    row->pan = &pan_;
    row->line = k.line;
    row->highlight = k.highlight;
    row->txt_line = k.txtLine;
    if (k.line >= 0 && errPos >= 0) {
        row->col = errPos;
        row->len = std::max(0, errLen);
    }
    row->iconId = k.icon;
    row->src_txt = errMsg;
    if (k.icon == 0) isErrors = true;
    row->CalcSize();
    pan_.root->AdjustRect();
    return row;
}

void TSyntaxRows::Clear() {
    pan_.Clear();
    if (TStatusNode* st = Status()) pan_.scroll->kids.Delete(st, true);
    isErrors = false;
    pan_.root->AdjustRect();
}

int TSyntaxRows::MessageCount() const {
    int n = 0;
    for (int i = 0; i < pan_.root->KidCount(); ++i) n += pan_.root->Kid(i)->code == pnSyntaxRow;
    return n;
}

TPNSyntaxRow* TSyntaxRows::Row(int index) const {
    if (index < 0) return nullptr;
    for (int i = 0; i < pan_.root->KidCount(); ++i)
        if (pan_.root->Kid(i)->code == pnSyntaxRow && index-- == 0)
            return static_cast<TPNSyntaxRow*>(pan_.root->Kid(i));
    return nullptr;
}

std::wstring TSyntaxRows::MessageAt(int index) const {
    const TPNSyntaxRow* r = Row(index);
    return r ? r->src_txt : std::wstring();
}

int TSyntaxRows::GetMessageIcon(int index) const {
    const TPNSyntaxRow* r = Row(index);
    return r ? r->iconId : 0;
}

bool TSyntaxRows::GetStatus(int& progress, std::wstring& text) const {
    const TStatusNode* st = Status();
    if (!st) return false;
    progress = st->progress;
    text = st->txt;
    return true;
}

std::wstring TSyntaxRows::AllText() const {
    std::wstring s;
    for (int i = 0, n = MessageCount(); i < n; ++i) {
        if (i) s += L"\r\n";
        s += MessageAt(i);
    }
    return s;
}

void TSyntaxRows::Relayout() {
    for (int i = 0, n = MessageCount(); i < n; ++i) Row(i)->CalcSize();
    pan_.root->AdjustRect();
}

std::wstring TSyntaxRows::HintOf(const TPNSyntaxRow* row) const {
    if (!row) return {};
    const bool cut = row->Right() - pan_.offs.x > pan_.PanelWidth();
    return cut || row->DisplayText() != row->src_txt ? row->src_txt : std::wstring();
}

TSyntaxRows::TMenuState TSyntaxRows::MenuState(const TPNSyntaxRow* under) const {
    const bool any = MessageCount() > 0;
    return {under != nullptr, any, any, under && under->iconId == 0, owner_.MultLine()};
}

} // namespace qv
