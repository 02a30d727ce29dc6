#include "aids/Snips.h"

#include <algorithm>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/CommandTable.h"

namespace qv {

void TSnipTarget::Warning(const std::wstring& text) { ShowWarning(text); }
void TSnipTarget::Error(const std::wstring& text) { ShowError(text); }

namespace {

TSnipObjContext& ObjContext() {
    static TSnipObjContext ctx;
    return ctx;
}

// The expansion that waits for its catalogue pick: its list (which clears this when it goes),
// snippet, place and flags, and the owner it was asked for.
struct TPendingPick {
    TSnips* list = nullptr;
    TSnip* snip = nullptr;
    TEditPos pos;
    bool delCapt = false;
    const void* owner = nullptr;
};
TPendingPick pendingPick;

// The caret's line as text (without its line break) and the caret's column in it.
bool ReadCaretLine(TEditCtrl& ec, TEditPos& caret, std::wstring& line, int& col) {
    const bool old = ec.hideCommOff;
    ec.hideCommOff = true; // comments are read as they are
    const bool ok = ec.GetCurSel(&caret) >= 0;
    if (ok) {
        ec.GetLine(&caret);
        line.assign(ec.line.txt.data() + 2, size_t(std::max(0, ec.line.len)));
        while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.pop_back();
        col = caret.sPos - ec.line.pos.sPos;
    }
    ec.hideCommOff = old;
    return ok && col >= 0;
}

int IndentCols(const std::wstring& s) {
    int n = 0;
    for (wchar_t c : s) n += c == L'\t' ? 4 : 1;
    return n;
}

// Writes the compiled sequence, keeping the caret mark, the current line for list widths and the
// query blocks.
class TSnipWriter {
public:
    TSnipWriter(TSnip& s, TSnipTarget& t, const std::wstring& ind, TSnipOutput& o, int act, const TGetCustomMacro& gm)
        : snip(s), trm(t), indent(ind), out(o), action(act), getMacro(gm) {}

    bool Run() {
        std::vector<std::wstring> promptValues;
        // The prompts were answered before the sequence runs (TSnips::Expand fills them).
        for (size_t k = 0; k < snip.map.size(); ++k) {
            const TSnipEntry& e = snip.map[k];
            const bool prevText = k > 0 && snip.map[k - 1].code == kSnipText;
            const std::wstring& prevPiece = prevText ? snip.map[k - 1].text : empty_;
            if (e.code == kSnipText) {
                Write(e.text);
            } else if (e.code == kSnipBreak) {
                Break();
            } else if (e.code == kSnipCaret) {
                out.hasCaret = true;
                out.caretLine = lines_;
                out.caretCol = int(out.text.size() - lineStart_);
            } else if (e.code == kSnipQuery) {
                Query(e.option);
            } else if (e.code >= kSnipVar) {
                const int idx = e.code - kSnipVar;
                std::wstring v;
                if (idx < snip.userVarCnt) {
                    if (getMacro) getMacro(e.code, v);
                } else if (size_t(idx - snip.userVarCnt) < prompts.size()) {
                    v = prompts[size_t(idx - snip.userVarCnt)];
                }
                WriteMulti(v, prevText && LineStartsWith(prevPiece) ? prevPiece : empty_);
            } else if (e.code == kMacroColumns || e.code == kSnipPair) {
                List(e);
            } else {
                Macro(e, prevText && LineStartsWith(prevPiece) ? prevPiece : empty_);
            }
        }
        if (inQuery_) EndQuery(0); // an open block runs to the end of the body
        return true;
    }

    std::vector<std::wstring> prompts;

private:
    TSnip& snip;
    TSnipTarget& trm;
    const std::wstring& indent;
    TSnipOutput& out;
    int action;
    const TGetCustomMacro& getMacro;
    const std::wstring empty_;
    size_t lineStart_ = 0;
    int lines_ = 0;
    bool inQuery_ = false;
    size_t queryStart_ = 0;
    int queryLine_ = 0;
    size_t queryLineStart_ = 0; // lineStart_ and lines_ where the query block began
    int queryLines_ = 0;

