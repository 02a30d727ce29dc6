#include "datatools/ColumnRules.h"

#include <algorithm>
#include <set>

#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/TableObjects.h"
#include "db/sql/dbUtils.h"
#include "datatools/DgSource.h"
#include "db/CellParse.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

const wchar_t* const RuleGridTitles[kRuleGridCols] = {L"",          L"Name",          L"Data Type",      L"Properties",
                                                      L"Keys",      L"Value Type",    L"Constant Value", L"Min Value",
                                                      L"Max Value", L"Lookup Column", L"Time Portion",   L"Text Case",
                                                      L"Prefix",    L"Random Text",   L"% of NULLs"};
int RuleColumnWidths[10] = {75, 100, 75, 75, 225, 75, 75, 75, 200, 75};

TColumnAssocFn LibraryAssociations(const TDataGenPref* pref) {
    if (!pref) return nullptr;
    return [pref](const std::wstring& column) -> std::wstring {
        const std::wstring source = pref->GetColAssoc(column);
        if (source.empty()) return source;
        try {
            std::vector<std::wstring> values;
            TSampleTables::Instance().GetLibData(source, values);
            return values.empty() ? std::wstring() : source;
        } catch (const std::exception&) {
            return {};
        }
    };
}

void SetDefaultRule(TdgColumn& c, const TColumnAssocFn& assoc) {
    if (c.genType != gtForeignKey) {
        if (c.bindtype == btBinary || c.bindtype == btUndefined)
            c.genType = gtSkip;
        else if (c.bindtype == btGUID)
            c.genType = gtRandom;
        else if (c.properties == L'A' || c.properties == L'D' || c.properties == L'L')
            c.genType = gtSkip;
        else if (c.keys == 0)
            c.genType = gtRandom;
        else {
            c.genType = gtSequence;
            c.vMin.clear();
        }
    }
    if (c.genType == gtRandom && (c.bindtype == btString || c.bindtype == btStringW) && assoc) {
        const std::wstring src = assoc(c.name);
        if (!src.empty()) {
            c.lookupCol = src;
            c.genType = gtLibraryData;
        }
    }
    c.randText = rtWords;
    if (c.bindtype == btString || c.bindtype == btStringW) {
        int n = 255;
        const size_t open = c.datatype.find(L'('), close = c.datatype.find(L')', open == std::wstring::npos ? 0 : open);
        if (open != std::wstring::npos && close != std::wstring::npos) {
            const std::wstring inner = TrimStr(c.datatype.substr(open + 1, close - open - 1));
            bool digits = !inner.empty();
            for (wchar_t ch : inner) digits = digits && ch >= L'0' && ch <= L'9';
            if (digits && inner.size() < 10) n = std::stoi(inner);
        }
        c.vMax = std::to_wstring(n);
        if (c.col_Size == 0) c.col_Size = n;
    }
}

std::unique_ptr<TdgTable> ReadTableRules(TAssistManager& am, TAssistData ad, TdgProject& project,
                                         const TColumnAssocFn& assoc) {
    PCacheObject obj = ad.pobj[3];
    if (!obj) return nullptr;
    if (obj->OType() == otSynonym || obj->OType() == otSynPublic) {
        TAssistData syn = ad;
        syn.qType = qtSynonym;
        if (!am.GetSynonymRef(syn) || !syn.pobj[3]) return nullptr;
        ad = syn;
        obj = ad.pobj[3];
    }
    auto t = std::make_unique<TdgTable>(&project);
    t->name = obj->name();
    ad.qType = qtColumns;
    ad.pobj[4] = nullptr;
    const int cols = am.CacheGetData(ad);
    if (cols < 2) return nullptr;
    const TDbType dbType = ad.dbType;
    for (TCacheObject& co : am.cache->obj[size_t(cols)]) {
        if (!co.raw) continue;
        TdgColumn& c = *t->AddColumn();
        c.name = co.name();
        c.SetType(co.raw->ColumnType(), dbType);
        c.properties = co.raw->col_isnull > ' ' ? wchar_t(co.raw->col_isnull) : 0;
        const char key = co.raw->col_key > ' ' ? co.raw->col_key : co.raw->col_index;
        c.keys = key > ' ' ? wchar_t(key) : 0;
    }
    // Foreign keys: the last join group whose column pair names this column wins.
    TAssistData jd = ad;
    jd.qType = qtJoins;
    jd.pobj[3] = obj;
    const int joins = am.CacheGetData(jd);
    if (joins >= 2) {
        auto& groups = am.cache->obj[size_t(joins)];
        for (auto& cp : t->Columns) {
            TdgColumn& c = *cp;
            for (size_t g = 0; g < groups.size(); ++g) {
                const TCacheObject& grp = groups[g];
                if (grp.subId < 2 || size_t(grp.subId) >= am.cache->obj.size()) continue;
                for (TCacheObject& item : am.cache->obj[grp.subId]) {
                    if (!EqualIdentText(item.join_col(), c.name)) continue;
                    const wchar_t dir = item.GetJoinDir();
                    bool match = dir == L'F' || (dir == 0 && (c.keys == L'F' || c.keys == L'R'));
                    if (dir == L'P' && c.keys == 0) c.keys = L'P';
                    if (!match) continue;
                    const std::wstring sch = grp.join_refsch();
                    c.lookupCol = (sch.empty() ? L"" : sch + L".") + grp.join_reftbl() + L"." + item.join_refcol();
                    c.genType = gtForeignKey;
                    c.fk_index = int(g) + 1;
                    if (c.keys == 0) c.keys = L'F';
                    break;
                }
            }
        }
    }
    for (auto& cp : t->Columns) SetDefaultRule(*cp, assoc);
    // The primary and unique keys with all their columns: what the key letters cannot tell.
    TAssistData kd = ad;
    kd.pobj[3] = obj;
    if (TTableObjList* objs = am.LoadTableObjects(kd))
        for (auto& o : *objs) {
            const TTblObjType k = o->OType();
            if (k != totPrimaryKey && k != totUniqueKey) continue;
            std::vector<std::wstring> names;
            std::wstring rest = o->colInfo;
            while (!rest.empty()) {
                const size_t comma = rest.find(L',');
                std::wstring part = TrimStr(rest.substr(0, comma));
                rest = comma == std::wstring::npos ? L"" : rest.substr(comma + 1);
                const size_t blank = part.find(L' ');
                if (blank != std::wstring::npos) part.erase(blank); // "a DESC"
                std::wstring name = part;
                if (!name.empty()) name = LastNamePart(name);
                if (t->FindColumn(name)) names.push_back(name);
            }
            if (names.empty()) continue;
            if (k == totPrimaryKey)
                t->uniqueKeys.insert(t->uniqueKeys.begin(), std::move(names));
            else
                t->uniqueKeys.push_back(std::move(names));
        }
    return t;
}

