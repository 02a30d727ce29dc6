#include "attach/AutoCorrect.h"

#include <algorithm>
#include <exception>

#include "assist/cache/AssistCacheEx.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/CachePrefs.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MyList.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

int EditDistance(const std::wstring& a, const std::wstring& b) {
    if (a.empty()) return int(b.size());
    if (b.empty()) return int(a.size());
    std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = int(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = int(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int sub = prev[j - 1] + (AsciiUpper(a[i - 1]) == AsciiUpper(b[j - 1]) ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
        }
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

namespace {

int CompareNoCase(std::wstring_view a, std::wstring_view b) { return CompareAsciiText(a, b); }

} // namespace

const std::vector<std::wstring>& TAutoCorrect::List(const TAssistPref& opts) {
    if (built_) return list_;
    built_ = true;
    std::wstring line;
    auto take = [&] {
        std::wstring t = TrimStr(line);
        line.clear();
        if (t.empty()) return;
        auto at = std::lower_bound(list_.begin(), list_.end(), t, [](const std::wstring& x, const std::wstring& y) {
            return CompareNoCase(x, y) < 0;
        });
        if (at == list_.end() || CompareNoCase(*at, t) != 0) list_.insert(at, t);
    };
    for (wchar_t c : opts.autoCorrLst) {
        if (c == L'\r' || c == L'\n')
            take();
        else
            line += c;
    }
    take();
    return list_;
}

int TAutoCorrect::FindKwCorrection(const TAssistPref& opts, const std::wstring& word) {
    const auto& l = List(opts);
    const size_t n = word.size();
    auto prefix = [&](const std::wstring& e) { return std::wstring_view(e).substr(0, std::min(n, e.size())); };
    auto it = std::lower_bound(l.begin(), l.end(), word, [&](const std::wstring& e, const std::wstring& w) {
        return CompareNoCase(prefix(e), w) < 0;
    });
    for (; it != l.end() && CompareNoCase(prefix(*it), word) == 0; ++it)
        if (it->size() == n || (*it)[n] == L'=') return int(it - l.begin());
    return -1;
}

void TAutoCorrect::Apply(TEditManager& em, const TEditPos& word, const std::wstring& wordText, const std::wstring& repl,
                         const wchar_t* kind, int mode, TAutoCorrHost& host) {
    if (mode == 1) {
        TEditPos w = word;
        em.ec->SetCurSel(&w);
        em.ec->PutText(repl.c_str());
        host.Notice(L"\"" + wordText + L"\" to \"" + repl + L"\"", word);
    } else if (mode == 2) {
        autoCorrPos.pos = word;
        autoCorrPos.SetText(repl);
        host.Repaint();
        host.Offer(std::wstring(L"It seems like the ") + kind +
                       L" has been misspelled. Click this balloon to correct it with \"" + repl + L"\".",
                   word);
    }
}

void TAutoCorrect::Correct(TEditManager& em, const TEditPos& word, const std::wstring& text,
                           const std::vector<std::wstring>& names, const wchar_t* kind, int mode, TAutoCorrHost& host) {
    if (mode == 0) return;
    int best = -1, bestDist = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const int d = EditDistance(text, names[i]);
        if (best < 0 || d < bestDist) best = int(i), bestDist = d;
    }
    if (best < 0 || bestDist == 0 || bestDist > int(names[size_t(best)].size()) / 5) return;
    Apply(em, word, text, names[size_t(best)], kind, mode, host);
}

void TAutoCorrect::AutoCorrect(TEditManager& em, const TAssistPref& opts, TAutoCorrHost& host) {
    try {
        TEditCtrl& ec = *em.ec;
        TEditPos sel;
        if (ec.GetCurSel(&sel) < 0 || sel.IsRange()) return;
        ec.GetLine(&sel);
        const int lineStart = ec.line.pos.sPos;
        int s = sel.sPos;
        while (s > lineStart && !ec.IsSepar(ec.GetChar(s - 1), false)) --s;
        if (s == sel.sPos) return;
        const std::wstring word(ec.GetPChar(s), size_t(sel.sPos - s));
        if (word[0] >= L'0' && word[0] <= L'9') return;
        const TEditPos range{s, sel.sLine, sel.sPos, sel.sLine};
        if (opts.autoCorrKw != 0) {
            const int i = FindKwCorrection(opts, word);
            if (i >= 0) {
                const std::wstring& e = list_[size_t(i)];
                const std::wstring repl = e.size() > word.size() ? e.substr(word.size() + 1) : e;
                if (repl != word) Apply(em, range, word, repl, L"keyword", opts.autoCorrKw, host);
                return;
            }
        }
        if (opts.autoCorrNm == 0 && opts.autoCorrQn == 0) return;
        if (em.InComment(nullptr)) return;
        const bool tsql = opts.dbType == dbSqlServer || opts.dbType == dbSybASE || opts.dbType == dbSybASA;
        if (tsql && word[0] == L'@') {
            if (opts.autoCorrNm == 0) return;
            bool isGrant = false;
            TMyStringList vars;
            em.IsComment(nullptr, isGrant, vars, 0);
            std::vector<std::wstring> names;
            for (int i = 0; i < vars.count(); ++i) {
                if (EqualIdentText(vars[i]->name, word)) return;
                names.push_back(vars[i]->name);
            }
            TEditToken t;
            const TKwType ctx = em.GetKwContext(t, nullptr);
            if (ctx == kwDeclare || ctx == kwAlter || ctx == kwCreate) return;
            Correct(em, range, word, names, L"variable name", opts.autoCorrNm, host);
            return;
        }
        TAutoCorrNames c;
        if (!host.GetAutoCorr(c) || c.arrayId <= 1) return;
        Correct(em, range, word, c.names, c.typed ? L"object name" : L"column name",
                c.qualified ? opts.autoCorrQn : opts.autoCorrNm, host);
    } catch (const std::exception& e) {
        TraceTitled(L"AutoCorrVar", L"eating exception: " + ExceptionText(e));
    }
}

void TAutoCorrect::AutoCorrectName(TEditManager& em, bool reset, TExecMsgArr& synArr, TAutoCorrHost& host) {
    if (autoCorrPos.pos.sPos < 0) return;
    const TEditPos word = autoCorrPos.pos;
    const std::wstring repl = autoCorrPos.Text();
    autoCorrPos.pos.sPos = -1;
    if (reset) {
        host.Repaint();
        return;
    }
    TEditCtrl& ec = *em.ec;
    TEditPos sel;
    ec.GetCurSel(&sel);
    const int wordLine = word.sLine, wordStart = ec.GetLinePos(wordLine);
    const int wordEndCol = word.ePos - wordStart, diff = int(repl.size()) - (word.ePos - word.sPos);
    auto toCol = [&](int pos, int line) {
        const int col = pos - ec.GetLinePos(line);
        return line == wordLine && col >= wordEndCol ? col + diff : col;
    };
    const int sc = toCol(sel.sPos, sel.sLine), ecCol = toCol(sel.ePos, sel.eLine);
    TEditPos w = word;
    ec.SetCurSel(&w);
    ec.PutText(repl.c_str());
    TEditPos back{ec.GetLinePos(sel.sLine) + sc, sel.sLine, ec.GetLinePos(sel.eLine) + ecCol, sel.eLine};
    ec.SetCurSel(&back);
    const int wordCol = word.sPos - wordStart;
    for (size_t i = 0; i < synArr.size(); ++i) {
        const TExecMessage& e = synArr[i];
        if ((e.errLine == wordLine && e.errPos + e.errLen > wordCol) || e.errLine > wordLine) {
            synArr.erase(synArr.begin() + long(i), synArr.end());
            host.MarkersChanged();
            break;
        }
    }
    host.ResetIdle();
}

bool AutoCorrNames(TAssistManager& am, TAssistTarget& t, TAutoCorrNames& out) {
    TObjSet flt = 0;
    out = TAutoCorrNames();
    out.arrayId = am.GetAutoCorr(&t, nullptr, out.qualified, flt);
    if (out.arrayId <= 1 || !am.cache || size_t(out.arrayId) >= am.cache->obj.size()) return false;
    out.typed = flt != 0;
    for (auto& o : am.cache->obj[size_t(out.arrayId)])
        if (!flt || (flt & ObjBit(o.OType()))) out.names.push_back(o.name());
    return true;
}

} // namespace qv