    void Write(const std::wstring& s) { out.text += s; }
    void Break() {
        out.text += L"\r\n";
        ++lines_;
        lineStart_ = out.text.size();
        out.text += indent;
    }
    // The piece written right before stands at the start of its output line.
    bool LineStartsWith(const std::wstring& piece) const {
        const size_t at = out.text.size() - std::min(out.text.size(), piece.size());
        return out.text.compare(at, std::wstring::npos, piece) == 0 && at <= lineStart_ + indent.size() &&
               at >= lineStart_;
    }
    // A value of several lines goes on with the snippet's indentation and, for a macro standing
    // on its line right after a text piece, that text again (a comment prefix repeats).
    void WriteMulti(const std::wstring& v, const std::wstring& lead) {
        size_t p = 0;
        while (true) {
            size_t e = v.find_first_of(L"\r\n", p);
            out.text.append(v, p, e == std::wstring::npos ? std::wstring::npos : e - p);
            if (e == std::wstring::npos) break;
            p = e + ((v[e] == L'\r' && e + 1 < v.size() && v[e + 1] == L'\n') ? 2 : 1);
            Break();
            out.text += lead;
        }
    }

    void Macro(const TSnipEntry& e, const std::wstring& lead) {
        std::wstring server, login, db, user;
        switch (e.code) {
            case 2:
                Write(trm.Date());
                return;
            case 3:
                Write(trm.Time());
                return;
            case 4:
            case 5:
            case 6:
            case 7:
                if (trm.ConnContext(server, login, db, user))
                    Write(e.code == 4 ? server : e.code == 5 ? login : e.code == 6 ? db : user);
                return;
            case 8:
                Write(trm.OsUser());
                return;
            case 9:
                Write(trm.Machine());
                return;
            case 10:
                Write(trm.TargetCaption());
                return;
            case 11:
                Write(trm.ProductVersion());
                return;
            case kMacroObject:
                Object(e.option);
                return;
            case kMacroCurrent:
                Current(e.option);
                return;
            default:
                break;
        }
        // The caller's macros.
        if (e.code >= 35 && e.code <= 62) {
            std::wstring v;
            if (getMacro) getMacro(e.code, v);
            if (e.code == 62)
                Write(v);
            else
                WriteMulti(v, lead);
        }
    }

    void Object(int mode) {
        const TSnipObjContext& ctx = SnipObjContext();
        if (!ctx.hasObject) {
            Write(ctx.obj.name);
            return;
        }
        const TSnipObject* o = &ctx.obj;
        switch (mode) {
            case 1:
                Write(o->qualified.empty() ? o->name : o->qualified);
                return;
            case 2:
                return;
            case 3:
            case 4:
            case 5:
            case 6: {
                std::wstring part = o->parts[mode - 3];
                if (mode == 5 && part.empty()) part = !o->parts[1].empty() ? o->parts[1] : o->parts[0];
                if (mode == 6 && part.empty()) {
                    TSnipEntry plain{kMacroColumns, 0};
                    List(plain);
                    return;
                }
                Write(part.empty() ? o->name : part);
                return;
            }
            default:
                Write(o->name);
        }
    }

