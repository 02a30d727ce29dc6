/*
 * Edits a set of text replacement groups in a working copy, Comp, shown as a tree of groups, rules
 * and nested rules. A tree node and its data are linked by a path of sibling indexes: a selection
 * becomes a path, the path finds the group or rule, and SelectionChanged fills the matching panel
 * from it. Field edits go the other way through GroupChanged and RuleChanged, with FSelfChange
 * keeping the two directions apart. Commands that add, remove or reorder nodes change Comp first
 * and then rebuild the tree with Reselect, so tree and data must agree whenever a path is used.
 * The driver at the end calls the same methods as the controls.
 */
#include "editors/textproc/win/MultiReplaceDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "editors/textproc/TextProcessor.h"
#include "editors/textproc/win/TextProcessorMemo.h"
#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Subclass.h"
#include "Scintilla.h"
#include "ui/synedit/win/RegexStyler.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

class TMultiReplaceDlgQV;

// Drags a rule node inside the tree: the node under the pointer is marked as the drop target
// and expands; releasing the button drops there (Ctrl held: a copy). Esc or a lost capture
// cancels.
class TRuleDrag final : public TSubclass {
public:
    // With the mouse captured, moves and the button release still arrive when the pointer has left
    // the tree.
    TRuleDrag(HWND tree, std::function<void(TTreeNode*, bool)> drop, std::function<TTreeNode*(POINT)> at)
        : TSubclass(tree), FDrop(std::move(drop)), FAt(std::move(at)) {
        ::SetCapture(tree);
    }
    bool Done() const { return FDone; }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_MOUSEMOVE: {
                TTreeNode* n = FAt({GET_X_LPARAM_(lParam), GET_Y_LPARAM_(lParam)});
                ::SendMessageW(wnd, TVM_SELECTITEM, TVGN_DROPHILITE,
                               reinterpret_cast<LPARAM>(n ? n->ItemId() : nullptr));
                if (n && !n->Expanded()) n->Expand();
                return 0;
            }
            // The target is looked up and the drop mark cleared before FDrop runs, because a
            // successful drop rebuilds the tree and its nodes.
            case WM_LBUTTONUP: {
                TTreeNode* n = FAt({GET_X_LPARAM_(lParam), GET_Y_LPARAM_(lParam)});
                Finish();
                if (n) FDrop(n, (wParam & MK_CONTROL) != 0);
                return 0;
            }
            case WM_KEYDOWN:
                if (wParam == VK_ESCAPE) Finish();
                return 0;
            case WM_CAPTURECHANGED:
                if (!FDone) Finish();
                break;
            default:
                break;
        }
        return TSubclass::WndProc(msg, wParam, lParam);
    }

private:
    // The cast to short keeps the sign: with the mouse captured, a pointer left of the tree gives
    // a low word such as 0xFFFB, which must become -5 and not 65531.
    static int GET_X_LPARAM_(LPARAM l) { return int(short(LOWORD(l))); }
    static int GET_Y_LPARAM_(LPARAM l) { return int(short(HIWORD(l))); }
    // FDone is set first because ReleaseCapture sends WM_CAPTURECHANGED at once, and that branch
    // would otherwise call Finish again. When the capture has already gone to another window,
    // nothing is released.
    void Finish() {
        FDone = true;
        ::SendMessageW(wnd, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        if (::GetCapture() == wnd) ::ReleaseCapture();
    }
    std::function<void(TTreeNode*, bool)> FDrop;
    std::function<TTreeNode*(POINT)> FAt;
    bool FDone = false;
};

// A syntax memo for a pattern, its replacement or a comment, coloured by its kind.
class TPatternBox {
public:
    TPatternBox(TWinControl* parent, int x, int y, int w, int h, std::function<void()> changed) {
        // The window below is created by class name, so the class has to be registered before it.
        RegisterSynMemoClasses();
        FWnd = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, x, y, w, h, parent->Handle(),
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // Without a window there is no styler either; SetKind then does nothing and Kind reports
        // plain.
        if (!FWnd) return;
        SetMemoGutter(FWnd, false);
        ::SendMessageW(FWnd, SCI_SETHSCROLLBAR, 0, 0);
        ::SendMessageW(FWnd, SCI_SETMARGINLEFT, 0, 2);
        FStyler = std::make_unique<TRegexStyler>(FWnd);
        FStyler->OnChange = std::move(changed);
    }
    HWND Handle() const { return FWnd; }
    std::wstring GetText() const {
        const int n = ::GetWindowTextLengthW(FWnd);
        // One extra character leaves room for the terminating null that GetWindowTextW writes. For
        // "abc" n is 3, the buffer holds 4, and the resize to the 3 characters copied drops the
        // null again.
        std::wstring t(std::size_t(n) + 1, L'\0');
        t.resize(std::size_t(::GetWindowTextW(FWnd, t.data(), n + 1)));
        return t;
    }
    // The undo buffer is emptied so that Undo in the box cannot bring back the text of the rule or
    // group shown before.
    void SetCaption(const std::wstring& t) const {
        ::SetWindowTextW(FWnd, t.c_str());
        ::SendMessageW(FWnd, SCI_EMPTYUNDOBUFFER, 0, 0);
    }
    // UpdateHighlighting calls this on each rule edit, so a kind that is already set is passed
    // over.
    void SetKind(TRegexStyler::TKind k) const {
        if (FStyler && FStyler->Kind() != k) FStyler->SetKind(k);
    }
    TRegexStyler::TKind Kind() const { return FStyler ? FStyler->Kind() : TRegexStyler::kPlain; }

private:
    HWND FWnd = nullptr;
    std::unique_ptr<TRegexStyler> FStyler;
};

