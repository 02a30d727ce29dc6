/*
 * Edits a key map as text, one string of key strokes for each command, and turns the strings back
 * into a map on OK. FTexts holds the working state: the form fills it from the map it is given,
 * the list chooses an entry, and the keys box shows that entry and writes changes back through its
 * OnChange. Accept passes all of it to KeyMapOfTexts, where the key map's own parser checks it.
 * Until that succeeds the caller's result is not written.
 */
#include "editors/textproc/win/KeyMappingDlg.h"

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <memory>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

// Writes each pair as one line, such as name=Ctrl+C, Ctrl+Ins, so the line an error names is the
// command's place in the list. A failed parse throws before the assignment and leaves out as it
// was.
bool KeyMapOfTexts(const std::vector<std::pair<std::string, std::string>>& commandKeys, TKeyMap& out,
                   std::wstring& error) {
    std::string text;
    for (const auto& [name, keys] : commandKeys) text += name + "=" + keys + "\n";
    try {
        out = TKeyMap::Parse(text);
        error.clear();
        return true;
    } catch (const EKeyMapFile& e) {
        error = ExceptionText(e);
        return false;
    }
}

namespace {

// There is one sink for the whole program, empty until SetKeyMappingErrorSink fills it.
std::function<void(const std::wstring&)>& ErrorSink() {
    static std::function<void(const std::wstring&)> sink;
    return sink;
}

// "Ctrl+C, Ctrl+Ins" of a command in the map.
std::string KeysText(const TKeyMap& map, int command) {
    std::string s;
    // A command without keys in the map gives an empty string.
    if (const auto* keys = map.KeysOf(command))
        for (const TKeyStroke& k : *keys) s += (s.empty() ? "" : ", ") + KeyStrokeText(k);
    return s;
}

class TKeyMappingForm : public TForm {
public:
    TKeyMappingForm(const TKeyMap& keys, TKeyMap* result) : TForm(nullptr), FResult(result) {
        // The hot key control's class must be registered before CreateWindowExW below can make
        // one.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_HOTKEY_CLASS};
        ::InitCommonControlsEx(&icc);
        SetCaption(L"Key Mapping");
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        HandleNeeded();
        SetClientWidth(520);
        SetClientHeight(420);
        // The list box is filled in this same order, so its index is also an index into FTexts and
        // EditorCommands. Sorting the list would give keys to the wrong commands.
        for (const TEditorCommandInfo& c : EditorCommands()) FTexts.emplace_back(c.name, KeysText(keys, c.id));
        Label(L"&Commands:", 12, 10);
        FList = new TListBox(this);
        FList->SetParent(this);
        FList->SetBounds(12, 28, 240, 340);
        for (const auto& [name, k] : FTexts) FList->Items()->Add(DecodeUtf8(name));
        FList->OnClick = [this](TObject*) { ShowSelected(); };
        Label(L"&Keys (separated by commas):", 268, 28);
        FKeys = new TEdit(this);
        FKeys->SetParent(this);
        FKeys->SetBounds(268, 46, 240, 23);
        // Clear and Add change the box's caption and nothing else, so their edits reach FTexts
        // through this handler.
        FKeys->OnChange = [this](TObject*) {
            const int i = FList->ItemIndex();
            if (i >= 0 && std::size_t(i) < FTexts.size()) FTexts[std::size_t(i)].second = EncodeUtf8(FKeys->GetText());
        };
        Label(L"&Press a key:", 268, 84);
        // A bare window without a control object: it is read and emptied by messages, and goes
        // with the form's window.
        FHotKey = ::CreateWindowExW(0, HOTKEY_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 268, 102,
                                    150, 23, Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        FAdd = Button(L"&Add", 426, 101, 82, [this] { AddPressed(); });
        Button(L"C&lear", 268, 136, 82, [this] { FKeys->SetCaption(L""); });
        Button(L"&Defaults", 356, 136, 82, [this] { Defaults(); });
        // Unlike Cancel it has no modal result of its own; Accept sets one when the map is good.
        FOk = Button(L"OK", 318, 382, 90, [this] { Accept(); });
        FOk->SetDefault(true);
        auto* cancel = Button(L"Cancel", 418, 382, 90, nullptr);
        cancel->FModalResult = mrCancel;
        cancel->FCancel = true;
        FList->SetItemIndex(0);
        ShowSelected();
    }
    // The form owns these controls, so the pointers are good only while it lives.
    TKeyMappingParts Parts() const { return {FList, FKeys, FOk, FAdd, FHotKey}; }

private:
    TKeyMap* FResult;
    std::vector<std::pair<std::string, std::string>> FTexts; // command name, its keys as edited
    TListBox* FList = nullptr;
    TEdit* FKeys = nullptr;
    TButton *FOk = nullptr, *FAdd = nullptr;
    HWND FHotKey = nullptr;

    void Label(const wchar_t* caption, int x, int y) {
        auto* l = new TLabel(this);
        l->SetParent(this);
        l->SetCaption(caption);
        l->SetBounds(x, y, 240, 15);
    }
    TButton* Button(const wchar_t* caption, int x, int y, int w, std::function<void()> run) {
        auto* b = new TButton(this);
        b->SetParent(this);
        b->SetCaption(caption);
        b->SetBounds(x, y, w, 25);
        if (run) b->OnClick = [run](TObject*) { run(); };
        return b;
    }
    void ShowSelected() {
        const int i = FList->ItemIndex();
        FKeys->SetCaption(i >= 0 && std::size_t(i) < FTexts.size() ? DecodeUtf8(FTexts[std::size_t(i)].second)
                                                                   : std::wstring());
    }
    // The stroke typed into the key box joins the selected command's keys.
    void AddPressed() {
        // The low byte is the virtual key and the next one holds the modifier bits. Ctrl+Shift+K
        // comes as 0x034B: key 0x4B, and 3 for Shift (1) plus Control (2), which become ksShift
        // and ksCtrl.
        const LRESULT hk = ::SendMessageW(FHotKey, HKM_GETHOTKEY, 0, 0);
        TKeyStroke k;
        k.key = uint16_t(LOBYTE(LOWORD(hk)));
        const BYTE mods = HIBYTE(LOWORD(hk));
        k.shift = uint8_t(((mods & HOTKEYF_SHIFT) ? ksShift : 0) | ((mods & HOTKEYF_CONTROL) ? ksCtrl : 0) |
                          ((mods & HOTKEYF_ALT) ? ksAlt : 0));
        // The key is zero while the box is empty, and then there is nothing to add.
        if (!k.key) return;
        const std::wstring now = FKeys->GetText();
        // Appends without looking for a stroke already in use; a clash shows when OK parses the
        // whole map.
        FKeys->SetCaption(now + (now.empty() ? L"" : L", ") + DecodeUtf8(KeyStrokeText(k)));
        ::SendMessageW(FHotKey, HKM_SETHOTKEY, 0, 0);
    }
    // Resets every command, not just the selected one, but only in FTexts, so Cancel still leaves
    // the caller's map alone.
    void Defaults() {
        const TKeyMap d = TKeyMap::Defaults();
        for (std::size_t i = 0; i < FTexts.size() && i < EditorCommands().size(); ++i)
            FTexts[i].second = KeysText(d, EditorCommands()[i].id);
        ShowSelected();
    }
    void Accept() {
        TKeyMap map;
        std::wstring error;
        if (!KeyMapOfTexts(FTexts, map, error)) {
            if (ErrorSink())
                ErrorSink()(error);
            else
                MessageDlg(error, mtError, TMsgDlgButtons{mbOK});
            return; // the dialog stays, with what the user typed
        }
        // Written before the modal result is set, so the caller finds the map filled in when
        // ShowModal returns.
        if (FResult) *FResult = map;
        SetModalResult(mrOk);
    }
};

} // namespace

void SetKeyMappingErrorSink(std::function<void(const std::wstring& error)> sink) { ErrorSink() = std::move(sink); }

TForm* CreateKeyMappingDialog(const TKeyMap& keys, TKeyMap* result) { return new TKeyMappingForm(keys, result); }

// Another kind of form, or null, gives parts that are all null.
TKeyMappingParts KeyMappingPartsOf(TForm* form) {
    auto* f = dynamic_cast<TKeyMappingForm*>(form);
    return f ? f->Parts() : TKeyMappingParts{};
}

// Both parameters may be the same map: keys is read while the form is built, and result is written
// only on OK.
bool ExecuteKeyMappingDialog(const TKeyMap& keys, TKeyMap& result) {
    std::unique_ptr<TForm> f(CreateKeyMappingDialog(keys, &result));
    return f->ShowModal() == mrOk;
}

} // namespace qv