    void Current(int option) {
        TEditCtrl* ec = trm.Editor();
        if (!ec) return;
        TEditPos caret;
        std::wstring line;
        int col = 0;
        if (!ReadCaretLine(*ec, caret, line, col)) return;
        const int lineStart = caret.sPos - col;
        // A caret past the end of a line whose trailing blanks the editor dropped stands at its end.
        col = std::min(col, int(line.size()));
        const int element = option & 0xFF;
        std::wstring v;
        TEditPos range{caret.sPos, caret.sLine, caret.sPos, caret.sLine};
        auto wordAt = [&](int from, int to) {
            range.sPos = lineStart + from;
            range.ePos = lineStart + to;
            v = line.substr(size_t(from), size_t(to - from));
        };
        auto word = [&](wchar_t c) { return !ec->IsSepar(c, false); };
        if (element == 0) {
            int s = col;
            while (s > 0 && word(line[size_t(s - 1)])) --s;
            wordAt(s, col);
        } else if (element == 1) {
            auto nameChar = [&](wchar_t c) { return word(c) || c == L'.' || c == L'"' || c == L'[' || c == L']'; };
            int s = col, e = col;
            while (s > 0 && nameChar(line[size_t(s - 1)])) --s;
            while (e < int(line.size()) && nameChar(line[size_t(e)])) ++e;
            wordAt(s, e);
        } else if (element == 2) {
            wordAt(0, int(line.size()));
        } else if (element == 3) {
            TEditPos sel;
            ec->GetCurSel(&sel);
            OrderPos(sel);
            v = ec->GetSelText(sel);
            range = sel;
        } else {
            // The N-th token left of the caret on its line.
            int n = element - 3, p = col, s = col, e = col;
            while (n > 0 && p > 0) {
                while (p > 0 && IsBlank(line[size_t(p - 1)])) --p;
                e = p;
                if (p > 0 && (option & coSkipParens) && line[size_t(p - 1)] == L')') {
                    int depth = 0;
                    while (p > 0) {
                        const wchar_t c = line[size_t(--p)];
                        if (c == L')') ++depth;
                        if (c == L'(' && --depth == 0) break;
                    }
                } else if (p > 0 && word(line[size_t(p - 1)])) {
                    while (p > 0 &&
                           (word(line[size_t(p - 1)]) || ((option & coNamesOnly) && line[size_t(p - 1)] == L'.')))
                        --p;
                } else if (p > 0) {
                    --p;
                }
                s = p;
                --n;
            }
            if (n == 0) wordAt(s, e);
        }
        if (option & coEscapeQuotes) ReplaceAllStr(v, L"'", L"''");
        if (!(option & coDontReplace) && range.IsRange()) {
            out.hasCurrent = true;
            out.current = range;
        }
        Write(v);
    }

    // Column and argument lists of the picked object.
    void List(const TSnipEntry& e) {
        const TSnipObjContext& ctx = SnipObjContext();
        if (!ctx.hasObject) return;
        const TSnipObject* o = &ctx.obj;
        const int opt = e.option;
        const bool args = opt & loArgs;
        if (args ? !o->isArgsOwner : !o->isColumnsOwner) return;
        std::vector<const TSnipObjEntry*> items;
        for (const TSnipObjEntry& en : o->entries) {
            if (en.kind == L'C' || en.kind == L'R') continue;
            if ((opt & loUpdatable) && (en.kind == L'A' || en.kind == L'D' || en.kind == L'L')) continue;
            if ((opt & loKeys) && en.kind != L'P') continue;
            if ((opt & loNoKeys) && en.kind == L'P') continue;
            items.push_back(&en);
        }
        if (opt & (loSort | loSortDesc)) {
            const bool desc = opt & loSortDesc;
            std::stable_sort(items.begin(), items.end(), [&](const TSnipObjEntry* a, const TSnipObjEntry* b) {
                const int c = CompareIdentText(a->name, b->name);
                return desc ? c > 0 : c < 0;
            });
        }
        if (items.empty()) {
            if (opt & loKeys) Write(L"/* Cannot find key columns in " + o->name + L" */");
            return;
        }
        std::wstring prefix = e.text, suffix = e.suffix, prefix2 = e.text2, suffix2 = e.suffix2;
        std::wstring sep = L", ";
        bool leading = false;
        if (!prefix.empty() && prefix[0] == L',') {
            leading = true;
            prefix.erase(0, 1);
        }
        // "AND" in the prefix (for a pair the second suffix, else the suffix) is the separator.
        auto takeAnd = [&](std::wstring& s) {
            const size_t p = PosAsciiText(L"AND", s);
            if (p == 0) return false;
            size_t a = p - 1, b = a + 3;
            while (a > 0 && IsBlank(s[a - 1])) --a;
            while (b < s.size() && IsBlank(s[b])) ++b;
            sep = L" " + TrimStr(s.substr(a, b - a)) + L" ";
            s.erase(a, b - a);
            return true;
        };
        if (!takeAnd(prefix)) takeAnd(e.code == kSnipPair ? suffix2 : suffix);
        auto entryText = [&](const TSnipObjEntry& en, const std::wstring& pre, const std::wstring& suf, int o2) {
            // Written against a word, a name is never quoted.
            const bool against = (!pre.empty() && IsIdentChar(pre.back())) || (!suf.empty() && IsIdentChar(suf[0]));
            std::wstring s = pre + (against && !en.plain.empty() ? en.plain : en.name);
            if (o2 & (loTypes | loTypeClasses)) {
                std::wstring t = en.type;
                const size_t dash = t.find(L" -");
                if (dash != std::wstring::npos) t.erase(dash);
                if (o2 & loTypeClasses) {
                    const size_t br = t.find(L'(');
                    if (br != std::wstring::npos) t.erase(br);
                }
                if (!t.empty()) s += L" " + t;
            }
            return s + suf;
        };
        for (size_t k = 0; k < items.size(); ++k) {
            std::wstring s = entryText(*items[k], prefix, suffix, opt);
            if (e.code == kSnipPair) s += entryText(*items[k], prefix2, suffix2, e.option2);
            const bool last = k + 1 == items.size();
            if (leading && k > 0) s = TrimStr(sep) + L" " + s;
            if (!leading && !last) s += TrimRightStr(sep);
            if (k > 0) {
                // Entries share a line while it stays within 80 columns; a new line repeats the
                // current line's indentation.
                const std::wstring cur = out.text.substr(lineStart_);
                if ((opt & loVertical) || IndentCols(cur) + 1 + int(s.size()) > 80) {
                    size_t n = 0;
                    while (n < cur.size() && IsSpaceOrTab(cur[n])) ++n;
                    out.text += L"\r\n";
                    ++lines_;
                    lineStart_ = out.text.size();
                    out.text += cur.substr(0, n);
                } else if (!leading) {
                    Write(L" ");
                }
            }
            Write(s);
        }
    }