// The form behind both ExecuteMultiReplaceDlg and the driver. Much of it is public because the
// driver reaches straight into its fields and commands.
class TMultiReplaceDlgQV : public TForm {
public:
    TMultiReplace Comp; // the copy the dialog edits
    // Takes the question and returns a modal result; DeleteNode goes on only with mrYes.
    // AnswerQuestions puts another function here, so a deletion can run without a message box.
    std::function<int(const std::wstring&)> Confirm = [](const std::wstring& text) {
        return MessageDlg(text, mtConfirmation, mbYesNo);
    };

    explicit TMultiReplaceDlgQV(const TMultiReplace& mr) : TForm(nullptr), Comp(mr) {
        SetCaption(L"Advanced Text Processor Options");
        SetPosition(poScreenCenter);
        HandleNeeded();
        SetClientWidth(492);
        SetClientHeight(386);
        int x = 6;
        // Places a toolbar button at x and moves x on by its width plus 2: Load at 6, Save at 70,
        // then x is 134 and the extra 8 puts Move Up at 142. The handler copies run, since it
        // outlives this call.
        const auto tool = [&](const wchar_t* caption, int w, std::function<void()> run) {
            auto* b = new TButton(this);
            b->SetParent(this);
            b->SetCaption(caption);
            b->SetBounds(x, 6, w, 24);
            b->OnClick = [run](TObject*) { run(); };
            x += w + 2;
            return b;
        };
        tool(L"Load...", 62, [this] { Load(); });
        tool(L"Save...", 62, [this] { Save(); });
        x += 8;
        FUp = tool(L"Move Up", 66, [this] { Move(-1); });
        FDown = tool(L"Move Down", 74, [this] { Move(1); });
        x += 8;
        tool(L"New Group", 74, [this] { AddGroup(); });
        FAddChild = tool(L"New Rule", 64, [this] { AddChild(); });
        TV = new TTreeView(this);
        TV->SetParent(this);
        TV->SetBounds(6, 36, 180, 306);
        TV->OnChange = [this](TObject*) { SelectionChanged(); };
        TV->FSelectionAlwaysVisible = true;
        TV->OnStartDrag = [this](TTreeNode* n) { StartDrag(n); };
        // The delete command sits under the tree, where the toolbar has no room left.
        auto* del = new TButton(this);
        del->SetParent(this);
        del->SetCaption(L"Delete Node");
        del->SetBounds(6, 348, 90, 25);
        del->OnClick = [this](TObject*) { DeleteNode(); };
        FDeleteButton = del;
        // The two panels cover the same rectangle; SelectionChanged shows one of them or neither.
        BuildGroupPanel();
        BuildRulePanel();
        FPreviewButton = new TButton(this);
        FPreviewButton->SetParent(this);
        FPreviewButton->SetCaption(L"Preview... >>");
        FPreviewButton->SetBounds(192, 348, 96, 25);
        FPreviewButton->OnClick = [this](TObject*) { ShowPreview(); };
        auto* ok = new TButton(this);
        ok->SetParent(this);
        ok->SetCaption(L"&OK");
        ok->SetBounds(326, 348, 78, 25);
        ok->FModalResult = mrOk;
        ok->SetDefault(true);
        auto* cancel = new TButton(this);
        cancel->SetParent(this);
        cancel->SetCaption(L"&Cancel");
        cancel->SetBounds(408, 348, 78, 25);
        cancel->FModalResult = mrCancel;
        cancel->FCancel = true;
        // These come last because SelectionChanged writes to the panels, the buttons and the tree,
        // which must all exist by then.
        FillTree();
        SelectionChanged();
    }

