// The hint of a database object, column, database or schema.
#include "assist/cache/AssistUnit.h"

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace {

// The attribute text of a column's nullability or an argument's mode.
std::wstring AttrText(char code, bool isArg) {
  if (isArg) {
    switch (code) {
      case 'I': return L"in";
      case 'O': return L"out";
      case 'U': return L"in/out";
      case 'R': return L"return";
      default: return {};
    }
  }
  switch (code) {
    case 'Y': return L"nullable";
    case 'N': return L"not null";
    case 'A': return L"auto";
    default: return {};
  }
}

std::wstring Cut(const std::wstring& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

void Append(std::wstring& col, const std::wstring& line, bool first) {
  if (!first) col += L"\r\n";
  col += line;
}

}  // namespace

bool TAssistManager::PrepareHint(TAssistData& ad, TAssistHint& hint, const std::wstring& sTitle) {
  hint = TAssistHint();
  if (ad.pobj[4] && OTypeOf(ad.pobj[3]) == otPackage &&
      (OTypeOf(ad.pobj[4]) >= otPackVar && OTypeOf(ad.pobj[4]) <= otPackCur)) {
    ad.pobj[3] = ad.pobj[4];
    ad.pobj[4] = nullptr;
  }
  const wchar_t addDelim = pref ? pref->addDelim : 0;
  std::wstring title = sTitle;
  if (ad.qType == qtSynonym && ad.pobj[3]) {
    if (title.empty()) title = QualifyPrefix(ad, addDelim, otSynonym, 3, 3) + ad.pobj[3]->name();
    TAssistData syn = ad;
    CacheGetData(syn);
    if (syn.pobj[3] && syn.pobj[3] != ad.pobj[3]) title += L" (" + syn.GetObjName() + L")";
  }
  if (PCacheObject col = ad.pobj[4]) {
    hint.code = 5;
    hint.title = (ad.pobj[3] ? ad.pobj[3]->name() + L"." : L"") + col->name();
    hint.titleIcon = col->DType();
    hint.txt = Cut(col->raw->ColumnType(), 60);
    hint.txtArr[0] = col->raw->col_isnull == 'Y' ? AttrText('Y', false) : L"";
    const char key = col->raw->col_key;
    if (key == 'P' || key == 'U' || key == 'F') hint.lineIcons.push_back(key);
    else if (col->raw->col_index == 'I') hint.lineIcons.push_back('I');
    hint.ctxObj = col;
    return true;
  }
  if (!ad.pobj[3]) {
    hint.code = 8;
    if (ad.pobj[2]) {
      hint.ctxObj = ad.pobj[2];
      hint.title = (ad.pobj[1] && !EqualText(ad.pobj[1]->name(), L"noDb") ? ad.pobj[1]->name() + L"." : L"") +
                   ad.pobj[2]->name();
      hint.titleIcon = otSchema;
    } else if (ad.pobj[1]) {
      hint.ctxObj = ad.pobj[1];
      hint.title = ad.pobj[1]->name();
      hint.titleIcon = otDatabase;
    } else {
      hint.code = 0;
      return false;
    }
    if (!sTitle.empty()) hint.title = sTitle;
    // The object counts per kind come with the extended object information; without them the
    // menu offers to count.
    hint.txt = L" ";
    hint.txtMenu = {{L"Count database objects...", 61042}, {L"-", 0}, {L"Script table data...", 60948},
                    {L"Count rows in all tables...", 61038}, {L"-", 0}, {L"Show change history...", 61018},
                    {L"Update repository", 61025}, {L"Update from repository", 61024},
                    {L"Schedule repository updates...", 61026}};
    return true;
  }
  PCacheObject obj = ad.pobj[3];
  const TObjType ot = obj->OType();
  const TQueryType q = obj->QType();
  if (!(q == qtColumns || q == qtArgs || q == qtPackage || ot == otSequence || ot == otTrigger || ad.qType == qtSynonym))
    return false;
  hint.code = 5;
  hint.ctxObj = hint.pRefObj = obj;
  hint.title = !title.empty() ? title : QualifyPrefix(ad, addDelim, ot, 3, 3) + obj->name();
  hint.titleIcon = ad.qType == qtSynonym ? otSynonym : ot;
  const TObjType k = ad.qType == qtSynonym ? SynTypeOf(obj) : ot;
  auto in = [&](std::initializer_list<TObjType> set) {
    for (TObjType t : set)
      if (t == k || t == ot) return true;
    return false;
  };
  hint.cmdLinks[0].enabled = in({otTable, otView, otMView, otSynonym, otSynPublic});
  hint.cmdLinks[1].enabled = in({otTable, otView, otMView, otProc, otFunc, otTblFunc, otSynonym, otSynPublic,
                                 otSequence, otPackage, otTrigger});
  std::wstring infoQ;
  hint.cmdLinks[2].enabled = k == otTable && GetQuery(qtObjInfo, infoQ) != nullptr;
  hint.cmdLinks[3].enabled = in({otView, otMView, otProc, otFunc, otTblFunc});
  if (q != qtNone) {
    TAssistData load = ad;
    load.qType = q;
    load.pobj[4] = nullptr;
    const int arr = CacheGetData(load);
    if (arr > 1) {
      const bool isArgs = q == qtArgs;
      bool anyIcon = false;
      bool first = true;
      for (auto& c : cache->obj[size_t(arr)]) {
        Append(hint.txt, Cut(c.name(), 64), first);
        const std::wstring type = Cut(c.raw->ColumnType(), 60);
        const char code = isArgs ? c.raw->arg_inout : c.raw->col_isnull;
        const std::wstring attr = code == 'Y' ? L"" : AttrText(code, isArgs);
        Append(isArgs ? hint.txtArr[1] : hint.txtArr[0], type, first);
        Append(isArgs ? hint.txtArr[0] : hint.txtArr[1], attr, first);
        int icon = 0;
        if (q == qtColumns) {
          const char key = c.raw->col_key;
          if (key == 'P' || key == 'U' || key == 'F') icon = key;
          else if (c.raw->col_index == 'I') icon = 'I';
        } else if (q == qtPackage) {
          icon = 256 + int(c.OType());
        }
        anyIcon = anyIcon || icon != 0;
        hint.lineIcons.push_back(icon);
        first = false;
      }
      if (!anyIcon) hint.lineIcons.clear();
    }
  }
  if (ot == otBuiltFunc && obj->raw && obj->raw->IsComments()) hint.txtArr[2] = obj->GetComment();
  return true;
}
