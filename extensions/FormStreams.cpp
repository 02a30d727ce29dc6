#include "extensions/FormStreams.h"

#include <map>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "script/ScriptValue.h"
#include "ui/dfm/FormBinary.h"
#include "ui/dfm/FormText.h"
#include "ui/dfm/FormTextTree.h"

namespace qv {

using fs::EScriptError;

namespace {

using TEventKey = std::pair<const TPersistent*, const TPropInfo*>;

// The event lines of one object, in the order of its published properties, nested objects and
// collection items included (components are visited by their own names).
void CollectEvents(const std::wstring& path, TPersistent* obj, const std::map<TEventKey, std::wstring>& found,
                   std::vector<std::wstring>& events, int depth = 0) {
    if (!obj || depth > 16) return;
    for (const TPropInfo* p : obj->ClassInfo().AllProps()) {
        switch (p->kind) {
            case tkClass:
            case tkCollection: {
                TPersistent* sub = p->getObj ? p->getObj(obj) : nullptr;
                if (!sub || dynamic_cast<TComponent*>(sub)) break;
                CollectEvents(path + L"." + p->name, sub, found, events, depth + 1);
                if (auto* coll = dynamic_cast<TCollection*>(sub))
                    for (int i = 0; i < coll->Count(); ++i)
                        CollectEvents(path + L"." + p->name + L"[" + std::to_wstring(i) + L"]", coll->Items(i), found,
                                      events, depth + 1);
                break;
            }
            case tkMethod: {
                auto it = found.find(TEventKey(obj, p));
                if (it != found.end()) events.push_back(path + L"." + p->name + L"=" + it->second);
                break;
            }
            default:
                break;
        }
    }
}

// The object and event property a line's path names; false when it names none.
bool ResolveEventPath(TComponent& form, const std::wstring& path, TPersistent*& obj, const TPropInfo*& prop) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = path.find(L'.', start);
        parts.push_back(path.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
        if (dot == std::wstring::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 2) return false;
    TPersistent* cur = EqualText(parts[0], form.Name()) ? &form : form.FindComponent(parts[0]);
    if (!cur) return false;
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        std::wstring part = parts[i];
        int index = -1;
        std::size_t br = part.find(L'[');
        if (br != std::wstring::npos && part.back() == L']') {
            int64_t v;
            if (!fs::TryUStrToInt(fs::ToU(part.substr(br + 1, part.size() - br - 2)), v) || v < 0) return false;
            index = int(v);
            part = part.substr(0, br);
        }
        const TPropInfo* p = cur->ClassInfo().FindProp(part);
        if (!p || !p->getObj || (p->kind != tkClass && p->kind != tkCollection)) return false;
        TPersistent* sub = p->getObj(cur);
        if (!sub) return false;
        if (index >= 0) {
            auto* coll = dynamic_cast<TCollection*>(sub);
            if (!coll || index >= coll->Count()) return false;
            sub = coll->Items(index);
        }
        cur = sub;
    }
    const TPropInfo* p = cur->ClassInfo().FindProp(parts.back());
    if (!p || p->kind != tkMethod || !p->setEvtName) return false;
    obj = cur;
    prop = p;
    return true;
}

} // namespace

void ReadFormStream(TStream& stream, TComponent& form, std::vector<std::wstring>* events) {
    std::vector<uint8_t> all = stream.Bytes();
    int64_t pos = stream.Position();
    const uint8_t* data = all.data() + std::min<std::size_t>(std::size_t(std::max<int64_t>(0, pos)), all.size());
    std::size_t size = all.size() - std::size_t(data - all.data());
    TFtObject tree;
    switch (FormStreamKind(data, size)) {
        case fskUnknown:
            throw EScriptError(L"Unsupported resource format");
        case fskCompact: {
            std::size_t at;
            try {
                at = SkipFormResourceHeader(data, size);
            } catch (const EFormTextError&) {
                throw EScriptError(L"Invalid stream format");
            }
            tree = DecodeFormBinary(data + at, size - at);
            break;
        }
        case fskText:
            tree = ParseFormText(FormStreamText(data, size));
            break;
    }
    stream.SetPosition(int64_t(all.size()));
    std::map<TEventKey, std::wstring> found;
    std::map<std::wstring, std::wstring> spelling; // upper-case name -> its first spelling
    TFormReadOptions opt;
    opt.ignoreRootClass = true;
    opt.reuseExisting = true;
    opt.onEvent = [&](TPersistent* target, const TPropInfo& prop, const std::wstring& handler) {
        // a handler name in another case than an earlier one is that one
        std::wstring key = fs::FromU(fs::AsciiUpper(fs::ToU(handler)));
        auto it = spelling.emplace(key, handler).first;
        found[TEventKey(target, &prop)] = it->second;
    };
    auto collect = [&] {
        if (!events) return;
        events->clear();
        CollectEvents(form.Name(), &form, found, *events);
        for (int i = 0; i < form.ComponentCount(); ++i)
            CollectEvents(form.Components(i)->Name(), form.Components(i), found, *events);
    };
    try {
        ReadFormInto(form, tree, {}, opt);
    } catch (...) {
        collect();
        throw;
    }
    collect();
}

void ReadFormFile(const std::wstring& fileName, TComponent& form, std::vector<std::wstring>* events) {
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) throw EScriptError(L"Cannot open file \"" + fileName + L"\"", L"EFOpenError");
    TMemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ReadFormStream(s, form, events);
}

void WriteFormStream(TStream& stream, TComponent& form, bool asText, const std::vector<std::wstring>* events) {
    struct TBound {
        TPersistent* obj;
        const TPropInfo* prop;
        std::wstring old;
    };
    std::vector<TBound> bound;
    if (events)
        for (const std::wstring& line : *events) {
            std::size_t eq = line.find(L'=');
            if (eq == std::wstring::npos) continue;
            TPersistent* obj = nullptr;
            const TPropInfo* prop = nullptr;
            if (!ResolveEventPath(form, line.substr(0, eq), obj, prop)) continue; // not bound
            bound.push_back({obj, prop, prop->getEvtName(obj)});
            prop->setEvtName(obj, line.substr(eq + 1));
        }
    std::wstring text;
    try {
        text = WriteForm(form);
    } catch (...) {
        for (auto it = bound.rbegin(); it != bound.rend(); ++it) it->prop->setEvtName(it->obj, it->old);
        throw;
    }
    for (auto it = bound.rbegin(); it != bound.rend(); ++it) it->prop->setEvtName(it->obj, it->old);
    std::vector<uint8_t> out;
    if (asText) {
        std::string u = fs::ToUtf8(fs::ToU(text));
        out.assign(u.begin(), u.end());
    } else {
        std::size_t at = WriteFormResourceHeader(out, form.ClassName());
        std::vector<uint8_t> bin = FormTextToBinary(text);
        out.insert(out.end(), bin.begin(), bin.end());
        FixFormResourceSize(out, at);
    }
    stream.Write(out.data(), int64_t(out.size()));
}

} // namespace qv
