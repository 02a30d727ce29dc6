// Text turned into cache objects: column lists, package headers fed line by line, the
// custom object definitions of the options, and the keyword and snippet lists.
#include "assist/cache/AssistCache.h"
#include "assist/cache/CacheParsers.h"
#include "assist/EditUnit.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace {

inline wchar_t UpW(wchar_t c) {
  if (c < 128) return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c;
  return wchar_t(std::towupper(wint_t(c)));
}
bool IsIdent(wchar_t c) { return c == L'_' || c == L'$' || c == L'#' || c == L'@' || std::iswalnum(wint_t(c)); }
// The word at p equals w (ignoring case) and does not run on into an identifier.
bool WordAt(const wchar_t* p, const wchar_t* w) {
  size_t n = 0;
  for (; w[n]; ++n)
    if (UpW(p[n]) != w[n]) return false;
  return !IsIdent(p[n]);
}
bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpW(a[i]) != UpW(b[i])) return false;
  return true;
}
std::wstring Trim(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= L' ') ++a;
  while (b > a && s[b - 1] <= L' ') --b;
  return s.substr(a, b - a);
}
TCacheRaw ZeroRow() {
  TCacheRaw r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  return r;
}

const wchar_t* const kConstraintWords[] = {L"CONSTRAINT", L"CHECK", L"REFERENCES", L"COLLATE",
                                           L"PRIMARY", L"FOREIGN", L"UNIQUE", L"INDEX"};

}  // namespace

// ---- column lists ----

