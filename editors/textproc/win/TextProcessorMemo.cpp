/*
 * Connects the rule engine, which works on plain strings, to a syntax memo. A run takes the memo's
 * text and selection, lets RunReplaceGroup compute the new range with patterns compiled here, and
 * writes back only the part that changed. The menu and short cut functions do not run anything:
 * both identify a group by its index in mr.groups, which the caller can then pass on to
 * RunGroupInMemo.
 */
#include "editors/textproc/win/TextProcessorMemo.h"

#include <algorithm>
#include <vector>

#include "Scintilla.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/vcl/win/Menus.h"

namespace qv {

namespace {

class TPcrePattern final : public TRulePattern {
public:
    TPcrePattern(const std::wstring& p, bool cs) {
        o_.text = p;
        o_.matchCase = cs;
        o_.regex = true;
        TSearchMatch probe;
        FindTextIn(L"", 0, 0, o_, probe); // compiles: a bad pattern throws here
    }
    bool Find(const std::wstring& t, std::size_t from, TPatternMatch& m) override {
        TSearchMatch x;
        if (!FindTextIn(t, from, t.size(), o_, x)) return false;
        m = {x.pos, x.len};
        return true;
    }
    std::wstring Expand(const std::wstring& t, const TPatternMatch& m, const std::wstring& tmpl) override {
        return ReplacementFor(t, TSearchMatch{m.pos, m.len}, o_, tmpl);
    }

private:
    TSearchOptions o_;
};

} // namespace

const TPatternCompiler& MemoRegexCompiler() {
    static const TPatternCompiler c = [](const std::wstring& p, bool cs) -> std::unique_ptr<TRulePattern> {
        return std::make_unique<TPcrePattern>(p, cs);
    };
    return c;
}

TProcessResult RunGroupInMemo(HWND memo, const TReplaceGroup& g) {
    TProcessResult r;
    if (!memo || ::SendMessageW(memo, SCI_GETREADONLY, 0, 0)) return r;
    const std::wstring text = MemoText(memo);
    DWORD s = 0, e = 0;
    ::SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    // The whole computation runs on the copied text, so an exception from a pattern leaves the
    // memo unchanged. The range in the result refers to the old text.
    r = RunReplaceGroup(g, text, s, e, MemoRegexCompiler());
    if (!r.applied) return r;
    // Only the stretch that differs is replaced, so marks and folds elsewhere stay.
    const std::wstring_view before(text.data() + r.rangeStart, r.rangeEnd - r.rangeStart);
    const std::wstring_view after(r.newRange);
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    std::size_t tail = 0;
    // The common end is limited to what the common start left over, so the two never overlap. From
    // "abcd" to "abXd" head is 2 and tail is 1, and only "c" is replaced. From "aa" to "aaa" head
    // is 2 and tail is 0, so one "a" is inserted.
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // When old and new text are equal no edit is made and no undo step appears, but the selection
    // is still set below.
    if (head + tail < before.size() || head + tail < after.size()) {
        const std::wstring with(after.substr(head, after.size() - head - tail));
        ::SendMessageW(memo, SCI_BEGINUNDOACTION, 0, 0);
        ::SendMessageW(memo, EM_SETSEL, WPARAM(r.rangeStart + head), LPARAM(r.rangeEnd - tail));
        ::SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(with.c_str()));
        ::SendMessageW(memo, SCI_ENDUNDOACTION, 0, 0);
    }
    ::SendMessageW(memo, EM_SETSEL, WPARAM(r.selStart), LPARAM(r.selEnd));
    ::SendMessageW(memo, SCI_SCROLLCARET, 0, 0);
    return r;
}

bool GroupRunsOn(const TReplaceGroup& g, HWND memo) {
    if (!memo || ::SendMessageW(memo, SCI_GETREADONLY, 0, 0)) return false;
    if (g.target != rtSelection) return true;
    DWORD s = 0, e = 0;
    ::SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return s != e;
}

int FillTextProcessorMenu(HMENU menu, const TMultiReplace& mr, UINT firstId, HWND memo) {
    while (::GetMenuItemCount(menu) > 0) ::DeleteMenu(menu, 0, MF_BYPOSITION); // frees the submenus
    std::vector<std::pair<std::wstring, HMENU>> cats;
    int added = 0;
    // The item id is built from the index in mr.groups, not from a count of items. Groups without
    // a category therefore leave gaps, and the returned count must not be used to work out the
    // highest id.
    for (std::size_t i = 0; i < mr.groups.size(); ++i) {
        const TReplaceGroup& g = mr.groups[i];
        if (g.category.empty()) continue;
        auto it = std::find_if(cats.begin(), cats.end(), [&](const auto& c) { return c.first == g.category; });
        if (it == cats.end()) {
            HMENU sub = ::CreatePopupMenu();
            ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), g.category.c_str());
            it = cats.insert(cats.end(), {g.category, sub});
        }
        std::wstring caption = g.displayName;
        // Menus show the text after a tab in a right-hand column.
        if (g.shortcut) caption += L"\t" + ShortCutToText(TShortCut(g.shortcut));
        ::AppendMenuW(it->second, MF_STRING | (GroupRunsOn(g, memo) ? 0 : MF_GRAYED), firstId + UINT(i),
                      caption.c_str());
        ++added;
    }
    return added;
}

int GroupOfKey(const TMultiReplace& mr, const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return -1;
    const int vk = int(msg.wParam & 0xFF);
    // A modifier pressed alone is not a short cut; it only counts together with another key.
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return -1;
    // The code is the virtual key with modifier bits added, the form in which groups store theirs:
    // Ctrl+Shift+F is 'F' | scShift | scCtrl. The comparison is exact, so an extra modifier
    // prevents a match. If two groups share a short cut, the first one wins.
    int sc = vk;
    if (::GetKeyState(VK_SHIFT) < 0) sc |= scShift;
    if (::GetKeyState(VK_CONTROL) < 0) sc |= scCtrl;
    if (::GetKeyState(VK_MENU) < 0) sc |= scAlt;
    for (std::size_t i = 0; i < mr.groups.size(); ++i)
        if (mr.groups[i].shortcut != 0 && mr.groups[i].shortcut == sc) return int(i);
    return -1;
}

} // namespace qv
