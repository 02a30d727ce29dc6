// The shared memo context menu and its bindings.
#include "ui/synedit/win/EditorMenu.h"

#include <vector>

#include "Scintilla.h"
#include "foundation/Errors.h"
#include "ui/synedit/KeyMap.h"
#include "ui/synedit/win/EditorPictures.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/vcl/win/Menus.h"

namespace qv {

namespace {

// The two window properties tie a hooked memo to this code: kProp holds the window procedure that
// MemoProc replaced, kMenuProp the TEditorMenu that did it. A non-null kProp also marks a memo as
// already hooked.
const wchar_t* kProp = L"QvEditorMenuProc";
const wchar_t* kMenuProp = L"QvEditorMenu";

LRESULT Sci(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

// An item runs one of the memo's own commands, or a view toggle of its own.
struct TItemDef {
    const wchar_t* caption;
    int command;
    bool (*checked)(HWND memo); // a checked item: whether its mode is on
    // Stays -1 for the separators, which name no picture.
    int picture = -1;           // the action's picture in the shared ilEditor
};

// The order is a contract: the constructor adds one menu item per row and Update pairs row i with
// item i. The click handlers keep pointers to the rows, so the table must outlive the menu.
const TItemDef kItems[] = {
    {L"Copy", ecCopy, nullptr, eaCopy},
    {L"Cut", ecCut, nullptr, eaCut},
    {L"Paste", ecPaste, nullptr, eaPaste},
    {L"Delete", ecDeleteChar, nullptr, eaDelete},
    {L"Select All", ecSelectAll, nullptr, eaSelectAll},
    {L"-", ecNoCommand, nullptr},
    {L"Undo", ecUndo, nullptr, eaUndo},
    {L"Redo", ecRedo, nullptr, eaRedo},
    {L"-", ecNoCommand, nullptr},
    {L"Indent", ecIndent, nullptr, eaIndent},
    {L"Unindent", ecUnindent, nullptr, eaUnindent},
    {L"-", ecNoCommand, nullptr},
    {L"Find", ecFind, nullptr, eaFind},
    {L"Replace", ecReplace, nullptr, eaReplace},
    {L"-", ecNoCommand, nullptr},
    {L"Show Control Characters", ecToggleControlChars,
     [](HWND w) { return Sci(w, SCI_GETVIEWWS) != SCWS_INVISIBLE || Sci(w, SCI_GETVIEWEOL) != 0; }, eaControlChars},
    {L"Word Wrap", ecToggleWordWrap, [](HWND w) { return Sci(w, SCI_GETWRAPMODE) != SC_WRAP_NONE; }, eaWordWrap},
};

LRESULT CALLBACK MemoProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Fetched before anything else, because Forget removes the property during WM_NCDESTROY and
    // the call at the end still needs the old procedure to pass that message on.
    auto old = reinterpret_cast<WNDPROC>(::GetPropW(w, kProp));
    if (!old) return ::DefWindowProcW(w, msg, wp, lp);
    // An error in the menu never leaves the window procedure: the memo gets the message as if
    // the menu were not there.
    bool handled = false;
    GuardBoundary([&] { return L"TEditorMenu.MemoProc(" + std::to_wstring(msg) + L")"; },
                  [&] {
                      auto* owner = reinterpret_cast<TEditorMenu*>(::GetPropW(w, kMenuProp));
                      if (msg == WM_CONTEXTMENU && owner) {
                          TEditorMenu& menu = *owner;
                          menu.PrepareFor(w);
                          // The short casts keep the sign of screen coordinates, which are
                          // negative on a monitor left of or above the primary one: a low word of
                          // 65526 means -10.
                          POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
                          if (lp == -1) { // from the keyboard: at the caret
                              ::GetCaretPos(&p);
                              ::ClientToScreen(w, &p);
                          }
                          menu.Menu()->Popup(p.x, p.y, w);
                          handled = true;
                          return;
                      }
                      // WM_NCDESTROY is the last message a window gets, so the hook and the menu's
                      // record of the memo go here.
                      if (msg == WM_NCDESTROY && owner) owner->Forget(w);
                  });
    if (handled) return 0;
    return ::CallWindowProcW(old, w, msg, wp, lp);
}

} // namespace

TEditorMenu::TEditorMenu() : FMenu(std::make_unique<TPopupMenu>(nullptr)) {
    for (const TItemDef& d : kItems) {
        auto* item = new TMenuItem(FMenu.get());
        item->FCaption = d.caption;
        item->FImageIndex = d.picture;
        const TItemDef* def = &d;
        if (d.command != ecNoCommand) {
            item->OnClick = [this, def](TObject*) {
                // The target is read at the click, not when the item is built, so one set of items
                // serves every hooked memo. IsWindow guards against a memo destroyed since.
                if (FTarget && ::IsWindow(FTarget)) ExecMemoCommand(FTarget, def->command);
            };
        }
        FMenu->Items()->Add(item);
    }
    FMenu->OnPopup = [this](TObject*) { Update(); };
}

TEditorMenu::~TEditorMenu() {
    // Unhook leaves FMemos alone; Forget would erase from the vector while this loop walks it.
    for (HWND w : FMemos) Unhook(w);
}

void TEditorMenu::Unhook(HWND memo) {
    auto old = reinterpret_cast<LONG_PTR>(::GetPropW(memo, kProp));
    if (!old) return;
    if (::GetWindowLongPtrW(memo, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&MemoProc))
        ::SetWindowLongPtrW(memo, GWLP_WNDPROC, old);
    ::RemovePropW(memo, kProp);
    ::RemovePropW(memo, kMenuProp);
}

void TEditorMenu::InitEditor(HWND memo) {
    // A second call for the same memo does nothing. Otherwise MemoProc would be stored as its own
    // predecessor and call itself without end.
    if (!memo || ::GetPropW(memo, kProp)) return;
    // Both properties are set before the procedure is switched, so MemoProc finds them from its
    // first message on.
    LONG_PTR old = ::GetWindowLongPtrW(memo, GWLP_WNDPROC);
    ::SetPropW(memo, kProp, reinterpret_cast<HANDLE>(old));
    ::SetPropW(memo, kMenuProp, reinterpret_cast<HANDLE>(this));
    ::SetWindowLongPtrW(memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MemoProc));
    FMemos.push_back(memo);
}