PCacheObject TAssistCache::ParseColumns(wchar_t* text, TDbType dbType, bool asRows, int* rawIdOut) {
  int n = CountTopCommas(text, dbType) + 1;
  PCacheObject tmp = nullptr;
  int rawId = -1;
  if (asRows) {
    rawId = AllocRaw(n, false);
    if (rawIdOut) *rawIdOut = rawId;
  } else {
    tmp = GetTmpObj(n);
    tmp->typ = otTable;
  }
  auto rowAt = [&](int i) -> TCacheRaw* { return asRows ? &raw[size_t(rawId)][size_t(i)] : tmp->get_raw(i); };
  bool pg = dbType == dbPostgre || dbType == dbRedshift || dbType == dbGreenplum;
  bool identity = dbType == dbSqlServer || dbType == dbDB2 || dbType == dbSybASE || dbType == dbSybASA;
  enum { stName = 1, stType = 2, stCons = 3, stConsCols = 4 } state = stName;
  enum { ckNone, ckPrimary, ckForeign, ckUnique, ckIndex } kind = ckNone;
  int row = 0, colsRead = 0;
  bool cut = false;
  const wchar_t* p = text;
  auto skipToItemEnd = [&] {
    int depth = 0;
    while (*p && !(depth == 0 && (*p == L',' || *p == L')'))) {
      if (*p == L'(') ++depth;
      else if (*p == L')') --depth;
      else if (*p == L'\'') { for (++p; *p && *p != L'\''; ++p) {} if (!*p) break; }
      ++p;
    }
  };
  while (true) {
    while (*p && *p <= L' ') ++p;
    if (!*p) break;
    wchar_t c = *p;
    if (c == L'(' && state == stCons) { state = stConsCols; ++p; continue; }
    if (c == L')') {
      if (state != stConsCols) break;
      state = stCons;
      ++p;
      continue;
    }
    if (c == L',') {
      ++p;
      if (state == stCons) kind = ckNone;
      if (state == stCons || state == stConsCols) continue;
      if (++row >= n) break;
      state = stName;
      continue;
    }
    if (state == stName) {
      bool isCons = false;
      for (auto w : kConstraintWords) {
        size_t k = std::wcslen(w);
        bool eq = true;
        for (size_t i = 0; i < k && eq; ++i) eq = UpW(p[i]) == w[i];
        if (eq && (p[k] <= L' ' || p[k] == L'(')) { isCons = true; break; }
      }
      if (isCons) {
        if (!cut) {
          cut = true;
          if (!asRows) obj[tmp->subId].resize(size_t(row));
        }
        state = stCons;
        continue;
      }
      TCacheRaw* r = rowAt(row);
      std::wstring name;
      wchar_t close = c == L'"' ? L'"' : c == L'[' ? L']' : c == L'`' ? L'`' : 0;
      if (close) {
        for (++p; *p && *p != close; ++p) name += *p;
        if (*p) ++p;
      } else {
        while (*p && *p > L' ' && *p != L',' && *p != L'(' && *p != L')') name += *p++;
      }
      r->SetColName(name);
      r->col_isnull = 'Y';
      colsRead = row + 1;
      state = stType;
      continue;
    }
    if (state == stType) {
      TCacheRaw* r = rowAt(row);
      std::wstring ty;
      int depth = 0;
      if (*p == L'"' || *p == L'[' || *p == L'`') ++p;
      bool ended = false;
      while (*p && !ended) {
        if (depth == 0 && (*p == L',' || *p == L')')) break;
        if (*p <= L' ') {
          while (*p && *p <= L' ') ++p;
          if (!ty.empty()) ty += L' ';
          continue;
        }
        bool boundary = !ty.empty() && (ty.back() == L' ' || ty.back() == L')');
        if (boundary && depth == 0) {
          auto generated = [&] { r->col_isnull = 'A'; };
          if ((dbType == dbMySql && WordAt(p, L"AUTO_INCREMENT")) || (identity && WordAt(p, L"IDENTITY")) ||
              (pg && (WordAt(p, L"NEXTVAL") || WordAt(p, L"SERIAL"))) ||
              (dbType == dbSqlServer && WordAt(p, L"TIMESTAMP"))) {
            generated();
          } else {
            const wchar_t* q = p;
            auto notNull = [&] {
              if (!WordAt(q, L"NOT")) return false;
              const wchar_t* s = q + 3;
              while (*s && *s <= L' ') ++s;
              return WordAt(s, L"NULL");
            };
            auto primaryKey = [&] {
              if (!WordAt(q, L"PRIMARY")) return false;
              const wchar_t* s = q + 7;
              while (*s && *s <= L' ') ++s;
              return WordAt(s, L"KEY");
            };
            if (notNull()) { if (r->col_isnull != 'A') r->col_isnull = 'N'; ended = true; }
            else if (WordAt(p, L"NULL") || WordAt(p, L"COLLATE")) ended = true;
            else if (WordAt(p, L"INDEX") && r->col_isnull != 'A') { r->col_index = 'I'; ended = true; }
            else if (primaryKey()) { if (r->col_isnull != 'A') r->col_isnull = 'N'; r->col_key = 'P'; ended = true; }
            else if (WordAt(p, L"UNIQUE")) { if (r->col_isnull != 'A') r->col_isnull = 'N'; r->col_key = 'U'; ended = true; }
            if (ended) break;
          }
        }
        if (*p == L'(') ++depth;
        else if (*p == L')') --depth;
        ty += *p++;
      }
      // The rest of this column's definition is not read.
      if (ended) skipToItemEnd();
      while (!ty.empty() && ty.back() == L' ') ty.pop_back();
      r->SetColType(ty);
      // p is at the comma or bracket that ends the column, or at the end.
      continue;
    }
    if (state == stCons) {
      if (WordAt(p, L"PRIMARY")) kind = ckPrimary;
      else if (WordAt(p, L"FOREIGN")) kind = ckForeign;
      else if (WordAt(p, L"UNIQUE")) kind = ckUnique;
      else if (WordAt(p, L"INDEX")) kind = ckIndex;
      while (*p && *p > L' ' && *p != L'(' && *p != L',' && *p != L')') ++p;
      continue;
    }
    // stConsCols: a column named in a table constraint.
    if (c == L'"' || c == L'[' || c == L'`') ++p;
    std::wstring name;
    while (*p && *p > L' ' && *p != L',' && *p != L')' && *p != L'"' && *p != L']' && *p != L'`') name += *p++;
    if (*p == L'"' || *p == L']' || *p == L'`') ++p;
    if (name.empty()) { if (*p && *p != L',' && *p != L')') ++p; continue; }
    for (int i = 0; i < colsRead; ++i) {
      TCacheRaw* r = rowAt(i);
      if (CompareText16(r->col_name, name.c_str(), int(name.size())) != 0) continue;
      switch (kind) {
        case ckPrimary: r->col_key = 'P'; break;
        case ckForeign: r->col_key = 'F'; break;
        case ckUnique: if (r->col_key != 'P') r->col_key = 'U'; break;
        case ckIndex: r->col_index = 'I'; break;
        default: break;
      }
      break;
    }
  }
  if (!asRows && !cut) obj[tmp->subId].resize(size_t(std::min(colsRead, n)));
  return tmp;
}

