/*
 * Carries a command from another program's COM object to the completion manager. ExecOECommandCom
 * queries the object for its two interfaces, wraps the command in a TComSource and passes it with
 * the holder's manager to RunOECommand, which reads the command and answers through that wrapper.
 * Without a manager the user gets an error text instead.
 */
#include "api/win/OECommandCom.h"

#include "api/OECommand.h"
#include "foundation/LogUnit.h"

namespace qv {

namespace {

// Takes ownership of b and frees it after copying. SysStringLen gives the stored length, so
// embedded zero characters survive; null gives an empty string.
std::wstring Take(BSTR b) {
    std::wstring s = b ? std::wstring(b, ::SysStringLen(b)) : std::wstring();
    if (b) ::SysFreeString(b);
    return s;
}

// Borrows the pointer without AddRef, so it must not outlive the reference ExecOECommandCom holds.
// A failed COM call reads as an empty string or command 0.
class TComSource : public IOECommandSource {
public:
    explicit TComSource(oecom::IOECommand* c) : c_(c) {}
    std::wstring ConnString() override {
        BSTR b = nullptr;
        return SUCCEEDED(c_->GetInfo(&b)) ? Take(b) : Take(nullptr);
    }
    std::wstring Name(int index) override {
        BSTR b = nullptr;
        return SUCCEEDED(c_->GetName(index, &b)) ? Take(b) : Take(nullptr);
    }
    int Command() override {
        int id = 0;
        return SUCCEEDED(c_->GetCmd(&id)) ? id : 0;
    }
    void HandBack(const std::wstring& text, bool execute) override {
        BSTR b = ::SysAllocStringLen(text.data(), UINT(text.size()));
        c_->ShowResult(b, execute ? VARIANT_TRUE : VARIANT_FALSE);
        ::SysFreeString(b);
    }

private:
    oecom::IOECommand* c_;
};

} // namespace

std::wstring OEHostTargetProblem(bool found, bool linked) {
    const std::wstring t = L"Target \"MS Management Studio\"";
    if (!found) return t + L" has not been found in options. Context operations cannot be executed.";
    if (!linked) return t + L" is not linked to code assistance. Context operations cannot be executed.";
    // The server of a Management Studio node is reached through its ADO.NET client.
    return L"Context operations on Management Studio's servers need its ADO.NET client, which this build does not "
           L"have.";
}

// Each successful QueryInterface adds a reference: the holder's is released once the manager is
// fetched, the command's only after the run.
void ExecOECommandCom(IUnknown* cmd, const std::function<std::wstring()>& noHolder, std::wstring* error) {
    if (!cmd) return;
    oecom::IOECommand* c = nullptr;
    if (FAILED(cmd->QueryInterface(oecom::IID_IOECommand, reinterpret_cast<void**>(&c))) || !c) return;
    TAssistManager* am = nullptr;
    oecom::IAssistHolder* holder = nullptr;
    if (SUCCEEDED(cmd->QueryInterface(oecom::IID_IAssistHolder, reinterpret_cast<void**>(&holder))) && holder) {
        holder->GetAssistMng(&am);
        holder->Release();
    }
    TComSource src(c);
    if (am) {
        RunOECommand(src, *am, error);
    } else {
        const std::wstring text = noHolder ? noHolder() : OEHostTargetProblem(false, false);
        if (error) *error = text;
        ShowError(text);
    }
    c->Release();
}

} // namespace qv
