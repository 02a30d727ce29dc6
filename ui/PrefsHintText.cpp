#include "ui/PrefsHintText.h"

#include <map>

namespace {

// The help texts known so far, by number; the others are empty until the options dialog's
// descriptors bring their wording.
const std::map<int, const wchar_t*>& HintTexts() {
    static const std::map<int, const wchar_t*> texts = {
        {0, L"Pre-configured and user-defined SQL editors for use with Quorvane."},
        {1, L"Type of Code Assistance associated with the selected target. Specific code assistance settings can be "
            L"entered on the DB Options tab."},
        {17, L"This option defines URL template for conducting web searches for database errors. %MSG% is placeholder "
             L"for search text. %LANG% is a placeholder for ISO-639 language identifier."},
        {31, L"Show list of matched keywords after the N-th character is typed. The keywords list is taken from the "
             L"selected Code Formatting style.\r\n\r\nEnter '0' value to disable keywords."},
        {200, L"Hot key for invoking Code Assistance."},
    };
    return texts;
}

}  // namespace

std::wstring GetPrefsHintText(int index) {
    if (index < 0 || index >= kPrefsHintCount) return {};
    auto it = HintTexts().find(index);
    return it == HintTexts().end() ? std::wstring() : it->second;
}

TPrefsHintData& PrefsHintData() {
    static TPrefsHintData data;
    return data;
}

void ClearPrefsHintData() { PrefsHintData() = TPrefsHintData(); }

TRect PrefsHintSize(const TRect& m, bool hasTitle) {
    return TRect{m.left, m.top, m.right + 20, m.bottom + (hasTitle ? 38 : 18)};
}

TRect PrefsHintPlacement(const TRect& r, int desktopWidth, int desktopHeight) {
    TRect p = r;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (p.bottom > desktopHeight) {
        p.top = desktopHeight - h;
        p.bottom = p.top + h;
    }
    if (p.right > desktopWidth) {
        p.left = desktopWidth - w;
        p.right = p.left + w;
    }
    return p;
}