// ---- package headers ----

namespace {

// Kept between calls: the source arrives one fetched line per call.
struct TPkgState {
  TKwType skipComm = kwNone;
  TKwType skipUntil = kwAs;
  std::wstring name, type;
  TKwType kind = kwNone;
  int pos = 0;       // line offset just after the last text appended to `type`
  int rawId = 0;
};
TPkgState pkg;

// The words of a declaration that the general keyword tables do not give, looked up first.
TKwType PkgWordKind(const TEditToken& t) {
  static const struct { const wchar_t* w; TKwType k; } words[] = {
    {L"is", kwAs}, {L"end", kwEnd}, {L"cursor", kwCursor}, {L"pragma", kwPragma},
    {L"record", kwRecord}, {L"subtype", kwSubtype}, {L"constant", kwConst}, {L"exception", kwException},
  };
  if (t.len < t.TrueLen()) return kwUnknown;   // a quoted name
  for (const auto& w : words)
    if (t.Eqv(w.w)) return w.k;
  return kwUnknown;
}

}  // namespace

void ParsePackageReset() { pkg = TPkgState(); }

int TAssistCache::PackageRawId() const { return pkg.rawId; }

void TAssistCache::ParsePackage(TEditManager* edit) {
  if (!edit) { ParsePackageReset(); return; }
  TEditCtrl& ec = *edit->ec;
  // The fetched line sits in the line cache from its third character on, ended by a NUL.
  TEditToken& line = ec.line;
  if (line.txt.size() < 4) line.txt.resize(4, 0);
  size_t cap = line.txt.size() - 2;
  size_t n = 0;
  while (n < cap && line.txt[n + 2]) ++n;
  if (line.txt.size() < n + 4) line.txt.resize(n + 4, 0);
  line.len = int(n);
  line.pos.sPos = line.pos.sLine = line.pos.eLine = 0;
  line.pos.ePos = int(n);
  const bool hideComm = ec.hideComm, hideCommOff = ec.hideCommOff, oneLine = ec.isOneLine;
  ec.hideComm = false;
  ec.hideCommOff = true;
  ec.isOneLine = true;
  line.txt[0] = L'\r';
  line.txt[1] = L'\n';
  line.txt[n + 2] = L'\n';
  line.txt[n + 3] = 0;
  // A token at the start of this line never follows the previous line's text directly.
  pkg.pos = -1;
  const wchar_t* text = line.txt.data() + 2;

  auto appendText = [&](int s, int e) {
    if (!pkg.type.empty() && s != pkg.pos) pkg.type += L' ';
    pkg.type.append(text + s, text + e);
    pkg.pos = e;
  };
  auto addMember = [&] {
    if (pkg.rawId == 0) pkg.rawId = AllocRaw(0, false);
    TCacheRaw row = ZeroRow();
    row.SetColName(pkg.name);
    const char* code = "Pv";
    switch (pkg.kind) {
      case kwType: code = "Pt"; break;
      case kwConst: code = "Pc"; break;
      case kwException: code = "Pe"; break;
      case kwRecord: code = "Pr"; break;
      case kwSubtype: code = "Ps"; break;
      case kwCursor: code = "Pu"; break;
      default: break;
    }
    row.SetTyp(code);
    if (pkg.kind == kwRecord) {
      size_t br = pkg.type.find(L'(');
      row.subId = 1;
      if (br != std::wstring::npos) {
        std::wstring fields = pkg.type.substr(br + 1);
        fields.push_back(0);
        int rid = -1;
        ParseColumns(fields.data(), dbOracle, true, &rid);
        int id = rid >= 0 ? FillObj(rid) : 1;
        row.subId = uint16_t(id);
      }
    } else if (pkg.kind != kwException && pkg.kind != kwCursor) {
      row.SetColType(pkg.type);
    }
    raw[size_t(pkg.rawId)].push_back(row);
  };

  TEditToken tk;
  int at = 0;
  while (true) {
    tk.pos.sPos = tk.pos.ePos = at;
    tk.pos.sLine = tk.pos.eLine = 0;
    if (!ec.GetTokenR(tk, 1) || tk.pos.sLine != 0 || tk.pos.sPos >= int(n)) break;
    TKwType k = PkgWordKind(tk);
    if (k == kwUnknown) k = edit->IsKW(tk, true, false);
    if (k == kwEol) break;
    const int s = tk.pos.sPos;
    at = std::max(tk.pos.ePos, s + 1);
    if (pkg.skipComm) {
      if (k == pkg.skipComm) pkg.skipComm = kwNone;
      continue;
    }
    if (k == kwCommLine) break;
    if (k == kwCommL) { pkg.skipComm = kwCommR; continue; }
    if (k == kwQuote) {
      int e = s + 1;
      while (e < int(n) && text[e] != L'\'' && text[e] != L'\n') ++e;
      if (e < int(n) && text[e] == L'\'') ++e;
      if (!pkg.name.empty() && !pkg.skipUntil) appendText(s, e);
      at = e;
      continue;
    }
    if (pkg.skipUntil) {
      if (k == pkg.skipUntil) pkg.skipUntil = kwNone;
      continue;
    }
    switch (k) {
      case kwAs: break;
      case kwSemi:
        if (!pkg.name.empty()) addMember();
        pkg.name.clear();
        pkg.type.clear();
        pkg.kind = kwNone;
        break;
      case kwProc: case kwFunc: case kwEnd: case kwPragma:
        if (pkg.name.empty()) pkg.skipUntil = kwSemi;
        break;
      case kwType: case kwConst: case kwException: case kwSubtype: case kwCursor:
        if (pkg.kind == kwNone) pkg.kind = k;
        break;
      case kwRecord:
        if (pkg.kind == kwType) pkg.kind = kwRecord;
        break;
      default:
        if (pkg.name.empty()) { pkg.name.assign(text + s, text + tk.pos.ePos); pkg.pos = tk.pos.ePos; }
        else appendText(s, tk.pos.ePos);
        break;
    }
  }
  ec.hideComm = hideComm;
  ec.hideCommOff = hideCommOff;
  ec.isOneLine = oneLine;
}