    // The path of a node: its index among its siblings, from the top level down.
    std::vector<int> PathOf(TTreeNode* n) const {
        // Built from the node upwards, each index going in at the front: the third sub-rule of the
        // second rule in the first group adds 2, then 1, then 0, giving {0, 1, 2}. A null node
        // gives an empty path. The sibling searches have no end test, so the node must still be in
        // the tree.
        std::vector<int> p;
        for (; n; n = n->Parent()) {
            int i = 0;
            if (TTreeNode* parent = n->Parent()) {
                while (parent->Item(i) != n) ++i;
            } else {
                while (TV->TopItem(i) != n) ++i;
            }
            p.insert(p.begin(), i);
        }
        return p;
    }
    // The reverse of PathOf. An empty path or an index outside the siblings gives nullptr, which
    // Reselect passes on to clear the selection.
    TTreeNode* NodeAt(const std::vector<int>& p) const {
        TTreeNode* n = nullptr;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const int count = k == 0 ? TV->TopCount() : n->Count();
            if (p[k] < 0 || p[k] >= count) return nullptr;
            n = k == 0 ? TV->TopItem(p[k]) : n->Item(p[k]);
        }
        return n;
    }
    std::vector<int> SelectedPath() const { return TV->Selected() ? PathOf(TV->Selected()) : std::vector<int>{}; }
    // Looks at the first index alone, so a rule's path gives the group that holds the rule;
    // Transform relies on this. The pointer holds until Comp.groups is changed.
    TReplaceGroup* GroupAt(const std::vector<int>& p) {
        return !p.empty() && p[0] < int(Comp.groups.size()) ? &Comp.groups[std::size_t(p[0])] : nullptr;
    }
    // The rule list holding the node at p (a rule path), or nullptr.
    std::vector<TReplaceItem>* ListOf(const std::vector<int>& p) {
        TReplaceGroup* g = GroupAt(p);
        if (!g || p.size() < 2) return nullptr;
        std::vector<TReplaceItem>* list = &g->rules;
        // Stops one index short, since the last one names the item within the returned list. For
        // {0, 2, 1} the loop steps once, into the sub-rules of rule 2, and leaves 1 to the caller;
        // for {0, 2} it does not run and the group's own rules are returned.
        for (std::size_t k = 1; k + 1 < p.size(); ++k) {
            if (p[k] >= int(list->size())) return nullptr;
            list = &(*list)[std::size_t(p[k])].subRules;
        }
        return list;
    }
    // A group's path gives nullptr here, because ListOf wants at least two indexes.
    TReplaceItem* RuleAt(const std::vector<int>& p) {
        std::vector<TReplaceItem>* list = ListOf(p);
        return list && p.back() < int(list->size()) ? &(*list)[std::size_t(p.back())] : nullptr;
    }

    void FillTree() {
        // The handler is off while the tree is cleared and filled: SelectionChanged follows paths
        // into Comp without null checks, and a half-built tree would not match it.
        TV->OnChange = nullptr;
        TV->Clear();
        // A named std::function, because the lambda has to call itself for the nested rules.
        const std::function<void(TTreeNode*, const std::vector<TReplaceItem>&)> rules =
            [&](TTreeNode* parent, const std::vector<TReplaceItem>& list) {
                for (const TReplaceItem& r : list) rules(TV->AddChild(parent, r.findText), r.subRules);
            };
        for (const TReplaceGroup& g : Comp.groups) {
            TTreeNode* n = TV->AddChild(nullptr, g.displayName);
            rules(n, g.rules);
            n->Expand(true);
        }
        TV->OnChange = [this](TObject*) { SelectionChanged(); };
    }
    // The path must be in terms of the indexes after the change, as the tree is rebuilt from Comp
    // before the lookup. SelectionChanged is called directly too, so the panels and buttons are
    // right even if setting the selection raises no event.
    void Reselect(const std::vector<int>& p) {
        FillTree();
        TV->SetSelected(NodeAt(p));
        SelectionChanged();
    }

    void SelectionChanged() {
        const std::vector<int> p = SelectedPath();
        // The level is -1 for no selection, 0 for a group and 1 or more for a rule: {} gives -1,
        // {0} gives 0, {0, 1} gives 1.
        const int level = p.empty() ? -1 : int(p.size()) - 1;
        FGroupPanel->SetVisible(level == 0);
        FRulePanel->SetVisible(level > 0);
        // Filling a field can raise its change event. Without this flag the first caption set
        // would make GroupChanged copy the other fields, still showing the previous group, into
        // the new one.
        FSelfChange = true;
        if (level == 0) {
            // Dereferenced unchecked: the path comes from the tree, which mirrors Comp. The same
            // holds for RuleAt below.
            const TReplaceGroup& g = *GroupAt(p);
            FName->SetCaption(g.displayName);
            FCategory->Items()->Clear();
            for (const std::wstring& c : MultiReplaceCategories(Comp)) FCategory->Items()->Add(c);
            FCategory->SetCaption(g.category);
            ::SendMessageW(FHotKey, HKM_SETHOTKEY, HotKeyWord(g.shortcut), 0);
            FTarget->SetItemIndex(g.target);
            FCondition->SetCaption(g.condition);
            FNotes->SetCaption(g.notes);
        } else if (level > 0) {
            const TReplaceItem& r = *RuleAt(p);
            FFind->SetCaption(r.findText);
            FReplace->SetCaption(r.replaceText);
            FPass->SetCaption(std::to_wstring(r.passNumber));
            for (int b = 0; b < 6; ++b) FFlags[b]->SetChecked((r.flags & (1 << b)) != 0);
            // Reads the check boxes, so it has to follow the loop that sets them.
            UpdateHighlighting();
        }
        FSelfChange = false;
        FAddChild->SetEnabled(level >= 0);
        FDeleteButton->SetEnabled(level >= 0);
        // The number of siblings, which decides how far the node can move. With 3 siblings, index
        // 0 cannot go up and index 2 cannot go down, as 2 + 1 is not below 3. The level test comes
        // first in each condition because back() on an empty path is undefined.
        const std::size_t count = level == 0 ? Comp.groups.size() : level > 0 ? ListOf(p)->size() : 0;
        FUp->SetEnabled(level >= 0 && p.back() > 0);
        FDown->SetEnabled(level >= 0 && std::size_t(p.back()) + 1 < count);
    }

    void GroupChanged() {
        const std::vector<int> p = SelectedPath();
        // Besides the panel being filled, this covers a change that arrives while no group is
        // selected, such as during construction when the tree is still empty.
        if (FSelfChange || p.size() != 1) return;
        TReplaceGroup& g = *GroupAt(p);
        g.displayName = FName->GetText();
        g.category = FCategory->GetText();
        // An index of -1 means no item is chosen; the group then keeps the target it had.
        if (FTarget->ItemIndex() >= 0) g.target = FTarget->ItemIndex();
        g.shortcut = ShortCutOfHotKey();
        g.condition = FCondition->GetText();
        g.notes = FNotes->GetText();
        // Just the text changes, so every path stays valid and the node is renamed in place
        // instead of refilling the tree.
        TV->Selected()->Text = g.displayName;
        RenameNode(TV->Selected());
    }
    void RuleChanged() {
        const std::vector<int> p = SelectedPath();
        if (FSelfChange || p.size() < 2) return;
        TReplaceItem& r = *RuleAt(p);
        r.findText = FFind->GetText();
        r.replaceText = FReplace->GetText();
        // _wtoi gives 0 for an empty or non-numeric box, so clearing the field stores pass 0.
        r.passNumber = _wtoi(FPass->GetText().c_str());
        // Rebuilt from zero out of the six boxes: box 0 and box 3 checked give 1 | 8 = 9. A bit
        // above the sixth in the old value is not carried over.
        uint8_t f = 0;
        for (int b = 0; b < 6; ++b)
            if (FFlags[b]->Checked()) f |= uint8_t(1 << b);
        r.flags = f;
        TV->Selected()->Text = r.findText;
        RenameNode(TV->Selected());
        UpdateHighlighting();
    }
    // The flags' check boxes in bit order: regular expression in find and in replace, keep
    // position, case sensitive, word breaks, find only.
    // The find text is coloured as a regular expression with rfRegularExpr, the replace text as
    // a template with rfReplaceTemplate as well; else both are plain.
    void UpdateHighlighting() {
        // Turning box 0 off disables box 1 but leaves its check, so the flag stays stored and
        // takes effect again when box 0 comes back on. With box 1 alone checked, RuleChanged
        // stores 2 and both texts are coloured plain.
        const bool regex = FFlags[0]->Checked();
        FFlags[1]->SetEnabled(regex);
        FFind->SetKind(regex ? TRegexStyler::kRegex : TRegexStyler::kPlain);
        FReplace->SetKind(regex && FFlags[1]->Checked() ? TRegexStyler::kTemplate : TRegexStyler::kPlain);
    }

    // The new group goes to the end whatever is selected, and becomes the selection.
    void AddGroup() {
        Comp.groups.push_back({L"New group"});
        Reselect({int(Comp.groups.size()) - 1});
    }
    void AddChild() {
        std::vector<int> p = SelectedPath();
        if (p.empty()) return;
        // A selected group gets a new top-level rule, a selected rule gets a sub-rule. With {0, 1}
        // selected and two sub-rules present, the new one is selected as {0, 1, 2}.
        std::vector<TReplaceItem>& list = p.size() == 1 ? GroupAt(p)->rules : RuleAt(p)->subRules;
        list.push_back({});
        p.push_back(int(list.size()) - 1);
        Reselect(p);
    }
    void DeleteNode() {
        std::vector<int> p = SelectedPath();
        if (p.empty()) return;
        const bool group = p.size() == 1;
        if (Confirm(group ? L"Do you want to delete the current group?" : L"Do you want to delete the current item?") !=
            mrYes)
            return;
        // Erasing the element takes everything nested in it along, since rules and sub-rules are
        // held by value. Afterwards nothing is selected.
        if (group)
            Comp.groups.erase(Comp.groups.begin() + p[0]);
        else
            ListOf(p)->erase(ListOf(p)->begin() + p.back());
        Reselect({});
    }
    // Swaps the node with a neighbour in the same list, so it cannot leave its group or parent
    // rule; its sub-rules move with it. The range is checked here as well as by the enabled
    // buttons, because the driver calls this directly.
    void Move(int by) {
        std::vector<int> p = SelectedPath();
        if (p.empty()) return;
        const int i = p.back(), j = i + by;
        if (p.size() == 1) {
            if (j < 0 || j >= int(Comp.groups.size())) return;
            std::swap(Comp.groups[std::size_t(i)], Comp.groups[std::size_t(j)]);
        } else {
            std::vector<TReplaceItem>& list = *ListOf(p);
            if (j < 0 || j >= int(list.size())) return;
            std::swap(list[std::size_t(i)], list[std::size_t(j)]);
        }
        p.back() = j;
        Reselect(p);
    }
    void Load() {
        TOpenDialog d(this);
        d.FDefaultExt = L".mrt";
        d.FFilter = L"Multi-Replace Configuration (*.mrt)|*.mrt";
        if (!d.Execute()) return;
        // Only EMultiReplaceFile is turned into a message; other exceptions pass through.
        try {
            LoadMultiReplaceFile(Comp, d.FFileName);
        } catch (const EMultiReplaceFile& e) {
            MessageDlg(ExceptionText(e), mtError, TMsgDlgButtons{mbOK});
        }
        // Runs after a failed load too, so the tree shows whatever Comp holds by then.
        Reselect({});
    }
    void Save() {
        TSaveDialog d(this);
        d.FDefaultExt = L".mrt";
        d.FFilter = L"Multi-Replace Configuration (*.mrt)|*.mrt";
        d.FOptions.Include(ofOverwritePrompt);
        if (!d.Execute()) return;
        try {
            // Writes the working copy, so edits not yet confirmed with OK reach the file, and
            // Cancel does not take them back from there.
            SaveMultiReplaceFile(Comp, d.FFileName);
        } catch (const EMultiReplaceFile& e) {
            MessageDlg(ExceptionText(e), mtError, TMsgDlgButtons{mbOK});
        }
    }
    // OK: a short cut changed last, with no other field after it, is kept too.
    void StoreShortCut() {
        const std::vector<int> p = SelectedPath();
        // With a rule selected the hot-key box does not belong to the selection, so it is not
        // read.
        if (p.size() == 1) GroupAt(p)->shortcut = ShortCutOfHotKey();
    }

    // The preview: the selected node's group transforms the source pane's text into the
    // result pane, beside the dialog.
    void ShowPreview() {
        // The preview form and its controls are made once and kept, so the source text is still
        // there at the next opening.
        if (!FPreviewForm) {
            FPreviewForm = new TForm(this);
            TForm* f = FPreviewForm;
            f->SetCaption(L"Preview");
            // The window must exist before its owner can be set. Being owned by the dialog's
            // window keeps the preview above it.
            f->HandleNeeded();
            ::SetWindowLongPtrW(f->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Handle()));
            // These bounds are provisional; LayoutPreview sets the real ones from the client area.
            FSourceLabel = Put<TLabel>(f, L"Source text:", 6, 6, 120, 15);
            FResultLabel = Put<TLabel>(f, L"Result:", 6, 6, 120, 15);
            FSource = Put<TMemo>(f, L"", 6, 24, 100, 100);
            FResult = Put<TMemo>(f, L"", 6, 24, 100, 100);
            FTransform = Put<TButton>(f, L"Transform", 6, 6, 90, 25);
            FTransform->OnClick = [this](TObject*) { Transform(); };
        }
        // A maximized dialog would leave no room beside it and has to be restored before its
        // rectangle is read.
        if (WindowState() == wsMaximized) SetWindowState(wsNormal);
        RECT r{};
        ::GetWindowRect(Handle(), &r);
        // Moving the dialog left by half its width centres the pair where the dialog stood: at 400
        // with width 500 it goes to 150 and the preview to 650, together 150 to 1150 around the
        // old centre, 650.
        const int w = r.right - r.left, h = r.bottom - r.top, left = r.left - w / 2;
        ::SetWindowPos(Handle(), nullptr, left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetWindowPos(FPreviewForm->Handle(), nullptr, left + w, r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        LayoutPreview();
        FPreviewForm->Show();
    }
    void LayoutPreview() {
        RECT c{};
        ::GetClientRect(FPreviewForm->Handle(), &c);
        // A client area of 603 by 337 gives part 300 and bottom 300: the source pane spans 6 to
        // 300, the result pane 303 to 597, and the button 306 to 331, leaving a margin of 6 at the
        // right and below.
        const int part = (c.right - 3) / 2, bottom = c.bottom - 37;
        FSourceLabel->SetBounds(6, 6, part - 6, 15);
        FSource->SetBounds(6, 24, part - 6, bottom - 24);
        FResultLabel->SetBounds(part + 3, 6, part - 6, 15);
        FResult->SetBounds(part + 3, 24, c.right - part - 9, bottom - 24);
        FTransform->SetBounds(c.right - 96, bottom + 6, 90, 25);
    }
    void Transform() {
        // Any rule's path leads to its group, so the whole group runs even when one rule is
        // selected. It runs from Comp, so edits count before OK.
        const std::vector<int> p = SelectedPath();
        const TReplaceGroup* g = GroupAt(p);
        if (!g) return;
        const std::wstring text = FSource->GetText();
        // The result pane is written after the run succeeds; a group that throws leaves the
        // previous result standing.
        try {
            FResult->SetCaption(ProcessedText(text, RunReplaceGroup(*g, text, 0, text.size(), MemoRegexCompiler())));
        } catch (const std::exception& e) {
            MessageDlg(L"The group cannot run: " + ExceptionText(e), mtError, TMsgDlgButtons{mbOK});
        }
    }

    // Drag and drop of rules: only the selected node, only a rule, only onto another node.
    void StartDrag(TTreeNode* n) {
        if (!n) return;
        // DropRule takes the dragged rule from the selection, so the node under the drag must be
        // the selected one.
        TV->SetSelected(n);
        if (SelectedPath().size() < 2) return;
        // The old drag object goes first; assignment alone would build the new one while the old
        // one still stood on the same tree.
        FDrag.reset();
        // The target becomes a path before DropRule runs, since node pointers do not survive the
        // refill that ends a drop.
        FDrag = std::make_unique<TRuleDrag>(
            TV->Handle(), [this](TTreeNode* target, bool copy) { DropRule(PathOf(target), copy); },
            [this](POINT p) { return TV->NodeAt(p); });
    }
    // Adds a copy of the selected rule to the target group's rules (target level 0) or to the
    // target rule's sub-rules; without copy the dragged rule then goes, so the drop moves it.
    // A move into the rule's own sub-rules is refused: the copy would go with it.
    bool DropRule(const std::vector<int>& to, bool copy) {
        const std::vector<int> from = SelectedPath();
        if (from.size() < 2 || to.empty() || to == from) return false;
        // True when the target path starts with the dragged one: {0, 1, 0} lies inside {0, 1}.
        const bool inside = to.size() > from.size() && std::equal(from.begin(), from.end(), to.begin());
        if (inside && !copy) return false;
        // Taken by value, as the push_back below may move the storage the rule lives in. It also
        // lets a rule be copied into its own sub-rules without containing itself.
        const TReplaceItem dragged = *RuleAt(from);
        std::vector<TReplaceItem>* list = to.size() == 1 ? (GroupAt(to) ? &GroupAt(to)->rules : nullptr)
                                                         : (RuleAt(to) ? &RuleAt(to)->subRules : nullptr);
        if (!list) return false;
        // Appending at the end shifts no existing index, so the path in from stays right for the
        // removal.
        list->push_back(dragged);
        std::vector<int> added = to;
        added.push_back(int(list->size()) - 1);
        if (!copy) {
            // The list is looked up again by path because the push_back may have moved it.
            ListOf(from)->erase(ListOf(from)->begin() + from.back());
            // The nodes after the removed one move up by one, the new one's path too.
            const std::size_t d = from.size() - 1;
            // Moving {0, 1} onto {0, 2} first adds {0, 2, k}; removing index 1 turns the target
            // into {0, 1}, so the new path becomes {0, 1, k}. The path is left alone when it
            // branches off earlier or lies before the removed node.
            if (added.size() > d && std::equal(from.begin(), from.begin() + std::ptrdiff_t(d), added.begin()) &&
                added[d] > from[d])
                --added[d];
        }
        Reselect(added);
        return true;
    }

    TTreeView* TV = nullptr;
    std::unique_ptr<TRuleDrag> FDrag;
    TForm* FPreviewForm = nullptr; // owned by the dialog, made on first use
    // Null until ShowPreview has run once; Transform needs both.
    TMemo *FSource = nullptr, *FResult = nullptr;
    TPanel *FGroupPanel = nullptr, *FRulePanel = nullptr;
    TEdit *FName = nullptr, *FPass = nullptr;
    TComboBox *FCategory = nullptr, *FTarget = nullptr;
    TMemo* FNotes = nullptr;
    // Not components with an owner, so the dialog holds them itself. As members they are destroyed
    // before the TForm base.
    std::unique_ptr<TPatternBox> FCondition, FFind, FReplace;
    // The index is the bit number in the rule's flags.
    TCheckBox* FFlags[6] = {};
    HWND FHotKey = nullptr;

private:
    // Set while SelectionChanged fills the panels; GroupChanged and RuleChanged then return
    // without storing.
    bool FSelfChange = false;
    TButton *FUp = nullptr, *FDown = nullptr, *FAddChild = nullptr, *FDeleteButton = nullptr, *FPreviewButton = nullptr;
    TButton* FTransform = nullptr;
    TLabel *FSourceLabel = nullptr, *FResultLabel = nullptr;

    // Sends the node's Text to the tree window. The const_cast is harmless because TVM_SETITEMW
    // only reads the string.
    void RenameNode(TTreeNode* n) {
        TVITEMW it{};
        it.mask = TVIF_TEXT;
        it.hItem = n->ItemId();
        it.pszText = const_cast<wchar_t*>(n->Text.c_str());
        ::SendMessageW(TV->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
    // The short-cut integer (virtual key with Shift 0x2000, Ctrl 0x4000, Alt 0x8000) and the
    // hot-key control's word (key, then HOTKEYF_ flags).
    static WPARAM HotKeyWord(int sc) {
        // Ctrl+Shift+R is 0x6052: the key 0x52 goes to the low byte and the two flags, 1 and 2, to
        // the high byte, giving 0x0352.
        BYTE mods = 0;
        if (sc & 0x2000) mods |= HOTKEYF_SHIFT;
        if (sc & 0x4000) mods |= HOTKEYF_CONTROL;
        if (sc & 0x8000) mods |= HOTKEYF_ALT;
        return MAKEWORD(sc & 0xFF, mods);
    }
    int ShortCutOfHotKey() const {
        // The reverse of HotKeyWord: 0x0352 gives 0x6052, and an empty control gives 0. Other flag
        // bits in the high byte are dropped.
        const WORD w = WORD(::SendMessageW(FHotKey, HKM_GETHOTKEY, 0, 0));
        int sc = LOBYTE(w);
        if (HIBYTE(w) & HOTKEYF_SHIFT) sc |= 0x2000;
        if (HIBYTE(w) & HOTKEYF_CONTROL) sc |= 0x4000;
        if (HIBYTE(w) & HOTKEYF_ALT) sc |= 0x8000;
        return sc;
    }
    // The dialog owns the control whichever parent it is shown on, so the preview's controls
    // belong to the dialog as well.
    template <class T>
    T* Put(TWinControl* parent, const wchar_t* caption, int x, int y, int w, int h) {
        auto* c = new T(this);
        c->SetParent(parent);
        c->SetCaption(caption);
        c->SetBounds(x, y, w, h);
        return c;
    }
    void Label(TWinControl* parent, const wchar_t* caption, int x, int y) {
        Put<TLabel>(parent, caption, x, y, 280, 15);
    }
    void BuildGroupPanel() {
        FGroupPanel = Put<TPanel>(this, L"", 192, 36, 294, 306);
        TPanel* g = FGroupPanel;
        Label(g, L"&Display name:", 4, 2);
        FName = Put<TEdit>(g, L"", 4, 18, 284, 23);
        Label(g, L"Ca&tegory:", 4, 46);
        FCategory = Put<TComboBox>(g, L"", 4, 62, 138, 23);
        Label(g, L"&Shortcut:", 150, 46);
        FHotKey = ::CreateWindowExW(0, HOTKEY_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 150, 62, 138,
                                    23, g->Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        Label(g, L"Target:", 4, 90);
        FTarget = Put<TComboBox>(g, L"", 4, 106, 284, 23);
        FTarget->FStyle = csDropDownList;
        // The item index is stored as the group's target, so the order here is part of the data:
        // picking the third item stores 2.
        for (const wchar_t* t : {L"Selection or text", L"Only whole text", L"Only selection", L"Selected lines"})
            FTarget->Items()->Add(t);
        Label(g, L"&Text Evaluation Condition (RegEx):", 4, 134);
        FCondition = std::make_unique<TPatternBox>(g, 4, 150, 284, 56, [this] { GroupChanged(); });
        FCondition->SetKind(TRegexStyler::kRegex);
        Label(g, L"&Comments:", 4, 210);
        FNotes = Put<TMemo>(g, L"", 4, 226, 284, 76);
        for (TWinControl* c : std::initializer_list<TWinControl*>{FName, FCategory, FTarget, FNotes})
            c->OnChange = [this](TObject*) { GroupChanged(); };
        FTarget->OnSelect = [this](TObject*) { GroupChanged(); };
    }
    void BuildRulePanel() {
        FRulePanel = Put<TPanel>(this, L"", 192, 36, 294, 306);
        TPanel* r = FRulePanel;
        Label(r, L"&Find text:", 4, 2);
        // A change raised while the panel is still being built finds no selected rule, so
        // RuleChanged returns before it touches the check boxes, which are still null.
        FFind = std::make_unique<TPatternBox>(r, 4, 18, 284, 60, [this] { RuleChanged(); });
        Label(r, L"&Replace text:", 4, 82);
        FReplace = std::make_unique<TPatternBox>(r, 4, 98, 284, 60, [this] { RuleChanged(); });
        Label(r, L"&Pass Number", 4, 166);
        FPass = Put<TEdit>(r, L"0", 90, 162, 50, 23);
        static const wchar_t* const captions[6] = {
            L"R&egular expression (in Find)", L"Re&gular expression (in Replace)",
            L"&Keep current position",        L"Case &sensitive",
            L"&Word breaks at bounds",        L"F&ind, but don't replace"};
        // Rows are 19 apart from 192, so the sixth ends at 305, just within the panel's height of
        // 306.
        for (int b = 0; b < 6; ++b) {
            FFlags[b] = Put<TCheckBox>(r, captions[b], 4, 192 + b * 19, 280, 18);
            FFlags[b]->OnClick = [this](TObject*) { RuleChanged(); };
        }
        for (TWinControl* c : std::initializer_list<TWinControl*>{FPass})
            c->OnChange = [this](TObject*) { RuleChanged(); };
    }
};

void TMultiReplaceDlgDriver::Select(const std::vector<int>& path) const {
    dlg->TV->SetSelected(dlg->NodeAt(path));
    dlg->SelectionChanged();
}
std::vector<int> TMultiReplaceDlgDriver::Selected() const { return dlg->SelectedPath(); }
void TMultiReplaceDlgDriver::NewGroup() const { dlg->AddGroup(); }
void TMultiReplaceDlgDriver::NewRule() const { dlg->AddChild(); }
void TMultiReplaceDlgDriver::DeleteNode() const { dlg->DeleteNode(); }
void TMultiReplaceDlgDriver::MoveUp() const { dlg->Move(-1); }
void TMultiReplaceDlgDriver::MoveDown() const { dlg->Move(1); }
// Fills the field and then calls the change handler itself, so the edit is stored whether or not
// the control raises an event. With no group selected the handler stores nothing.
void TMultiReplaceDlgDriver::SetGroupName(const std::wstring& s) const {
    dlg->FName->SetCaption(s);
    dlg->GroupChanged();
}
void TMultiReplaceDlgDriver::SetFindText(const std::wstring& s) const {
    dlg->FFind->SetCaption(s);
    dlg->RuleChanged();
}
void TMultiReplaceDlgDriver::SetFlags(uint8_t flags) const {
    // Bits above the sixth are ignored. The closing RuleChanged reads all the boxes together, so
    // it settles the stored value even if single boxes raised events on the way.
    for (int b = 0; b < 6; ++b) dlg->FFlags[b]->SetChecked((flags & (1 << b)) != 0);
    dlg->RuleChanged();
}
int TMultiReplaceDlgDriver::FindKind() const { return int(dlg->FFind->Kind()); }
int TMultiReplaceDlgDriver::ReplaceKind() const { return int(dlg->FReplace->Kind()); }
HWND TMultiReplaceDlgDriver::FindBox() const { return dlg->FFind->Handle(); }
bool TMultiReplaceDlgDriver::GroupPanelShown() const { return dlg->FGroupPanel->Visible(); }
bool TMultiReplaceDlgDriver::RulePanelShown() const { return dlg->FRulePanel->Visible(); }
std::wstring TMultiReplaceDlgDriver::TreeText() const {
    std::wstring out;
    // Depth first, a node before its children, so the lines follow the order of a fully expanded
    // tree.
    const std::function<void(TTreeNode*, int)> walk = [&](TTreeNode* n, int depth) {
        out += std::wstring(std::size_t(depth) * 2, L' ') + n->Text + L"\n";
        for (int i = 0; i < n->Count(); ++i) walk(n->Item(i), depth + 1);
    };
    for (int i = 0; i < dlg->TV->TopCount(); ++i) walk(dlg->TV->TopItem(i), 0);
    return out;
}
// A reference into the dialog: it shows later edits and ends with the form.
const TMultiReplace& TMultiReplaceDlgDriver::Copy() const { return dlg->Comp; }
TForm* TMultiReplaceDlgDriver::Preview(const std::wstring& source) const {
    dlg->ShowPreview();
    dlg->FSource->SetCaption(source);
    return dlg->FPreviewForm;
}
bool TMultiReplaceDlgDriver::DropRule(const std::vector<int>& target, bool copy) const {
    return dlg->DropRule(target, copy);
}
// Preview has to be called first, as it creates both panes. If no node is selected or the run
// fails, the pane's earlier text comes back.
std::wstring TMultiReplaceDlgDriver::Transform() const {
    dlg->Transform();
    return dlg->FResult->GetText();
}
void TMultiReplaceDlgDriver::AnswerQuestions(std::function<int(const std::wstring&)> answer) const {
    dlg->Confirm = std::move(answer);
}

TMultiReplaceDlgDriver CreateMultiReplaceDlg(const TMultiReplace& mr) {
    auto* d = new TMultiReplaceDlgQV(mr);
    // Both fields point at the same object, so dlg is dead once the form is destroyed.
    return {d, d};
}

bool ExecuteMultiReplaceDlg(TMultiReplace& mr) {
    std::unique_ptr<TMultiReplaceDlgQV> d(new TMultiReplaceDlgQV(mr));
    if (d->ShowModal() != mrOk) return false;
    // Must come before the copy below, or the short cut read here would miss the caller's data. On
    // any result but OK, mr is left untouched.
    d->StoreShortCut();
    mr = d->Comp;
    return true;
}

} // namespace qv
