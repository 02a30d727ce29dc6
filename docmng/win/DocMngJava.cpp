#include "docmng/win/DocMngJava.h"

#include <string>

#include "docmng/win/ComBase.h"
#include "edit/win/EditJava.h"

namespace qv {

namespace {

int Request(int cmd, const void* data = nullptr, int len = 0) {
    return EclipseSendMsg(nullptr, cmd, reinterpret_cast<uintptr_t>(data), uintptr_t(intptr_t(len)));
}

// One host document, by its position in the host's list; two objects of one position are the
// same document.
class TJavaDocument final : public TComBase<IqvDocument> {
public:
    explicit TJavaDocument(int index) : TComBase(IID_IqvDocument), FIndex(index) {}
    HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) override {
        return Guarded([&] { *name = Bstr(FileName()); });
    }
    HRESULT STDMETHODCALLTYPE GetCaption(BSTR* text) override {
        *text = Bstr(L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHandle(HWND* wnd) override {
        *wnd = reinterpret_cast<HWND>(intptr_t(Op(jdrHandle)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSaved(BYTE* saved) override {
        *saved = Op(jdrSaved) != 0 ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetText(BSTR text) override {
        const std::wstring t = FromBstr(text);
        Op(jdrSetText, t.c_str(), int(t.size()));
        return S_OK;
    }
    // The text is read through the editor adapter of these hosts.
    HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override {
        *text = Bstr(L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
        return Guarded([&] {
            const std::wstring f = FileName();
            const size_t slash = f.rfind(L'\\');
            *name = Bstr(slash == std::wstring::npos ? f : f.substr(slash + 1));
        });
    }
    HRESULT STDMETHODCALLTYPE SetName(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Activate() override {
        Op(jdrActivate);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Save() override {
        Op(jdrSave);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        Op(jdrClose);
        return S_OK;
    }

private:
    int Op(int k, const void* data = nullptr, int len = 0) const {
        return Request(k * 65536 + (FIndex & 0xFFFF), data, len);
    }
    std::wstring FileName() const {
        std::wstring buf(size_t(kJavaDocNameMax), L'\0');
        const int n = Op(jdrFileName, buf.data(), kJavaDocNameMax);
        buf.resize(size_t(n < 0 ? 0 : n > kJavaDocNameMax ? kJavaDocNameMax : n));
        return buf;
    }
    const int FIndex;
};

IqvDocument* DocAt(int index) { return index > 0 ? new TJavaDocument(index) : nullptr; }

class TJavaDocManager final : public TComBase<IqvDocuments> {
public:
    TJavaDocManager() : TComBase(IID_IqvDocuments) {}
    HRESULT STDMETHODCALLTYPE OpenDocument(BSTR fileName, IqvDocument** doc) override {
        const std::wstring f = FromBstr(fileName);
        *doc = DocAt(Request(jdrOpen, f.c_str(), int(f.size())));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NewDocument(IqvDocument** doc) override {
        *doc = DocAt(Request(jdrNew));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCount(int* count) override {
        *count = Request(jdrCount);
        return S_OK;
    }
    // Unchecked: a position past the host's count still names a document, and its requests go
    // to the host with that position.
    HRESULT STDMETHODCALLTYPE GetDocument(int index, IqvDocument** doc) override {
        *doc = new TJavaDocument(index);
        return S_OK;
    }
};

} // namespace

IqvDocuments* NewJavaDocuments() { return new TJavaDocManager(); }

} // namespace qv
