#include "foundation/prefs/CustomMenuPref.h"

#include "foundation/prefs/PrefText.h"

namespace qv {

const wchar_t* const CustomMenuActionNames[7] = {L"None",
                                                 L"Execute External Command",
                                                 L"Execute Test Data Generator Project",
                                                 L"Execute Unit Test Project",
                                                 L"Execute Code Snippet",
                                                 L"Execute Copy SQL Code",
                                                 L"Execute Database Load Generator Project"};

TMyPrefList* TCustomMenuPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    params = l->GetHexStr("params", L"");
    oName = l->GetHexStr("oName", L"");
    mType = static_cast<uint8_t>(ReadEnum(*l, "mType", 7, 0));
    return l;
}

TMyPrefList* TCustomMenuPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("params", params, true);
    l->SetHexStr("oName", oName, true);
    l->SetInt("mType", mType);
    return l;
}

void TCustomMenuPref::Merge(TPref* old) {
    TPref::Merge(old);
    if (auto* o = dynamic_cast<TCustomMenuPref*>(old)) {
        oName = o->oName;
        params = o->params;
        mType = o->mType;
    }
}

namespace {
int32_t ToInt(const std::wstring& s) {
    int32_t v = 0;
    return PrefTryStrToInt(PrefAnsiEncode(s), v) ? v : 0;
}
} // namespace

TCstmMenuItem ParseCustomMenuLine(const std::wstring& line) {
    std::wstring rest = line + L";";
    auto next = [&rest]() {
        size_t p = rest.find(L';');
        if (p == std::wstring::npos) {
            std::wstring all = rest;
            rest.clear();
            return all;
        }
        std::wstring f = rest.substr(0, p);
        rest.erase(0, p + 1);
        return f;
    };
    TCstmMenuItem it;
    it.cmd = static_cast<uint32_t>(ToInt(next()));
    it.state = ToInt(next());
    it.level = ToInt(next());
    it.caption = next();
    it.resetId = ToInt(next());
    return it;
}

std::wstring TCustomCommands::AsString() const {
    std::wstring out;
    for (int i = 0; i < StoredCount(); ++i) {
        const TCustomCommand* c = GetItem(i);
        if (i) out += L"\r\n";
        out += c->caption + L"\t" + std::to_wstring(c->cmdType) + L"\t" + std::to_wstring(c->tool) + L"\t" +
               std::to_wstring(c->format) + L"\t" + c->fileName + L"\t" + c->exeFile;
    }
    return out;
}

void TCustomCommands::SetAsString(const std::wstring& text) {
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find_first_of(L"\r\n", i);
        if (e == std::wstring::npos) e = text.size();
        std::wstring line = text.substr(i, e - i);
        i = e;
        if (i < text.size() && text[i] == L'\r') ++i;
        if (i < text.size() && text[i] == L'\n') ++i;
        if (line.empty()) continue;
        std::vector<std::wstring> f;
        size_t s = 0;
        for (;;) {
            size_t t = line.find(L'\t', s);
            f.push_back(PrefTrim(line.substr(s, t == std::wstring::npos ? std::wstring::npos : t - s)));
            if (t == std::wstring::npos) break;
            s = t + 1;
        }
        f.resize(6);
        auto* c = new TCustomCommand;
        c->caption = f[0];
        c->cmdType = ToInt(f[1]);
        c->tool = ToInt(f[2]);
        c->format = ToInt(f[3]);
        c->fileName = f[4];
        c->exeFile = f[5];
        Add(c);
    }
}

} // namespace qv