std::unique_ptr<TdgTable> ReadTableRules(TAssistManager& am, const std::wstring& objName, TdgProject& project,
                                         const TColumnAssocFn& assoc) {
    TAssistData ad;
    if (!am.InitAssistData(ad)) return nullptr;
    if (!am.FindObject(objName, ad, ObjBit(otTable) | ObjBit(otSynonym) | ObjBit(otSynPublic), 2) || !ad.pobj[3])
        return nullptr;
    return ReadTableRules(am, ad, project, assoc);
}

// ---- the grid -------------------------------------------------------------------------------

bool CellApplies(const TdgColumn* c, int col) {
    if (!c) return false;
    if (col >= gcName && col <= gcKeys) return true;
    if (col < gcValueType || col >= kRuleGridCols) return false;
    if (c->properties == L'A' || c->properties == L'D' || c->properties == L'L') return false;
    if ((c->genType == gtSkip || c->genType == gtNull) && col != gcValueType) return false;
    const TBindType bt = c->bindtype;
    const bool text = bt == btString || bt == btStringW;
    const bool ranged = bt != btUndefined && bt != btGUID;
    switch (col) {
        case gcValueType:
            return true;
        case gcConst:
            return c->genType == gtConst;
        case gcMin:
            return (c->genType == gtRandom || c->genType == gtSequence || c->genType == gtCycle) && ranged;
        case gcMax:
            return ((c->genType == gtRandom || c->genType == gtCycle) && ranged) ||
                   ((c->genType == gtLookupTable || c->genType == gtLibraryData) && text);
        case gcLookup:
            return c->genType == gtLookupTable || c->genType == gtLibraryData;
        case gcTimePortion:
            return ((c->genType == gtRandom || c->genType == gtSequence) && bt == btTimestamp) ||
                   (c->genType == gtRandom && (bt == btInterval || bt == btIntervalDS));
        case gcTextCase:
        case gcPrefix:
        case gcRandomText:
            return c->genType == gtRandom && text;
        case gcNulls:
            return c->properties == L'Y';
        default:
            return false;
    }
}

std::wstring CellText(const TdgColumn& c, int col, int row) {
    switch (col) {
        case gcNumber:
            return std::to_wstring(row);
        case gcName:
            return c.name;
        case gcDataType:
            return c.datatype;
        case gcProperties:
            switch (c.properties) {
                case L'A':
                    return L"identity";
                case L'D':
                case L'L':
                    return L"auto";
                case L'N':
                    return L"not null";
                case L'Y':
                    return L"nullable";
                default:
                    return L"";
            }
        case gcKeys:
            switch (c.keys) {
                case L'F':
                case L'R':
                    return L"Foreign Key";
                case L'I':
                    return L"Key";
                case L'P':
                    return L"Primary Key";
                case L'U':
                    return L"Unique Key";
                default:
                    return L"";
            }
        case gcValueType:
            return c.genType <= gtLibraryData ? GeneratorTypeNames[c.genType] : L"";
        case gcConst:
            return c.vConst;
        case gcMin:
            return c.vMin;
        case gcMax:
            return c.vMax;
        case gcLookup:
            return c.lookupCol;
        case gcTimePortion:
            return c.timePortion ? L"Yes" : L"No";
        case gcTextCase:
            return TextCaseNames[c.textCase <= tcLower ? c.textCase : 0];
        case gcPrefix:
            return c.prefix;
        case gcRandomText:
            return RandomTextNames[c.randText <= rtCustom ? c.randText : 0];
        case gcNulls:
            return std::to_wstring(c.percentNulls);
        default:
            return L"";
    }
}

