// The shared memo context menu and its bindings.
#include "ui/synedit/win/EditorMenu.h"

#include <vector>

#include "ui/vcl/win/Menus.h"

namespace {

enum : UINT {
  SCI_SELECTALL = 2013, SCI_REDO = 2011, SCI_CANREDO = 2016, SCI_CANPASTE = 2173, SCI_GETREADONLY = 2140,
  SCI_SETVIEWWS = 2021, SCI_GETVIEWWS = 2020, SCI_SETVIEWEOL = 2356, SCI_SETWRAPMODE = 2268, SCI_GETWRAPMODE = 2269,
  SCI_TAB = 2327, SCI_BACKTAB = 2328, SCI_GETSELECTIONEMPTY = 2650
};

const wchar_t* kProp = L"QvEditorMenuProc";
const wchar_t* kMenuProp = L"QvEditorMenu";

struct TItemDef {
  const wchar_t* caption;
  void (*run)(HWND memo);
};

LRESULT Sci(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

const TItemDef kItems[] = {
    {L"Copy", [](HWND w) { Sci(w, WM_COPY); }},
    {L"Cut", [](HWND w) { Sci(w, WM_CUT); }},
    {L"Paste", [](HWND w) { Sci(w, WM_PASTE); }},
    {L"Delete", [](HWND w) { Sci(w, WM_CLEAR); }},
    {L"Select All", [](HWND w) { Sci(w, SCI_SELECTALL); }},
    {L"-", nullptr},
    {L"Undo", [](HWND w) { Sci(w, EM_UNDO); }},
    {L"Redo", [](HWND w) { Sci(w, SCI_REDO); }},
    {L"-", nullptr},
    {L"Indent", [](HWND w) { Sci(w, SCI_TAB); }},
    {L"Unindent", [](HWND w) { Sci(w, SCI_BACKTAB); }},
    {L"-", nullptr},
    {L"Find", nullptr},     // the find and replace dialogs are not built yet: shown disabled
    {L"Replace", nullptr},
    {L"-", nullptr},
    {L"Show Control Characters",
     [](HWND w) {
       WPARAM on = Sci(w, SCI_GETVIEWWS) ? 0 : 1;
       Sci(w, SCI_SETVIEWWS, on);
       Sci(w, SCI_SETVIEWEOL, on);
     }},
    {L"Word Wrap", [](HWND w) { Sci(w, SCI_SETWRAPMODE, Sci(w, SCI_GETWRAPMODE) ? 0 : 1); }},
};

LRESULT CALLBACK MemoProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(::GetPropW(w, kProp));
  if (!old) return ::DefWindowProcW(w, msg, wp, lp);
  try {
    auto* owner = reinterpret_cast<TEditorMenu*>(::GetPropW(w, kMenuProp));
    if (msg == WM_CONTEXTMENU && owner) {
      TEditorMenu& menu = *owner;
      menu.PrepareFor(w);
      POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
      if (lp == -1) {  // from the keyboard: at the caret
        ::GetCaretPos(&p);
        ::ClientToScreen(w, &p);
      }
      menu.Menu()->Popup(p.x, p.y, w);
      return 0;
    }
    if (msg == WM_NCDESTROY && owner) owner->Forget(w);
  } catch (...) {
    // an error in the menu never leaves the window procedure
  }
  return ::CallWindowProcW(old, w, msg, wp, lp);
}

}  // namespace

TEditorMenu::TEditorMenu() : FMenu(std::make_unique<TPopupMenu>(nullptr)) {
  for (const TItemDef& d : kItems) {
    auto* item = new TMenuItem(FMenu.get());
    item->FCaption = d.caption;
    if (d.run) {
      auto run = d.run;
      item->OnClick = [this, run](TObject*) {
        if (FTarget && ::IsWindow(FTarget)) run(FTarget);
      };
    }
    FMenu->Items()->Add(item);
  }
  FMenu->OnPopup = [this](TObject*) { Update(); };
}

TEditorMenu::~TEditorMenu() {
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
  if (!memo || ::GetPropW(memo, kProp)) return;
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
  if (FTarget == memo) FTarget = nullptr;
  Unhook(memo);
  std::erase(FMemos, memo);
}

TMenuItem* TEditorMenu::Item(const std::wstring& caption) const {
  for (int i = 0; i < FMenu->Items()->Count(); ++i)
    if (FMenu->Items()->Items(i)->FCaption == caption) return FMenu->Items()->Items(i);
  return nullptr;
}

void TEditorMenu::Update() {
  HWND w = FTarget && ::IsWindow(FTarget) ? FTarget : nullptr;
  bool sel = w && !Sci(w, SCI_GETSELECTIONEMPTY);
  bool writable = w && !Sci(w, SCI_GETREADONLY);
  auto set = [&](const wchar_t* caption, bool on) {
    if (TMenuItem* it = Item(caption)) it->FEnabled = on;
  };
  set(L"Copy", sel);
  set(L"Cut", sel && writable);
  set(L"Delete", sel && writable);
  set(L"Paste", writable && Sci(w, SCI_CANPASTE));
  set(L"Select All", w != nullptr);
  set(L"Undo", writable && Sci(w, EM_CANUNDO));
  set(L"Redo", writable && Sci(w, SCI_CANREDO));
  set(L"Indent", writable);
  set(L"Unindent", writable);
  set(L"Find", false);
  set(L"Replace", false);
  set(L"Show Control Characters", w != nullptr);
  set(L"Word Wrap", w != nullptr);
  if (TMenuItem* it = Item(L"Show Control Characters")) it->FChecked = w && Sci(w, SCI_GETVIEWWS);
  if (TMenuItem* it = Item(L"Word Wrap")) it->FChecked = w && Sci(w, SCI_GETWRAPMODE);
}

TEditorMenu& SharedEditorMenu() {
  static TEditorMenu menu;
  return menu;
}