    void Query(int bodyLine) {
        if (!inQuery_) {
            inQuery_ = true;
            queryStart_ = out.text.size();
            queryLineStart_ = lineStart_;
            queryLines_ = lines_;
            queryLine_ = bodyLine;
            return;
        }
        EndQuery(bodyLine);
    }
    void EndQuery(int) {
        inQuery_ = false;
        std::wstring sql = out.text.substr(queryStart_);
        out.text.erase(queryStart_);
        // The block's lines are gone with its text: the line being written is again the one the
        // block began in, and the rows that replace it move it on.
        lineStart_ = queryLineStart_;
        lines_ = queryLines_;
        if (out.hasCaret && out.caretLine > lines_) {
            out.caretLine = lines_;
            out.caretCol = int(out.text.size() - lineStart_);
        }
        struct TMoveOn {
            TSnipWriter& w;
            size_t from;
            ~TMoveOn() {
                for (size_t i = from; i < w.out.text.size(); ++i)
                    if (w.out.text[i] == L'\n') {
                        ++w.lines_;
                        w.lineStart_ = i + 1;
                    }
            }
        } moveOn{*this, out.text.size()};
        if (TrimStr(sql).empty()) return;
        std::wstring rows;
        bool failed = false, refused = false;
        if (!trm.RunQuery(sql, queryLine_, action == saShowResults, rows, failed, refused)) return;
        out.queryRan = true;
        if (failed) out.failed = true;
        if (refused) out.refused = true;
        if (action != saShowResults) out.text += rows;
    }
};

} // namespace

void SetSnipObjContext(const TSnipObject* obj, int level) {
    TSnipObjContext& ctx = ObjContext();
    ctx.hasObject = obj != nullptr;
    if (obj) {
        ctx.obj = *obj;
        ctx.level = level;
    } else {
        // Without a pick only the name of the last one stays.
        TSnipObject keep;
        keep.name = ctx.obj.name;
        ctx.obj = std::move(keep);
    }
}

const TSnipObjContext& SnipObjContext() { return ObjContext(); }

TSnipPickRequest SnipPickRequestOf(const TSnip& snip) {
    TSnipPickRequest r;
    r.columns = (snip.popup & (2 | 8 | 32)) != 0;
    r.keysOnly = (snip.popup & 8) != 0;
    if (r.columns)
        r.request = kSnipPickTables;
    else if (snip.popup & 4)
        r.request = kSnipPickRoutines;
    else
        r.kinds = snip.popupFlt << 1; // the kind words start at the server kind, TObjType 1
    return r;
}

bool WriteSnipBody(TSnip& snip, TSnipTarget& trm, const std::wstring& indent, TSnipOutput& out, int action,
                   const TGetCustomMacro& getMacro) {
    TSnipWriter w(snip, trm, indent, out, action, getMacro);
    return w.Run();
}

TSnips::TSnips(TSnipsPref* _pref, bool _lite) : pref(_pref), isLite(_lite) {
    if (!pref) return;
    for (int i = 0; i < pref->Count(); ++i) {
        auto* node = dynamic_cast<TSnipPref*>(pref->Kid(i));
        if (!node || !node->enabled || node->Caption().empty() || node->body.empty()) continue;
        if (!isLite || items_.empty()) {
            items_.push_back(std::make_unique<TSnip>(node, this));
            continue;
        }
        // Lite: one shared snippet; later kids register only what can trigger them.
        if (node->keyChar() == skLastChar) {
            TSnip probe(node, this);
        } else {
            map[L' '] = map[L'\t'] = true;
            break;
        }
    }
}

TSnips::~TSnips() {
    if (pendingPick.list == this) pendingPick = TPendingPick{};
}

bool TSnips::CheckKey(wchar_t msgKey, TSnipTarget& trm, bool isTyped) {
    TEditCtrl* ec = trm.Editor();
    if (!ec) return false;
    if (msgKey > 255 || !map[size_t(msgKey)]) {
        if (!isLite && !items_.empty()) ec->GetCurSel(&lastPos);
        return false;
    }
    TEditPos caret;
    std::wstring line;
    int col = 0;
    if (!ReadCaretLine(*ec, caret, line, col)) return false;
    const bool typed =
        isTyped || isLite || (caret.sLine == lastPos.sLine && caret.sPos == lastPos.sPos + 1 && !caret.IsRange());
    const unsigned shift = trm.Modifiers();
    bool result = false;
    std::vector<TSnipPref*> nodes;
    if (isLite && pref)
        for (int i = 0; i < pref->Count(); ++i)
            if (auto* n = dynamic_cast<TSnipPref*>(pref->Kid(i)); n && n->enabled && !n->Caption().empty())
                nodes.push_back(n);
    const size_t count = isLite ? nodes.size() : items_.size();
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<TSnip> lite;
        TSnip* s = nullptr;
        if (isLite) {
            lite = std::make_unique<TSnip>(nodes[i], nullptr);
            s = lite.get();
        } else {
            s = items_[i].get();
        }
        const int r = s->CheckKey(msgKey, shift, col, line, typed);
        if (r == 2) break;
        if (r == 1 || r == 3) {
            result = OnCheckKey(trm, *s, &caret, r == 1, nullptr);
            break;
        }
    }
    lastPos = caret;
    return result;
}