// ---- custom objects ----

PCacheObject TAssistCache::GetCustomObj(const std::wstring& customText, const std::wstring& name) {
  if (customId == 0) {
    customId = 1;
    if (customText.size() >= 6) {
      int sectRaw = AllocRaw(0, false);
      struct TSect { std::wstring header; int rows = -1; bool commented = false, analytic = false, builtin = false; };
      TSect cur;
      bool inSect = false;
      std::wstring prevName;
      int prevRow = -1;
      auto comment = [&](const std::wstring& text) -> const char16_t* {
        std::u16string u;
        for (wchar_t ch : text) u += char16_t(ch);
        customTexts_.push_back(u);
        return customTexts_.back().c_str();
      };
      auto closeSect = [&] {
        if (!inSect || cur.rows < 0 || raw[size_t(cur.rows)].empty()) return;
        int ids = FillObjects(cur.rows);
        if (cur.builtin || cur.analytic) {
          for (auto& o : obj[size_t(ids)]) {
            o.subId = o.raw->subId;
            o.raw->subId = 0;
            o.typ = otBuiltFunc;
            if (cur.analytic) { o.raw->typ[0] = 'A'; o.raw->typ[1] = 0; }
          }
        }
        TCacheRaw s = ZeroRow();
        s.SetName(cur.header);
        s.subId = uint16_t(ids);
        if (cur.commented) s.arg_flags = 2;
        raw[size_t(sectRaw)].push_back(s);
      };
      // Parses "(args) rest" at p into the argument rows of entry row `rowIdx` of the section.
      auto parseArgs = [&](const wchar_t*& p, int rowIdx, int overload) {
        TCacheRaw* entry = &raw[size_t(cur.rows)][size_t(rowIdx)];
        int argRaw;
        bool first = entry->subId < 2;
        if (first) {
          argRaw = AllocRaw(0, false);
        } else {
          argRaw = FindRawArrId(obj[entry->subId].empty() ? nullptr : obj[entry->subId][0].raw);
          if (argRaw < 0) argRaw = AllocRaw(0, false), first = true;
        }
        if (overload == 1)
          for (auto& r : raw[size_t(argRaw)]) r.arg_overload = 1;
        if (overload == 1) overload = 2;
        TCacheRaw ret = ZeroRow();
        ret.arg_inout = 'R';
        ret.arg_overload = uint16_t(overload);
        size_t retIdx = raw[size_t(argRaw)].size();
        raw[size_t(argRaw)].push_back(ret);
        ++p;  // the opening bracket
        int depth = 0;
        std::wstring arg;
        auto flush = [&] {
          std::wstring a = arg;
          arg.clear();
          size_t b = 0;
          while (b < a.size() && (a[b] == L' ' || a[b] == L'\t')) ++b;
          a.erase(0, b);
          if (Trim(a).empty()) return;
          std::wstring up;
          for (wchar_t ch : a) up += UpW(ch);
          static const struct { const wchar_t* sep; char mode; } seps[] = {
            {L" IN OUT ", 'U'}, {L" OUT ", 'O'}, {L" IN ", 'I'}, {L" ", 'I'}};
          TCacheRaw r = ZeroRow();
          r.arg_inout = 'I';
          bool found = false;
          for (const auto& s : seps) {
            size_t at = up.find(s.sep);
            if (at == std::wstring::npos) continue;
            r.SetArgName(Trim(a.substr(0, at)));
            r.SetArgType(Trim(a.substr(at + std::wcslen(s.sep))));
            r.arg_inout = s.mode;
            found = true;
            break;
          }
          if (!found) r.SetArgName(Trim(a));
          r.arg_overload = uint16_t(overload);
          r.arg_flags = 1;
          raw[size_t(argRaw)].push_back(r);
        };
        for (; *p; ++p) {
          if (*p == L'(') ++depth;
          else if (*p == L')') { if (depth == 0) { ++p; break; } --depth; }
          else if (*p == L',' && depth == 0) { flush(); continue; }
          arg += *p;
        }
        flush();
        std::wstring rest;
        while (*p && *p != L';') rest += *p++;
        raw[size_t(argRaw)][retIdx].SetArgType(Trim(rest));
        entry = &raw[size_t(cur.rows)][size_t(rowIdx)];
        if (first && !rest.empty()) entry->SetColType(Trim(rest.substr(1)));
        entry->arg_overload = uint16_t(overload);
        if (first) {
          entry->subId = uint16_t(FillObj(argRaw));
        } else {
          auto& arr = obj[entry->subId];
          auto& rows = raw[size_t(argRaw)];
          arr.assign(rows.size(), TCacheObject{});
          for (size_t i = 0; i < rows.size(); ++i) arr[i].raw = &rows[i];
          map[entry->subId].clear();
        }
        if (*p == L';') {
          entry->comment = comment(std::wstring(p + 1));
          entry->arg_flags = 2;
          cur.commented = true;
        }
      };
      const wchar_t* p = customText.c_str();
      while (*p) {
        const wchar_t* ls = p;
        while (*p && *p != L'\r' && *p != L'\n') ++p;
        std::wstring line(ls, p);
        while (*p == L'\r' || *p == L'\n') ++p;
        if (!line.empty() && line[0] == L'[') {
          closeSect();
          cur = TSect();
          cur.header = Trim(line);
          cur.analytic = EqualNoCase(cur.header, L"[analytic functions]");
          cur.builtin = EqualNoCase(cur.header, L"[built-in functions]");
          cur.rows = AllocRaw(0, false);
          inSect = true;
          prevName.clear();
          prevRow = -1;
          continue;
        }
        if (!inSect || Trim(line).empty() || line[0] == L';' || (line.size() > 1 && line[0] == L'-' && line[1] == L'-'))
          continue;
        line.push_back(0);
        const wchar_t* q = line.c_str();
        std::wstring nm;
        while (*q && *q != L';' && (cur.analytic || *q != L'(')) nm += *q++;
        nm = Trim(nm);
        if (prevRow >= 0 && *q == L'(' && EqualNoCase(nm, prevName)) {
          parseArgs(q, prevRow, raw[size_t(cur.rows)][size_t(prevRow)].arg_overload + 1);
          continue;
        }
        TCacheRaw r = ZeroRow();
        if (cur.analytic) r.SetName(nm); else r.SetColName(nm);
        raw[size_t(cur.rows)].push_back(r);
        int rowIdx = int(raw[size_t(cur.rows)].size()) - 1;
        prevName = nm;
        prevRow = rowIdx;
        if (*q == L'(') { parseArgs(q, rowIdx, 0); continue; }
        if (*q && *q != L';') {
          ++q;
          std::wstring ty;
          while (*q && *q != L';') ty += *q++;
          raw[size_t(cur.rows)][size_t(rowIdx)].SetColType(Trim(ty));
        }
        if (*q == L';') {
          TCacheRaw& e = raw[size_t(cur.rows)][size_t(rowIdx)];
          e.comment = comment(std::wstring(q + 1));
          e.arg_flags = 2;
          cur.commented = true;
        }
      }
      closeSect();
      if (!raw[size_t(sectRaw)].empty()) {
        customId = FillObj(sectRaw);
        for (auto& o : obj[size_t(customId)]) { o.typ = otSchema; o.subId = o.raw->subId; }
      }
      // The parse's raw arrays are consumed here, never by a later catalogue fill.
      rawCnt = int(raw.size());
    }
  }
  if (customId <= 1) return nullptr;
  for (auto& o : obj[size_t(customId)])
    if (CompareText16(o.raw->name, name.c_str()) == 0) return &o;
  return nullptr;
}

