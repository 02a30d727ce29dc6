#include "editors/plain/win/ScrivletHelper.h"

#include "editors/plain/win/formScrivlet.h"
#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "foundation/win/MySysUtilsWin.h"

namespace qv {

TAttachWindowProc BindAttachWindow() {
    return reinterpret_cast<TAttachWindowProc>(GetDllProc(HookLibName, GetDataDir(), "AttachWindow"));
}

std::wstring ReadLaunchLines() {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    if (!in || in == INVALID_HANDLE_VALUE || ::GetFileType(in) != FILE_TYPE_DISK) return {};
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(in, &size) || size.QuadPart <= 0 || size.QuadPart > (1 << 20)) return {};
    std::string bytes(std::size_t(size.QuadPart), '\0');
    DWORD got = 0;
    if (!::ReadFile(in, bytes.data(), DWORD(bytes.size()), &got, nullptr)) return {};
    bytes.resize(got);
    return DecodeText(bytes, DetectTextEncoding(bytes), [](const std::string& b) {
        std::wstring w(std::size_t(::MultiByteToWideChar(CP_ACP, 0, b.data(), int(b.size()), nullptr, 0)), L'\0');
        if (!w.empty()) ::MultiByteToWideChar(CP_ACP, 0, b.data(), int(b.size()), w.data(), int(w.size()));
        return w;
    });
}

bool TQVHelper::Start(const TPlainLaunch& launch, TAttachWindowProc attach) {
    FImmediate = launch.immediate;
    FForm = std::make_unique<TfrmScrivlet>(nullptr);
    if (!attach) return false; // without the hook library the editor has no engine: it ends
    attach(FForm->Memo(), launch.targetName.c_str());
    if (FImmediate) {
        FForm->QVCommand(launch.command, true);
        return false;
    }
    FForm->InitGUI();
    HWND parent = reinterpret_cast<HWND>(launch.parent);
    if (parent && ::IsWindow(parent)) FForm->Embed(parent);
    FForm->Show();
    if (launch.hasArgument) FForm->OpenFile(launch.file);
    return true;
}

int RunPlainEditor(TQVHelper& helper) {
    TfrmScrivlet* form = helper.Form();
    bool closed = false;
    form->OnClose = [&closed](TObject*, TCloseAction& action) {
        action = caHide;
        closed = true;
    };
    MSG msg;
    while (!closed) {
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            continue;
        }
        form->CheckParent(); // idle
        if (closed) break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT);
    }
    return 0;
}

} // namespace qv
