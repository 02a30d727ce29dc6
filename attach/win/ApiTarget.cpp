#include "attach/win/ApiTarget.h"

#include <cstdio>
#include <memory>

#include "assist/EditUnit.h"
#include "edit/win/EditChoiceWin.h"
#include "attach/win/TargetList.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/ModuleClasses.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "refactor/FormatFile.h"
#include "refactor/FormatManager.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Forms.h"

namespace qv {

namespace {

TForm* Form = nullptr;
HWND Memo = nullptr;
TEditManager* Edit = nullptr;
TFormatManager* Formatter = nullptr;
TTargetList* ExplorerTargets = nullptr;

} // namespace

TForm* APITargetForm() { return Form; }
HWND APITargetMemo() { return Memo; }
TEditManager* APITargetEdit() { return Edit; }
TFormatManager* APIFormatManager() { return Formatter; }
TTargetList*& APIExplorerTargets() { return ExplorerTargets; }

void InitAPITarget(const std::wstring& optionsFile) {
    if (TargetList) return;
    PrefsFileOverride = optionsFile;
    ResetUserVerDirCache();
    (new TTargetList())->PrefsLoad(nullptr, false);
    AttachedMode = true;
    TraceTitled(L"APITarget", L"Init: " + (optionsFile.empty() ? std::wstring(L"the user's options") : optionsFile));
}

void CreateAPITargetForm() {
    if (!Form) {
        if (!RegisterSynMemoClasses()) throw std::runtime_error("the syntax memo class is not registered");
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 640, 480);
        HWND memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, form->Handle(),
                                      nullptr, ThisModule(), nullptr);
        if (!memo) throw std::runtime_error("the hidden memo was not created");
        Form = form.release();
        Memo = memo;
    }
    if (!Edit && Memo) {
        // The command-line utility loads the library without attaching to any editor: the
        // window adapters are installed here for the hidden memo.
        InstallWin32EditAdapters();
        auto* proc = reinterpret_cast<void*>(::GetWindowLongPtrW(Memo, GWLP_WNDPROC));
        Edit = new TEditManager(ecStandard, reinterpret_cast<TWndHandle>(Memo), proc, false);
        Edit->ec->statOff = true;
    }
}

bool PrepareFormatter(TFormatRulesPref* rules) {
    if (!rules) return false;
    if (Formatter && Formatter->rules != rules) {
        TFormatManager* old = Formatter;
        Formatter = nullptr;
        delete old;
    }
    if (!Formatter) Formatter = new TFormatManager(rules);
    CreateAPITargetForm();
    return true;
}

bool FindFormatProfile(const std::wstring& name) {
    InitAPITarget(L"");
    if (!TargetList || !TargetList->prefs) return false;
    for (TPref* p : TargetList->prefs->rules)
        if (p->Caption() == name) return PrepareFormatter(static_cast<TFormatRulesPref*>(p));
    return false;
}

int FormatSQLFile(const wchar_t* profile, const wchar_t* fileName) {
    if (!profile || !FindFormatProfile(profile) || !Formatter) return ffNoProfile;
    return FormatSqlFileWith(*Formatter, fileName ? fileName : L"");
}

std::vector<std::wstring> FormatStyleCaptions() {
    std::vector<std::wstring> out;
    if (TargetList && TargetList->prefs)
        for (TPref* p : TargetList->prefs->rules) out.push_back(p->Caption());
    return out;
}

int FormatFileFromCmdLine(const std::wstring& profile, const std::wstring& fileName) {
    auto fail = [](const std::wstring& text) {
        std::fwprintf(stderr, L"%ls\n", text.c_str());
        std::fflush(stderr);
        LogWrite(L"fmt: " + text);
    };
    int r = ffFormatted;
    try {
        r = FormatSQLFile(profile.c_str(), fileName.c_str());
    } catch (const std::exception& e) {
        fail(L"The file \"" + fileName + L"\" could not be formatted: " + ExceptionText(e));
        return 10;
    }
    switch (r) {
        case ffNoProfile: {
            std::wstring names;
            for (const std::wstring& c : FormatStyleCaptions()) names += (names.empty() ? L"\"" : L", \"") + c + L"\"";
            fail(L"There is no formatting style \"" + profile + L"\" (fpref). The styles are: " +
                 (names.empty() ? std::wstring(L"none") : names) + L".");
            break;
        }
        case ffNotRead:
            fail(L"The file \"" + fileName +
                 L"\" cannot be read: it is missing, or its text would not be written back as it was.");
            break;
        case ffNotWritten:
            fail(L"The file \"" + fileName +
                 L"\" cannot be written (read-only, or its folder refuses it); it is unchanged.");
            break;
        default:
            break;
    }
    return r;
}

void FormatSQLText(std::wstring& sql, int dbType, const wchar_t* linePrefix) {
    InitAPITarget(L"");
    if (!TargetList || !TargetList->prefs) return;
    TFormatRulesPref* style = nullptr;
    for (TPref* p : TargetList->prefs->rules)
        if (auto* r = static_cast<TFormatRulesPref*>(p); r->DbType() == dbType) {
            style = r;
            break;
        }
    if (!PrepareFormatter(style) || !Edit) return;
    Edit->ec->SetText(sql);
    Formatter->Format(*Edit, true, L"");
    sql = PrefixLines(Edit->ec->GetText(), linePrefix);
}

void FreeAPITarget() {
    // Each piece is let go before it is freed, so a failure leaves nothing half-freed behind.
    try {
        TFormatManager* f = Formatter;
        Formatter = nullptr;
        delete f;
    } catch (...) {
        ReportCaught(L"FreeAPITarget.Formatter");
    }
    try {
        TEditManager* e = Edit;
        Edit = nullptr;
        delete e;
    } catch (...) {
        ReportCaught(L"FreeAPITarget.Edit");
    }
    try {
        TTargetList* l = ExplorerTargets;
        ExplorerTargets = nullptr;
        delete l;
    } catch (...) {
        ReportCaught(L"FreeAPITarget.ExplorerTargets");
    }
    try {
        TForm* f = Form;
        Form = nullptr;
        Memo = nullptr;
        delete f;
    } catch (...) {
        ReportCaught(L"FreeAPITarget.Form");
    }
}

} // namespace qv