// ---- keyword and snippet lists ----

PCacheObject TAssistCache::GetKwList(TAssistData& ad, const void* kwList, const std::vector<TKwItem>& items,
                                     const void* snipList, const std::vector<TSnipItem>* snips,
                                     const std::wstring& word) {
  auto refOf = [&](const void* list) -> TKwSnipsRef& {
    for (auto& r : kwSnips)
      if (r.kwSnip == list) return r;
    kwSnips.push_back(TKwSnipsRef{list, 0, 0});
    return kwSnips.back();
  };
  size_t kwIdx;
  {
    TKwSnipsRef& ref = refOf(kwList);
    kwIdx = size_t(&ref - kwSnips.data());
    if (ref.kwObjID == 0) {
      if (items.empty()) {
        ref.kwObjID = 1;
        ref.kwPrefId = 1;
      } else {
        int others = AllocRaw(0, false), prefs = AllocRaw(0, false);
        for (const auto& it : items) {
          TCacheRaw r = ZeroRow();
          r.SetName(it.body);
          r.typ[0] = 'K';
          r.typ[1] = 1;
          raw[size_t(it.preferred ? prefs : others)].push_back(r);
        }
        int kwId = raw[size_t(others)].empty() ? 1 : FillObjects(others);
        int prefId = raw[size_t(prefs)].empty() ? 1 : FillObj(prefs);
        rawCnt = int(raw.size());
        if (kwId > 1) obj[size_t(kwId)][0].subId = uint16_t(kwId);
        if (prefId > 1) obj[size_t(prefId)][0].subId = uint16_t(prefId);
        kwSnips[kwIdx].kwObjID = kwId;
        kwSnips[kwIdx].kwPrefId = prefId;
      }
    }
  }
  if (word.empty()) return nullptr;
  static std::wstring kwFilterText;
  PCacheObject result = nullptr;
  const TKwSnipsRef ref = kwSnips[kwIdx];
  auto begins = [&](const TCacheObject& o) { return CompareText16(o.raw->name, word.c_str(), int(word.size())) == 0; };
  if (ref.kwObjID > 1) {
    auto& arr = obj[size_t(ref.kwObjID)];
    int nearest = 0;
    PCacheObject hit = FindObj_(arr, word.c_str(), nearest, int(arr.size()) - 1);
    int at = hit ? nearest : std::min(nearest + 1, int(arr.size()) - 1);
    bool match = hit || begins(arr[size_t(at)]) || begins(arr[size_t(nearest)]);
    bool prefMatch = false;
    if (!match && ref.kwPrefId > 1)
      for (auto& o : obj[size_t(ref.kwPrefId)]) if (begins(o)) { prefMatch = true; break; }
    if (match || prefMatch) {
      result = &arr[0];
      ad.pobj[3] = ref.kwPrefId > 1 ? &obj[size_t(ref.kwPrefId)][0] : nullptr;
    }
  } else if (ref.kwPrefId > 1) {
    for (auto& o : obj[size_t(ref.kwPrefId)])
      if (begins(o)) { ad.pobj[3] = &obj[size_t(ref.kwPrefId)][0]; break; }
  }
  if (snips && snipList) {
    size_t sIdx = size_t(&refOf(snipList) - kwSnips.data());
    if (kwSnips[sIdx].kwObjID == 0) {
      int rid = AllocRaw(0, false);
      int index = 0;
      for (const auto& s : *snips) {
        if (s.enabled) {
          TCacheRaw r = ZeroRow();
          r.SetColName(s.caption);
          std::wstring body = s.body;
          std::wstring compact;
          for (wchar_t ch : body) {
            if (ch <= L' ') { if (!compact.empty() && compact.back() != L' ') compact += L' '; }
            else compact += ch;
          }
          r.SetColType(compact.substr(0, 56));
          r.objId = index;
          r.typ[0] = 'K';
          r.typ[1] = 5;
          raw[size_t(rid)].push_back(r);
        }
        ++index;
      }
      kwSnips[sIdx].kwObjID = raw[size_t(rid)].empty() ? 1 : FillObjects(rid);
      rawCnt = int(raw.size());
    }
    int sid = kwSnips[sIdx].kwObjID;
    if (sid > 1) {
      bool snipMatch = false;
      for (auto& o : obj[size_t(sid)]) if (begins(o)) { snipMatch = true; break; }
      if (snipMatch || result) {
        if (!result) result = &obj[size_t(sid)][0];
        ad.pobj[4] = &obj[size_t(sid)][0];
      }
    }
  }
  if (result) {
    kwFilterText = word;
    ad.filter = kwFilterText.c_str();
  }
  return result;
}