TRuleCellLook RuleCellLook(const TdgColumn* c, int col, int row) {
    constexpr TColor kTitle = RGBColor(0xD8, 0xDF, 0xD8), kOff = RGBColor(0xE0, 0xE0, 0xE0),
                     kEven = RGBColor(0xF4, 0xFF, 0xF4), kNavy = RGBColor(0, 0, 0x80),
                     kGray = RGBColor(0x80, 0x80, 0x80);
    if (row == 0 || col == gcNumber) return {kTitle, kNavy, true, true};
    if (!CellApplies(c, col)) {
        // Greyed text only where it says why the cell is off: the method of an identity column and
        // the source of a foreign key.
        const bool grey = (col == gcLookup && c && c->genType == gtForeignKey) || col == gcValueType;
        return {kOff, kGray, grey, false};
    }
    return {row % 2 ? clWhite : kEven, clBlack, true, false};
}

TRuleEditor RuleEditorOf(int col) {
    switch (col) {
        case gcValueType:
        case gcTimePortion:
        case gcTextCase:
        case gcRandomText:
            return reList;
        case gcConst:
            return reSyntax;
        case gcLookup:
            return reSource;
        case gcMin:
        case gcMax:
        case gcPrefix:
        case gcNulls:
            return reCombo;
        default:
            return reNone;
    }
}

std::vector<std::wstring> RuleListItems(int col) {
    switch (col) {
        case gcValueType:
            return {std::begin(GeneratorTypeNames), std::end(GeneratorTypeNames)};
        case gcTimePortion:
            return {L"No", L"Yes"};
        case gcTextCase:
            return {std::begin(TextCaseNames), std::end(TextCaseNames)};
        case gcRandomText:
            return {std::begin(RandomTextNames), std::end(RandomTextNames)};
        default:
            return {};
    }
}

int RuleListIndex(const TdgColumn& c, int col) {
    switch (col) {
        case gcValueType:
            return c.genType <= gtLibraryData ? int(c.genType) : 0;
        case gcTimePortion:
            return c.timePortion ? 1 : 0;
        case gcTextCase:
            return int(c.textCase);
        case gcRandomText:
            return int(c.randText);
        default:
            return -1;
    }
}

std::vector<std::wstring> RuleComboItems(const TdgProject& p, const TdgColumn& c, int col) {
    std::vector<std::wstring> items;
    if (col != gcNulls) items.emplace_back();
    std::set<std::wstring> seen;
    for (auto& t : p.Tables)
        for (auto& o : t->Columns) {
            if (col != gcNulls && o->bindtype != c.bindtype) continue;
            const std::wstring v = col == gcLookup ? o->lookupCol : CellText(*o, col, 0);
            if (v.empty() || !seen.insert(v).second) continue;
            items.push_back(v);
        }
    return items;
}

bool ApplyRuleEdit(TdgColumn& c, int col, int listIndex, const std::wstring& text, bool* openSource) {
    if (openSource) *openSource = false;
    auto take = [&](std::wstring& field) {
        if (field == text) return false;
        field = text;
        return true;
    };
    switch (col) {
        case gcValueType: {
            if (listIndex < 0 || listIndex > gtLibraryData || listIndex == int(c.genType)) return false;
            c.genType = TGeneratorType(listIndex);
            if (openSource && (c.genType == gtLookupTable || c.genType == gtLibraryData) && c.lookupCol.empty())
                *openSource = true;
            return true;
        }
        case gcConst:
            return take(c.vConst);
        case gcMin:
            return take(c.vMin);
        case gcMax:
            return take(c.vMax);
        case gcLookup:
            return take(c.lookupCol);
        case gcPrefix:
            return take(c.prefix);
        case gcTimePortion: {
            const bool v = listIndex == 1;
            if (v == c.timePortion) return false;
            c.timePortion = v;
            return true;
        }
        case gcTextCase:
            if (listIndex < 0 || listIndex > tcLower || listIndex == int(c.textCase)) return false;
            c.textCase = TTextCase(listIndex);
            return true;
        case gcRandomText:
            if (listIndex < 0 || listIndex > rtCustom || listIndex == int(c.randText)) return false;
            c.randText = TRandomText(listIndex);
            return true;
        case gcNulls: {
            int v = c.percentNulls;
            if (auto n = ParseInteger(TrimStr(text))) v = int(std::clamp<int64_t>(*n, 0, 100));
            if (v == c.percentNulls) return false;
            c.percentNulls = v;
            return true;
        }
        default:
            return false;
    }
}

} // namespace qv
