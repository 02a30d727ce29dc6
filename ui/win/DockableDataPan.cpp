#include "ui/win/DockableDataPan.h"

#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/prefs/CustomMenuPref.h"
#include "foundation/win/LogUnitWin.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/CustomCmd.h"
#include "ui/PanMenu.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/PanWnd.h"

namespace qv {

std::function<TCustomCommands*()>& CustomCommandsSource() {
    static std::function<TCustomCommands*()> f;
    return f;
}

std::function<bool(HWND, std::wstring&)>& CustomCmdConnStr() {
    static std::function<bool(HWND, std::wstring&)> f;
    return f;
}

std::function<bool(HWND, const std::wstring&, const std::wstring&)>& CustomCmdStarter() {
    static std::function<bool(HWND, const std::wstring&, const std::wstring&)> f =
        [](HWND owner, const std::wstring& program, const std::wstring& args) {
            return ShellExec(owner, program, args);
        };
    return f;
}

namespace {

TCustomCommands* UserCommands() { return CustomCommandsSource() ? CustomCommandsSource()() : nullptr; }

// The pane's side of a running command.
class TPaneCmdEnv : public ICustomCmdEnv {
public:
    explicit TPaneCmdEnv(TDockableDataPan& pan) : pan_(pan) {}
    std::wstring AskOutputFile(int format) override {
        static const wchar_t* const filters[] = {L"Text Files (*.txt)|*.txt", L"XML Files (*.xml)|*.xml",
                                                 L"CSV Files (*.csv)|*.csv", L"JSON Files (*.json)|*.json"};
        TSaveDialog d(nullptr);
        d.FTitle = L"Data Output File";
        const bool known = format >= 1 && format <= 4;
        d.FFilter = known ? std::wstring(filters[format - 1]) + L"|All Files (*.*)|*.*" : L"All Files (*.*)|*.*";
        if (known) d.FDefaultExt = CustomCmdExt(format).substr(1);
        d.FOptions = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
        return d.Execute() ? d.FFileName : std::wstring();
    }
    std::wstring TempFile(const std::wstring& ext) override {
        const std::wstring made = GetTempFile(L"qv");
        if (made.empty() || ext.empty()) return made;
        const size_t dot = made.find_last_of(L'.'), slash = made.find_last_of(L"\\/");
        const std::wstring named =
            (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? made.substr(0, dot) : made) +
            ext;
        if (!::MoveFileW(made.c_str(), named.c_str())) {
            ::DeleteFileW(made.c_str());
            return {};
        }
        return named;
    }
    bool SaveData(const std::wstring& file, int format) override {
        // The pane appends: a file of the command's own starts empty each time.
        ::DeleteFileW(file.c_str());
        return pan_.SaveData(file, format);
    }
    bool FileToClipboard(const std::wstring& file) override {
        std::wstring text;
        return LoadFileText(file, text) && CopyTextToClipboard(text);
    }
    bool Run(const std::wstring& program, const std::wstring& args) override {
        return CustomCmdStarter() && CustomCmdStarter()(pan_.FEditorWnd, program, args);
    }
    void RemoveFile(const std::wstring& file) override { ::DeleteFileW(file.c_str()); }
    void ShowError(const std::wstring& text, bool msgBox) override { qv::ShowError(text, msgBox); }
    const std::wstring* ConnStr() override {
        if (!CustomCmdConnStr() || !CustomCmdConnStr()(pan_.FEditorWnd, conn_)) return nullptr;
        return &conn_;
    }

private:
    TDockableDataPan& pan_;
    std::wstring conn_;
};

} // namespace

bool TDockableDataPan::AddCustomCommands(TPanMenu& menu, const std::wstring& subMenu, bool sepBefore, bool sepAfter) {
    TCustomCommands* cmds = UserCommands();
    if (!cmds) return false;
    const std::vector<int> mine = CustomCommandsFor(*cmds, GetToolType());
    if (mine.empty()) return false;
    if (sepBefore) menu.AddSeparator();
    TPanMenuItem* sub = subMenu.empty() ? nullptr : menu.AddItem(0, subMenu);
    if (sub) sub->isCoded = false;
    for (int i : mine) {
        if (kCustomCmdMenuBase + i >= kCustomCmdMenuEnd) break;
        const std::uint32_t id = std::uint32_t(kCustomCmdMenuBase + i);
        if (sub)
            sub->AddItem(id, cmds->GetItem(i)->caption);
        else
            menu.AddItem(id, cmds->GetItem(i)->caption);
    }
    if (sepAfter) menu.AddSeparator();
    return true;
}

bool TDockableDataPan::RunCustomCommandItem(int mId) {
    if (mId < kCustomCmdMenuBase || mId >= kCustomCmdMenuEnd) return false;
    TCustomCommands* cmds = UserCommands();
    const int index = mId - kCustomCmdMenuBase;
    if (!cmds || index >= cmds->count() || !cmds->GetItem(index)) return true;
    TPaneCmdEnv env(*this);
    RunCustomCommand(*cmds->GetItem(index), env);
    return true;
}

} // namespace qv