PCacheObject TAssistCache::GetKwList(TAssistData& ad, int showAfter, const wchar_t* cmpltn, const TKwSource& src) {
  if (showAfter <= 0 || !src.kwList || !src.items) return nullptr;
  std::wstring word;
  if (cmpltn && *cmpltn) {
    word = cmpltn;
  } else {
    if (!src.ec) return nullptr;
    TEditCtrl& ec = *src.ec;
    TEditPos pos;
    if (!ec.GetCurLine(&pos)) return nullptr;
    const int caret = pos.sPos - ec.line.pos.sPos;
    if (caret < 0 || caret > ec.line.len) return nullptr;
    std::wstring text(ec.line.txt.data() + 2, size_t(ec.line.len));
    if (!KwWordBeforeCaret(text, caret, showAfter, ad.key, word)) return nullptr;
    // The key is not in the editor yet: the cache holds the word as it will read.
    ec.SetChar(pos.sPos, ad.key);
    ec.ResetLine();
  }
  return GetKwList(ad, src.kwList, *src.items, src.snipList, src.snips, word);
}

bool KwWordBeforeCaret(const std::wstring& line, int caret, int showAfter, wchar_t key, std::wstring& word) {
  word.clear();
  if (showAfter <= 0) return false;
  int need = showAfter - 1;
  if (caret < need || caret > int(line.size())) return false;
  for (int i = caret - need; i < caret; ++i)
    if (line[size_t(i)] <= L' ') return false;
  int before = caret - need - 1;
  if (before >= 0 && !IsSeparSql(line[size_t(before)], false)) return false;
  word = line.substr(size_t(caret - need), size_t(need));
  word += key;
  return true;
}