bool TSnips::OnCheckKey(TSnipTarget& trm, TSnip& snip, const TEditPos* pos, bool delCapt,
                        const TGetCustomMacro& getMacroProc) {
    return Expand(trm, snip, pos, delCapt, getMacroProc);
}

bool TSnips::Expand(TSnipTarget& trm, TSnip& snip, const TEditPos*, bool delCapt, const TGetCustomMacro& getMacro,
                    bool noPick) {
    TEditCtrl* ec = trm.Editor();
    if (!ec) return false;
    lastOutput = TSnipOutput{};
    std::vector<std::wstring> vars;
    if (getMacro) {
        std::wstring v;
        getMacro(-1, v);
        const wchar_t* p = v.c_str();
        while (*p) {
            std::wstring ln = ReadLineW(p);
            if (!ln.empty()) vars.push_back(ln);
        }
    }
    snip.MapBody(&trm, &vars);
    TEditPos caret;
    std::wstring line;
    int col = 0;
    if (!ReadCaretLine(*ec, caret, line, col)) return false;
    // The catalogue pick: the list opens and the expansion waits for its choice. A passing list
    // (templates, the keyword list) lives no longer than this call and offers none. The trigger
    // key is consumed, so the remembered place is the caret itself.
    if (snip.popup && !noPick) {
        if (!isLite) {
            const TSnipPickRequest req = SnipPickRequestOf(snip);
            pendingPick = TPendingPick{this, &snip, caret, delCapt, trm.PickOwner()};
            if (trm.ShowPick(req)) return true;
            if (pendingPick.snip == &snip) pendingPick = TPendingPick{};
        }
        SetSnipObjContext(nullptr, 0);
    }
    const int action = snip.pref->action;
    const int nameLen = delCapt ? int(snip.Name().size()) : 0;

    std::wstring indent;
    if (snip.mline) {
        const int start = action == saToCaller ? 0 : std::max(0, col - nameLen);
        for (int k = 0; k < start && k < int(line.size()); ++k) indent += line[size_t(k)] == L'\t' ? L'\t' : L' ';
    }
    TSnipWriter w(snip, trm, indent, lastOutput, action, getMacro);
    for (const TSnipPrompt& p : snip.prompts) {
        std::wstring v;
        if (!snip.DoPrompt(trm, p, v)) {
            trm.FocusEditor();
            return true; // the key stays consumed; nothing is written
        }
        w.prompts.push_back(v);
    }
    if (!snip.prompts.empty()) trm.FocusEditor();

    const bool oldStat = ec->statOff;
    ec->statOff = true;
    struct TRestore {
        TEditCtrl* ec;
        bool old;
        ~TRestore() { ec->statOff = old; }
    } restore{ec, oldStat};
    if (delCapt && nameLen > 0) {
        TEditPos del{caret.sPos - nameLen, caret.sLine, caret.sPos, caret.sLine};
        ec->SetCurSel(&del);
        ec->DelCurSel(&del);
    }
    w.Run();
    trm.ResultsEnd();
    TSnipOutput& out = lastOutput;
    if (out.refused) return true;
    if (out.failed) {
        trm.Error(L"An error occurred in user-defined query, see Messages pane for details.");
        return true;
    }
    if (!snip.pref->fmtStyle.empty()) {
        const std::wstring before = out.text;
        // The caret mark's line and column were those of the text as written: after a new
        // layout the caret goes after the output.
        std::wstring formatted = out.text;
        try {
            if (trm.FormatText(snip.pref->fmtStyle, formatted) && formatted != before) {
                out.text = std::move(formatted);
                out.hasCaret = false;
            }
        } catch (const std::exception& e) {
            trm.Error(L"The snippet's text could not be laid out with the style \"" + snip.pref->fmtStyle + L"\": " +
                      ExceptionText(e) + L"\r\nIt is inserted as written.");
        }
    }
    if (!isLite) trm.CountInserted(int(out.text.size()));
    if (action == saShowResults) {
        trm.CompletionShow();
        if (!out.queryRan)
            trm.Warning(
                L"Invalid snippet configuration. Snippets with 'Execute and Display Results' action should "
                L"contain executable code blocks $$..$$");
        return true;
    }
    if (action == saToCaller) {
        if (getMacro) {
            std::wstring t = out.text;
            getMacro(0, t);
        }
        return true;
    }
    if (action != saInsert) return true;
    if (out.hasCurrent) {
        TEditPos cur = out.current;
        ec->SetCurSel(&cur);
        ec->DelCurSel(&cur);
    }
    TEditPos at;
    ec->GetCurSel(&at);
    const int insLine = at.sLine, insCol = at.sPos - ec->GetLinePos(at.sLine);
    ec->PutText(out.text.c_str());
    if (out.hasCaret || !isLite) {
        TEditPos c;
        if (out.hasCaret) {
            const int ln = insLine + out.caretLine;
            const int cc = out.caretLine == 0 ? insCol + out.caretCol : out.caretCol;
            const int p = ec->GetLinePos(ln) + cc;
            c = TEditPos{p, ln, p, ln};
            ec->SetCurSel(&c);
        } else {
            ec->GetCurSel(&c);
        }
        ec->ScrollLinePos(&c);
        trm.CompletionShow();
    }
    return true;
}