void TEditorMenu::PrepareFor(HWND memo) {
    FTarget = memo;
    Update();
}

void TEditorMenu::Forget(HWND memo) {
    // Windows may reuse a handle, so a stale target could later name some other window.
    if (FTarget == memo) FTarget = nullptr;
    Unhook(memo);
    std::erase(FMemos, memo);
}

// The comparison is exact and the first match wins: "-" gives the separator at index 5, after
// Select All.
TMenuItem* TEditorMenu::Item(const std::wstring& caption) const {
    for (int i = 0; i < FMenu->Items()->Count(); ++i)
        if (FMenu->Items()->Items(i)->FCaption == caption) return FMenu->Items()->Items(i);
    return nullptr;
}

void TEditorMenu::Update() {
    // With no live target w is null, which leaves the view toggles unchecked.
    HWND w = FTarget && ::IsWindow(FTarget) ? FTarget : nullptr;
    for (std::size_t i = 0; i < std::size(kItems) && int(i) < FMenu->Items()->Count(); ++i) {
        const TItemDef& d = kItems[i];
        TMenuItem* it = FMenu->Items()->Items(int(i));
        if (d.checked) {
            it->FEnabled = IsMemoCommandEnabled(w, d.command);
            it->FChecked = w && d.checked(w);
        } else if (d.command != ecNoCommand) {
            it->FEnabled = IsMemoCommandEnabled(w, d.command);
            // Without a selection this command would delete the character at the caret, so the
            // menu offers it just for selected text.
            if (d.command == ecDeleteChar)
                it->FEnabled = it->FEnabled && !Sci(w, SCI_GETSELECTIONEMPTY); // the selection
        }
    }
}

// Built at the first call; its destructor, at process exit, unhooks the memos still bound.
TEditorMenu& SharedEditorMenu() {
    static TEditorMenu menu;
    return menu;
}

} // namespace qv
