#include "compare/DataTypeMap.h"

#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <stdexcept>

namespace qv {

const wchar_t* const DataTypeMapDbCodes[kDataTypeMapKinds] = {L"ORA", L"SQL", L"MY", L"DB2", L"ASE", L"ASA", L"ACC",
                                                              L"PG",  L"RS",  L"SL", L"NZ",  L"TD",  L"GP"};

TDbType DbTypeFromMapCode(const std::wstring& code) {
    for (int i = 0; i < kDataTypeMapKinds; ++i)
        if (CompareAsciiText(code, DataTypeMapDbCodes[i]) == 0) return static_cast<TDbType>(i);
    throw std::runtime_error("Invalid DB type: \"" + EncodeUtf8(code) + "\"");
}

namespace {

// A decimal integer in the whole text, or -1.
int32_t Number(const std::wstring& t) {
    if (t.empty() || t.size() > 9 || t.find_first_not_of(L"0123456789") != std::wstring::npos) return -1;
    return static_cast<int32_t>(std::stol(t));
}

bool IsMaxOrAny(const std::wstring& t) { return EqualText(t, L"MAX") || EqualText(t, L"ANY"); }

// The parts of a concrete type: its name with the argument groups taken out, the first two
// arguments and how many there were.
struct TConcreteType {
    std::wstring name;
    int32_t length = -1, precision = -1;
    int args = 0;
};

// Both parsers below walk the text and act only at their delimiters: "taking the token" trims the
// text since the token start, acts by the state, moves the start behind the delimiter and
// advances the state. The state tables are those of the rule's header comment.
TConcreteType ParseConcrete(const std::wstring& text) {
    TConcreteType r;
    int state = 0;
    std::size_t start = 0;
    auto take = [&](std::size_t at, wchar_t delim) {
        const std::wstring tok = TrimStr(text.substr(start, at - start));
        start = at + 1;
        if (!tok.empty()) {
            switch (state) {
                case 0:
                    r.name = tok;
                    break;
                case 1:
                    if (delim == L'(') {
                        r.name += L"(" + tok;
                        --state;
                    } else if (IsMaxOrAny(tok)) {
                        r.name = text;
                    } else {
                        r.length = Number(tok);
                        ++r.args;
                    }
                    break;
                case 2:
                    r.precision = Number(tok);
                    ++r.args;
                    break;
                case 3:
                    r.name += L" " + tok;
                    break;
                case 4:
                    ++r.args;
                    break;
                default:
                    break;
            }
        }
        ++state;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'(') {
            take(i, c);
            if (state == 4) {
                ++r.args;
                state = 2;
            }
        } else if (c == L')') {
            if (state != 3) take(i, c);
            if (state == 2) state = 3;
        } else if (c == L',') {
            take(i, c);
        }
    }
    take(text.size(), 0);
    return r;
}

} // namespace