bool TSnips::ExecSnipPref(TSnipTarget& trm, TSnipPref* node) {
    for (auto& s : items_)
        if (s->pref == node) return Expand(trm, *s, nullptr, false, nullptr);
    return false;
}

bool TSnips::PopupNotify(TSnipTarget& trm, const TSnipObject* obj, int level) {
    if (!pendingPick.list || (pendingPick.owner && pendingPick.owner != trm.PickOwner())) return false;
    const TPendingPick p = pendingPick;
    pendingPick = TPendingPick{};
    TEditCtrl* ec = trm.Editor();
    if (!obj || !ec) return false;
    SetSnipObjContext(obj, level);
    TEditPos at = p.pos;
    ec->SetCurSel(&at);
    return p.list->Expand(trm, *p.snip, &at, p.delCapt, nullptr, true);
}

bool TSnips::PickPending(const void* owner) { return pendingPick.list && pendingPick.owner == owner; }

std::wstring SnipLargeResultQuestion(const std::wstring& sql) {
    std::wstring stmt = CompactedBlanks(sql);
    if (stmt.size() > 100) stmt = stmt.substr(0, 100) + L"...";
    return L"User-defined query [" + stmt + L"] returned unusually large result set, first " +
           std::to_wstring(kSnipLargeResultRows) +
           L" rows already fetched and yet there is more.\r\n\r\nDo you want to continue?";
}

