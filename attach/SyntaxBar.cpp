#include "attach/SyntaxBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/CommandTable.h"

namespace qv {

namespace {
constexpr TBarColor Rgb(int r, int g, int b) { return TBarColor(r) | (TBarColor(g) << 8) | (TBarColor(b) << 16); }

std::wstring Count(int n, const wchar_t* what) { return std::to_wstring(n) + L" " + what + (n == 1 ? L"" : L"s"); }
} // namespace

TSynMarkColors SynMarkColors(int errType) {
    switch (errType) {
        case 0:
        case 4:
            return {Rgb(255, 96, 96), Rgb(255, 0, 0), Rgb(207, 48, 48)};
        case 3:
            return {Rgb(166, 202, 240), Rgb(0, 0, 255), Rgb(0, 0, 128)};
        case 5:
            return {Rgb(255, 140, 0), Rgb(255, 165, 0), Rgb(255, 140, 0)};
        default:
            return {Rgb(160, 160, 160), Rgb(128, 128, 128), Rgb(224, 224, 224)};
    }
}

void TSyntaxBarModel::OnSynArrChange(const TExecMsgArr& msgs, int isTrunc) {
    marks.clear();
    warnCnt = todoCnt = errCnt = 0;
    for (size_t i = 0; i < msgs.size(); ++i) {
        const TExecMessage& m = msgs[i];
        if (m.errType == 3)
            ++todoCnt;
        else if (m.errType != 0)
            ++warnCnt;
        if (i == 0 || m.errLine != msgs[i - 1].errLine || m.errPos != msgs[i - 1].errPos) marks.push_back(int(i));
    }
    errCnt = int(msgs.size()) - warnCnt - todoCnt;
    isRefactoring = isTrunc == 2;
    if (msgs.empty())
        status = isTrunc == 0 ? ssNoErrors : ssUnknown;
    else if (isRefactoring)
        status = ssUnknown;
    else
        status = errCnt > 0 ? ssErrors : warnCnt + todoCnt > 0 ? ssWarnings : ssUnknown;
}

void TSyntaxBarModel::AdjustScale(int barHeight, int lines) {
    adjX = lines > 0 && barHeight >= 16 ? double(barHeight - kSynBarTop) / lines : 0;
}

TRect TSyntaxBarModel::MarkRect(const TExecMessage& m, int barWidth, int barHeight) const {
    const int h = adjX > 3 ? 4 : 3;
    const int top = std::min(int(std::lround(m.errLine * adjX)) + kSynBarTop, barHeight - h);
    return {2, top, barWidth - 2, top + h};
}

int TSyntaxBarModel::MarkAt(const TExecMsgArr& msgs, TPoint p, int barWidth, int barHeight) const {
    // The later mark wins where marks overlap: it is painted over the earlier one.
    for (int k = int(marks.size()) - 1; k >= 0; --k) {
        const int i = marks[size_t(k)];
        if (i < 0 || i >= int(msgs.size())) continue;
        TRect r = MarkRect(msgs[size_t(i)], barWidth, barHeight);
        // One pixel of slack above and below: a 3-pixel mark is hard to hit.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top - 1 && p.y <= r.bottom) return k;
    }
    return -1;
}

std::wstring TSyntaxBarModel::StatusHint() const {
    std::wstring s = L"Syntax check status: ";
    switch (status) {
        case ssNoErrors:
            return s + L"no errors found";
        case ssChecking:
            return s + L"in process";
        case ssErrors:
        case ssWarnings: {
            const int warnings = warnCnt + todoCnt;
            std::wstring t;
            if (errCnt > 0) t = Count(errCnt, L"error");
            if (warnings > 0) t += (t.empty() ? L"" : L" and ") + Count(warnings, L"warning");
            return s + t + L" found";
        }
        default:
            return s + L"unknown";
    }
}

void TSyntaxBarModel::OnSynStart(bool val, bool hasMessages) {
    if (val) {
        status = ssChecking;
        animateState = 0;
    } else if (!hasMessages) {
        status = ssUnknown;
    } else {
        // A list of warnings and notes only keeps its own status: the errors icon would say
        // there are errors where there are none.
        status = errCnt == 0 && warnCnt + todoCnt > 0 && !isRefactoring ? ssWarnings : ssErrors;
    }
}

bool TSyntaxBarModel::AnimateTick() {
    if (status <= ssErrors) return false; // only checking (and warnings) are above errors
    animateState = (animateState + 1) % 4;
    return true;
}

int TSyntaxBarModel::StatusImage() const {
    if (status == ssUnknown) return -1;
    return status - 1 + (status == ssChecking ? animateState : 0);
}

TProductMenu SyntaxBarMenu(bool barOn, int delay, bool isRefactoring) {
    if (isRefactoring) return {};
    constexpr int kChecked = 8;
    auto item = [](uint32_t id, const std::wstring& caption, bool checked) {
        TProductMenuItem i;
        i.id = id;
        i.caption = caption;
        i.state = checked ? kChecked : 0;
        return i;
    };
    TProductMenuItem sep;
    sep.separator = true;
    TProductMenuItem autoCheck = item(cmdAutoCheck, L"Auto Check", false);
    autoCheck.hasSub = true;
    autoCheck.sub.push_back(item(CmdValue(cmdAutoCheck, 1), L"Off", delay == 0));
    autoCheck.sub.push_back(sep);
    static const int delays[4] = {3, 5, 7, 9};
    for (int k = 0; k < 4; ++k) {
        autoCheck.sub.push_back(item(CmdValue(cmdAutoCheck, unsigned(k + 2)),
                                     L"After " + std::to_wstring(delays[k]) + L" sec of idle", delay == delays[k]));
    }
    return {item(cmdIndicatorBar, L"Show Indicator Bar", barOn), item(cmdBackgroundCheck, L"Refresh", false),
            autoCheck};
}

TRect SyntaxBarRect(const TRect& client, int topRightOffset) {
    return {client.right - kSynBarWidth, client.top + topRightOffset, client.right, client.bottom};
}

int CentredTopLine(int line, int visibleLines) { return std::max(0, line - visibleLines / 2); }

} // namespace qv