TDataTypeMapEntry::TDataTypeMapEntry(const std::wstring& srcPattern, const std::wstring& dstPattern) {
    // Source pattern.
    const std::wstring& p = srcPattern;
    int state = 0;
    std::size_t start = 0;
    auto take = [&](std::size_t at, wchar_t delim) {
        const std::wstring tok = TrimStr(p.substr(start, at - start));
        start = at + 1;
        switch (state) {
            case 0:
                srcType = tok;
                break;
            case 1:
                if (delim == L'(') {
                    srcType += L"(" + tok;
                    srcArgs = 4;
                    --state;
                } else if (IsMaxOrAny(tok)) {
                    srcType = p;
                } else {
                    if (const int32_t n = Number(tok); n >= 0) minLen = maxLen = n;
                    ++srcArgs;
                }
                break;
            case 2:
                maxLen = Number(tok);
                break;
            case 3:
                if (const int32_t n = Number(tok); n >= 0) minPrec = maxPrec = n;
                ++srcArgs;
                break;
            case 4:
                maxPrec = Number(tok);
                break;
            case 5:
                if (!tok.empty()) srcType += L" " + tok;
                break;
            case 6:
                srcArgs = 3;
                break;
            default:
                break;
        }
        ++state;
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const wchar_t c = p[i];
        if (c == L'(') {
            take(i, c);
            if (state == 6) {
                state = 3;
                ++srcArgs;
            }
        } else if (c == L')') {
            if (state != 5) take(i, c);
            state = 5;
        } else if (c == L',') {
            take(i, c);
            state = 3;
        } else if (c == L'.') {
            take(i, c);
            if (i + 1 < p.size() && p[i + 1] == L'.') start = ++i + 1;
        } else if (c == L'/' && state == 3) {
            std::size_t j = i + 1;
            while (j < p.size() && std::iswdigit(p[j])) ++j;
            dstLenDiv = j > i + 1 ? Number(p.substr(i + 1, j - i - 1)) : 0;
            i = j - 1;
        }
    }
    take(p.size(), 0);

    // Destination pattern: a placeholder group is cut out, literal arguments stay.
    dstType = dstPattern;
    std::size_t removed = 0, groupAt = 0;
    for (std::size_t i = 0; i < dstPattern.size(); ++i) {
        const wchar_t c = dstPattern[i];
        if (c == L'(') {
            groupAt = i - removed; // 0-based place in dstType
            dstArgsPos = static_cast<uint8_t>(std::min<std::size_t>(groupAt + 1, 255));
            ++dstArgs;
        } else if (c == L',') {
            ++dstArgs;
        } else if (c == L')' && dstArgsPos > 0) {
            const wchar_t first = groupAt + 1 < dstType.size() ? dstType[groupAt + 1] : 0;
            if (std::iswdigit(first) || first == L'M' || first == L'm') {
                dstArgsPos = 0;
            } else {
                const std::size_t end = i - removed; // the ")" in dstType
                dstType.erase(groupAt, end - groupAt + 1);
                removed += end - groupAt + 1;
            }
        }
    }
}

void TDataTypeMap::AddEntry(TDbType srcDb, TDbType dstDb, const std::wstring& srcType, const std::wstring& dstType) {
    auto e = std::make_unique<TDataTypeMapEntry>(srcType, dstType);
    auto& list = FMap[srcDb][dstDb];
    auto at = std::lower_bound(list.begin(), list.end(), e->srcType, [](const auto& x, const std::wstring& name) {
        return CompareAsciiText(x->srcType, name) < 0;
    });
    list.insert(at, std::move(e));
}

namespace {
bool IsPgKin(TDbType k) { return k == dbRedshift || k == dbGreenplum; }
} // namespace

std::wstring TDataTypeMap::GetType(TDbType srcDb, TDbType dstDb, const std::wstring& dataType) const {
    const TConcreteType t = ParseConcrete(dataType);
    std::wstring result;
    if (FMap[srcDb][dstDb].empty()) {
        if (IsPgKin(srcDb)) srcDb = dbPostgre;
        if (IsPgKin(dstDb)) dstDb = dbPostgre;
    }
    const auto& list = FMap[srcDb][dstDb];
    auto it = std::lower_bound(list.begin(), list.end(), t.name, [](const auto& x, const std::wstring& name) {
        return CompareAsciiText(x->srcType, name) < 0;
    });
    const TDataTypeMapEntry* best = nullptr;
    int bestScore = -1;
    for (; it != list.end() && CompareAsciiText((*it)->srcType, t.name) == 0; ++it) {
        const TDataTypeMapEntry& e = **it;
        if (!(e.minLen == -1 && t.length == -1)) {
            if (t.length == -1 || (e.minLen != -1 && t.length < e.minLen) || (e.maxLen != -1 && t.length > e.maxLen))
                continue;
        }
        const bool noPrecBounds = (e.minPrec == -1 && e.maxPrec == -1) || (e.minPrec == 0 && e.maxPrec == 0);
        if (!(noPrecBounds && t.precision == -1)) {
            if (t.precision == -1 || (e.minPrec != -1 && t.precision < e.minPrec) ||
                (e.maxPrec != -1 && t.precision > e.maxPrec))
                continue;
        }
        const int score = 20 - 3 * std::abs(int(e.srcArgs) - t.args) + (e.minLen != -1 || e.maxLen != -1 ? 1 : 0) +
                          (e.minPrec != -1 || e.maxPrec != -1 ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = &e;
        }
    }
    if (best) {
        int32_t length = t.length;
        if (best->srcArgs == 3 && best->dstArgs == 1) {
            if (t.args == 3)
                length = t.precision;
            else if (dataType.empty() || dataType.back() != L')')
                length = -1;
        }
        result = best->dstType;
        if (best->dstArgsPos > 0 && length >= 0) {
            if (best->dstLenDiv > 0) length = (length + best->dstLenDiv - 1) / best->dstLenDiv;
            std::wstring group = L"(" + std::to_wstring(length);
            if (t.precision >= 0 && best->dstArgs > 1) group += L"," + std::to_wstring(t.precision);
            group += L")";
            result.insert(std::min<std::size_t>(best->dstArgsPos - 1u, result.size()), group);
        }
    }
    if (srcDb == dstDb && result.empty()) result = dataType;
    return result;
}