bool InsertSnip(TSnipTarget& trm, const std::wstring& snipBody, const TGetCustomMacro& getMacro, int action) {
    if (snipBody.empty() || !trm.Editor()) return false;
    TSnipPref node(nullptr);
    node.body = snipBody;
    node.action = action;
    node._keyChar = skAltDigit + 1; // never typed: the body is run directly
    TSnips list(nullptr, true);     // counts nothing into the statistics
    TSnip snip(&node, nullptr);
    return list.OnCheckKey(trm, snip, nullptr, false, getMacro);
}

TSnipsManager::TSnipsManager(TSnipsPref* group) : pref(group) {
    if (group && group->Count() > 0) snips = std::make_unique<TSnips>(group, false);
}

TSnipsManager::~TSnipsManager() = default;

bool TSnipsManager::SetTargetDefKey(uint8_t key) {
    if (!snips || !pref || pref->_trgKey == key) return false;
    pref->_trgKey = key;
    // Stored 1 Ctrl Enter and 7 Shift Enter: LF and CR; 4 Enter; 2 Space; 3 Tab; 5 both.
    if (key > 0 && key < 7 + 1) TSnip::RegisterKey(snips->map, uint8_t(key - 1));
    return true;
}

int TSnipsManager::CheckKey(wchar_t key, intptr_t, TSnipTarget& trm, bool isTyped) {
    if (!snips || !snips->CheckKey(key, trm, isTyped)) return 0;
    return trm.CompletionVisible() && key > L' ' ? 2 : 1;
}

bool SnipsDoCmd(uint32_t cmd, TSnipCmdTarget& trm) {
    const uint32_t id = cmd & 0xFFFF;
    if (id == cmdModifySnippets) {
        // Without a snippet group there is nothing to modify.
        return trm.Group() && trm.ShowSnippetOptions(true, nullptr);
    }
    if (id == cmdAddSnippet) {
        const std::wstring sel = trm.SelectedText();
        if (sel.empty()) {
            trm.Warning(kAddSnippetNoSelection);
            return false;
        }
        if (!trm.ShowSnippetOptions(false, &sel)) Trace(L"Add Snippet: no snippet added", 2);
        return true;
    }
    if (id == cmdRunSnippet) {
        TSnipsPref* g = trm.Group();
        const int n = int(cmd >> 16);
        if (!g || n < 1 || n > g->Count()) return false;
        auto* mgr = static_cast<TSnipsManager*>(g->data);
        if (!mgr || !mgr->snips) return false;
        return mgr->snips->ExecSnipPref(trm, dynamic_cast<TSnipPref*>(g->Kid(n - 1)));
    }
    return false;
}

} // namespace qv
