/*
 * Holds one set of colours and one key map and applies them to the memos given to InitEditor. The
 * two files are read by LoadResources, called directly or by the first GetSQLLexer; a memo
 * prepared earlier starts with the styles held then and is recoloured by the load. Colours are
 * pushed to each living memo when they change, while keys are looked up in the map at every
 * stroke, so a new map needs no push.
 */
#include "ui/synedit/win/SharedRes.h"

#include <filesystem>

#include "Scintilla.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Subclass.h"
#include "ui/synedit/win/EditorMenu.h"
#include "ui/synedit/win/EditorPictures.h"
#include "ui/vcl/win/Menus.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

// The key map's hold on one memo: key strokes of the map run their commands; the rest go on
// to the memo. The object stays with the resources after its window is gone (cut loose).
class TSharedRes::TMemoKeys : public TSubclass {
public:
    TMemoKeys(HWND memo, TSharedRes& owner) : TSubclass(memo, false), FOwner(owner) { SetSubclassed(true); }
    // Set once the window is gone. The object can't be deleted from inside its own WndProc, so it
    // stays in FMemos until the next InitEditor sweeps it out.
    bool dead = false;

    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: {
                const int cmd = FOwner.CommandOfKey(WORD(wp), ::GetKeyState(VK_SHIFT) < 0,
                                                    ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_MENU) < 0);
                // A stroke without a command goes on to the memo, so system keys such as Alt+F4
                // keep working.
                if (cmd == ecNoCommand) break;
                ExecMemoCommand(wnd, cmd);
                return 0;
            }
            case WM_CHAR:
                // Control characters come from keys (Enter, Tab, Ctrl+letter): the key map alone
                // decides what those do, so none is typed into the text.
                if (wp < 32) return 0;
                // Recorded only past the check above: Ctrl+A arrives as 1 and Enter as 13, and
                // both are dropped, while a blank (32) is recorded and typed.
                RecordMemoChar(wchar_t(wp));
                break;
            case WM_NCDESTROY: {
                // The procedures below see the message first, while the hook is still in place;
                // only then is it taken off.
                const LRESULT r = WndProcPrev(msg, wp, lp);
                SetSubclassed(false);
                dead = true;
                return r;
            }
        }
        return WndProcPrev(msg, wp, lp);
    }

private:
    TSharedRes& FOwner;
};

TSharedRes::TSharedRes() {
    // The count is read from the list itself after the append: with 40 pictures already in it and
    // one added, the explorer's own run starts at 41.
    ilDBExpl.SetModuleStep([this](HIMAGELIST list) {
        AppendImage(list, ilDBExplExt.Handle(), 0);
        FDbExplImageCount = ::ImageList_GetImageCount(list);
    });
    // The memos' action pictures are this module's own.
    ilEditor.Register(FillEditorImages);
}
// Defined here because destroying FMemos needs the whole TMemoKeys class, which the header only
// declares.
TSharedRes::~TSharedRes() = default;

std::wstring TSharedRes::Dir() const { return FDir.empty() ? GetUserVerDir() : FDir; }

// Reads nothing by itself: the folder counts from the next load or save, and an empty one means
// GetUserVerDir again.
void TSharedRes::SetResourceDir(const std::wstring& dir) { FDir = dir; }

int TSharedRes::CommandOfKey(WORD vkey, bool shift, bool ctrl, bool alt) const {
    TKeyStroke k;
    k.key = vkey;
    k.shift = uint8_t((shift ? ksShift : 0) | (ctrl ? ksCtrl : 0) | (alt ? ksAlt : 0));
    return FKeys.CommandOf(k);
}

void TSharedRes::LoadResources() {
    // Set before reading, so a load that fails is not tried again at every GetSQLLexer.
    FInitColors = true;
    FLoadProblem.clear();
    const std::filesystem::path dir(Dir());
    const std::filesystem::path clr = dir / L"scrivlet.clr", km = dir / L"scrivlet.km";
    // With an error code exists() does not throw: a folder that can't be examined counts as a
    // missing file.
    std::error_code ec;
    auto problem = [&](const std::wstring& text) {
        FLoadProblem += (FLoadProblem.empty() ? L"" : L"; ") + text;
        LogWrite(L"Editor resources: " + text);
    };
    if (std::filesystem::exists(clr, ec)) {
        try {
            FStyles.LoadFile(clr);
        } catch (const std::exception& e) {
            problem(ExceptionText(e));
        }
    } else {
        FStyles = DesignSqlStyles();
    }
    ApplyCommonStyles();
    if (std::filesystem::exists(km, ec)) {
        try {
            FKeys.LoadFile(km);
        } catch (const std::exception& e) {
            problem(ExceptionText(e));
        }
    }
}

// Does not mark the resources as loaded: before the first load, a later GetSQLLexer would read the
// file and replace these styles, so load first.
void TSharedRes::SetCommonStyles(const TStyleSet& styles) {
    FStyles = styles;
    ApplyCommonStyles();
}

void TSharedRes::SaveCommonStyles() const { FStyles.SaveFile(std::filesystem::path(Dir()) / L"scrivlet.clr"); }

void TSharedRes::ApplyCommonStyles() {
    for (const auto& m : FMemos)
        if (!m->dead) ApplyMemoStyles(m->wnd, FStyles);
}

std::optional<TSqlDialect> TSharedRes::GetSQLLexer(int dbType) {
    if (!FInitColors) LoadResources();
    TSqlDialect d;
    if (!SqlDialectFor(dbType, d)) return std::nullopt;
    return d;
}

bool TSharedRes::SetMemoLexer(HWND memo, int dbType) {
    const std::optional<TSqlDialect> d = GetSQLLexer(dbType);
    if (!d) {
        ::SendMessageW(memo, SCI_SETILEXER, 0, 0); // plain text
        ::SendMessageW(memo, SCI_STARTSTYLING, 0, 0);
        ::SendMessageW(memo, SCI_SETSTYLING, ::SendMessageW(memo, SCI_GETLENGTH, 0, 0), STYLE_DEFAULT);
        return false;
    }
    SetMemoSqlLexer(memo, *d);
    // Must follow SetMemoSqlLexer, which puts the design styles on the memo and would otherwise
    // cover the user's.
    ApplyMemoStyles(memo, FStyles);
    return true;
}

void TSharedRes::InitEditor(HWND memo) {
    if (!memo || !::IsWindow(memo)) return;
    // Swept before the search below: Windows may give a new memo the handle of a destroyed one,
    // and a dead entry would make it look prepared.
    std::erase_if(FMemos, [](const auto& m) { return m->dead; });
    for (const auto& m : FMemos)
        if (m->wnd == memo) return;
    TEditorMenu& menu = SharedEditorMenu();
    menu.Menu()->FImages = ilEditor.Handle();
    menu.InitEditor(memo);
    // The key map replaces the memo's own key bindings.
    ::SendMessageW(memo, SCI_CLEARALLCMDKEYS, 0, 0);
    FMemos.push_back(std::make_unique<TMemoKeys>(memo, *this));
    ApplyMemoStyles(memo, FStyles);
}

int TSharedRes::DbExplImageCount() {
    // Called for its effect: making the list runs the step that sets the count.
    ilDBExpl.Handle();
    return FDbExplImageCount;
}

TSharedRes& SharedRes() {
    static TSharedRes res;
    return res;
}

} // namespace qv