void ReadDataTypeMap(const std::wstring& fileName, const TDataTypeMapAdd& addEntry) {
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) return;
    pugi::xml_document doc;
    // parse_default: no DOCTYPE node, no entity but the five predefined and character references.
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto)) return;
    const pugi::xml_node root = doc.document_element();
    if (!root) return;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        std::wstring v[4];
        static const char* const kAttrs[] = {"src-db", "dst-db", "src-type", "dst-type"};
        try {
            for (int i = 0; i < 4; ++i) {
                const pugi::xml_attribute a = n.attribute(kAttrs[i]);
                v[i] = DecodeUtf8(a.value());
                if (!a) throw std::runtime_error(std::string("Missing attribute \"") + kAttrs[i] + "\"");
            }
            const TDbType src = DbTypeFromMapCode(v[0]);
            const TDbType dst = DbTypeFromMapCode(v[1]);
            addEntry(src, dst, v[2], v[3]);
        } catch (const std::exception& e) {
            Trace(L"Data map entry error (" + v[0] + L", " + v[1] + L", " + v[2] + L", " + v[3] + L"): " +
                      ExceptionText(e),
                  -1);
            return;
        }
    }
}

namespace {
std::mutex gMapLock;
std::unique_ptr<TDataTypeMap> gMap;
} // namespace

TDataTypeMap& LoadDataTypeMap() {
    std::lock_guard<std::mutex> lock(gMapLock);
    if (!gMap) {
        const std::wstring user = GetUserVerDir() + L"QuorvaneDTMap.xml";
        if (!IsFile(user)) (void)CopyFileTo(GetDataDir() + L"QuorvaneDTMap.xml", user, false);
        auto map = std::make_unique<TDataTypeMap>();
        TDataTypeMap* m = map.get();
        ReadDataTypeMap(user, [m](TDbType s, TDbType d, const std::wstring& st, const std::wstring& dt) {
            m->AddEntry(s, d, st, dt);
        });
        gMap = std::move(map);
    }
    return *gMap;
}

void SetDataTypeMap(std::unique_ptr<TDataTypeMap> map) {
    std::lock_guard<std::mutex> lock(gMapLock);
    gMap = std::move(map);
}

std::wstring MapDataType(TDbType srcDb, TDbType dstDb, const std::wstring& dataType) {
    if (srcDb == dstDb) return dataType;
    return LoadDataTypeMap().GetType(srcDb, dstDb, dataType);
}

bool ConvertDataType(TDbType srcDb, TDbType dstDb, const std::wstring& dataType, std::wstring& result) {
    result = MapDataType(srcDb, dstDb, dataType);
    if (!result.empty()) return true;
    result = MapDataType(dbSqlServer, dstDb, L"VARCHAR(255)");
    return false;
}

void GetMappedTypeNames(TDbType dbType, std::vector<std::wstring>& list) {
    const TDataTypeMap& m = LoadDataTypeMap();
    for (int d = 0; d < kDataTypeMapKinds; ++d)
        for (const auto& e : m.Entries(dbType, static_cast<TDbType>(d))) list.push_back(e->srcType);
}

} // namespace qv
