/*
 * Turns script source into a syntax tree by recursive descent, with one method for each construct
 * of the grammar. The two entry points at the end each build a parser over one text and start it
 * at a whole program or unit, or at a single routine heading. The methods share a two-token window
 * on the lexer: a method is entered with its construct's first token current and leaves the first
 * token after it current. Nodes are handed upward by unique ownership, so a finished tree belongs
 * to the caller. Only syntax is settled here: names stay text and are not looked up. The first
 * error goes to CompileFail, which does not return, so there is no recovery and no partial result.
 */
#include "script/ScriptParser.h"

namespace qv::fs {

namespace {

// Good for one pass over one text, since the lexer is only ever read forward. Expression methods
// are layered by precedence, from Expression (loosest) through SimpleExpression and Term to Factor
// (tightest).
class TParser {
public:
    TParser(TUView src, int unit) : FLex(src), FUnit(unit) {
        // Both tokens must be loaded, in this order, before any method runs, because the first
        // test may already look at FNext.
        FCur = FLex.Next();
        FNext = FLex.Next();
    }

    TProgram Program();
    std::unique_ptr<TRoutineDecl> Heading();

private:
    TLexer FLex;
    // FCur is the token being decided on. FNext only settles cases one token cannot, such as
    // "break;" against "break := 1".
    TToken FCur, FNext;
    // Stamped into each position made by Pos. Errors raised here pass line and column only.
    int FUnit;
    // Number of loops open around the current statement within the current routine; break and
    // continue are refused at 0.
    int FLoopDepth = 0;

    TPos Pos() const { return TPos{FCur.line, FCur.col, FUnit}; }
    // Overwrites FCur, so a position, text or value that is still needed has to be taken before
    // this call.
    void Move() {
        FCur = std::move(FNext);
        FNext = FLex.Next();
    }
    bool Is(TTok t) const { return FCur.kind == t; }
    // Matches words the lexer delivers as plain identifiers (on, out, forward, break). They act as
    // keywords only where a method asks for them, so scripts can still use them as names
    // elsewhere.
    bool IsIdent(const char16_t* w) const { return FCur.kind == tIdent && SameIdent(FCur.text, w); }
    bool Accept(TTok t) {
        if (FCur.kind != t) return false;
        Move();
        return true;
    }
    [[noreturn]] void Expected(const std::wstring& what) { CompileFail(FCur.line, FCur.col, what + L" expected"); }
    // On a mismatch the error is placed at the token found, not at the end of the one before it.
    void Expect(TTok t) {
        if (!Accept(t)) Expected(TokName(t));
    }
    TUStr Ident() {
        if (FCur.kind != tIdent) Expected(L"Identifier");
        // The text is moved out of FCur, which is fine only because Move replaces that token
        // straight away.
        TUStr s = std::move(FCur.text);
        Move();
        return s;
    }

    void Uses(std::vector<TUsesItem>& uses);
    void Decls(TDeclBlock& d, bool inRoutine);
    void VarSection(TDeclBlock& d);
    void ConstSection(TDeclBlock& d);
    void TypeSection(TDeclBlock& d);
    std::unique_ptr<TRoutineDecl> Routine();
    void Params(std::vector<TParamDecl>& out);
    PType Type();

    PStmt Block();
    PStmt Statement();
    void StatementList(std::vector<PStmt>& out, TTok end1, TTok end2 = tEnd, TTok end3 = tEnd);
    PStmt If();
    PStmt Case();
    PStmt For();
    PStmt While();
    PStmt Repeat();
    PStmt Try();
    PStmt With();

    PExpr Expression();
    PExpr ConstValue(const TTypeExpr* type);
    PExpr ConstList(std::size_t dims, const TTypeExpr* elem);
    PExpr SimpleExpression();
    PExpr Term();
    PExpr Factor();
    PExpr Designator(PExpr base);
    void ArgList(std::vector<PExpr>& out, TTok close);
};

// The header, both uses clauses and the body are all optional, so a bare list of declarations or
// an empty text parses too. The body stays null when the source ends with "end." alone or right
// after the declarations.
TProgram TParser::Program() {
    TProgram p;
    if (Accept(kwProgram)) {
        Ident();
        // A list as in "program Demo(input, output);" is skipped unread. The test for tEnd stops
        // the loop when the closing parenthesis is missing, and Expect then reports it.
        if (Accept(tLParen)) {
            while (!Is(tRParen) && !Is(tEnd)) Move();
            Expect(tRParen);
        }
        Expect(tSemi);
    } else if (Is(kwUnit)) {
        Move();
        Ident();
        Expect(tSemi);
    }
    if (Is(kwInterface)) Move();
    if (Is(kwUses)) Uses(p.uses);
    if (Is(kwImplementation)) {
        Move();
        // Appends to the same list as the interface's clause, so the two cannot be told apart
        // later, only their order remains.
        if (Is(kwUses)) Uses(p.uses);
    }
    Decls(p.decls, false);
    if (Is(kwBegin)) {
        p.body = Block();
        p.endPos = p.body->endPos;
        Expect(tDot);
    } else if (Is(kwInitialization)) {
        TPos pos = Pos();
        Move();
        // There is no "begin" here, so Block cannot be used; the block node is built by hand to
        // give the body the same shape as a main program's.
        auto b = std::make_unique<TStmt>(stBlock, pos);
        StatementList(b->list, kwEnd);
        b->endPos = Pos();
        Expect(kwEnd);
        Expect(tDot);
        p.body = std::move(b);
    } else if (Is(kwEnd)) {
        // a unit of declarations only ("end.")
        Move();
        Expect(tDot);
    } else if (!Is(tEnd)) {
        Expected(TokName(kwBegin));
    }
    if (!Is(tEnd) && p.body) {
        // text after "end." is ignored, as the language has always done
    }
    return p;
}

void TParser::Uses(std::vector<TUsesItem>& uses) {
    Expect(kwUses);
    for (;;) {
        TUsesItem u;
        u.pos = Pos();
        if (Is(tString)) {
            u.name = FCur.text;
            Move();
        } else {
            // A dotted name is joined into one string: "System.SysUtils" becomes a single item,
            // not two.
            u.name = Ident();
            while (Accept(tDot)) {
                u.name += u'.';
                u.name += Ident();
            }
            if (IsIdent(u"in")) {
                Move();
                if (!Is(tString)) Expected(L"String");
                Move();
            }
        }
        uses.push_back(std::move(u));
        if (!Accept(tComma)) break;
    }
    Expect(tSemi);
}

// Sections may come in any order and repeat. Each kind goes to its own vector, and d.order records
// the source sequence as kind and index: "const N = 3; var a: Integer; const M = 4;" gives const
// 0, var 0, const 1.
void TParser::Decls(TDeclBlock& d, bool inRoutine) {
    for (;;) {
        if (Is(kwVar))
            VarSection(d);
        else if (Is(kwConst))
            ConstSection(d);
        else if (Is(kwType))
            TypeSection(d);
        else if (Is(kwProcedure) || Is(kwFunction)) {
            // The index is taken before the routine is parsed and stays right because nested
            // declarations go into the routine's own block, not into d.
            d.order.push_back({TDeclBlock::TItem::iRoutine, d.routines.size()});
            d.routines.push_back(Routine());
        } else if (Is(kwLabel)) {
            CompileFail(FCur.line, FCur.col, L"Labels are not supported");
        } else
            break;
    }
}

// In "a, b: Integer" only b owns the type; a has sharesNext set and no type. To find a variable's
// type, walk forward to the first entry whose sharesNext is false.
void TParser::VarSection(TDeclBlock& d) {
    Expect(kwVar);
    while (Is(tIdent)) {
        std::vector<std::pair<TUStr, TPos>> names;
        do {
            TPos p = Pos();
            names.emplace_back(Ident(), p);
        } while (Accept(tComma));
        Expect(tColon);
        TPos tp = Pos();
        PType t = Type();
        PExpr init;
        // Has to run before the loop below moves the type into the last variable, because the type
        // decides how the initial value is read.
        if (Accept(tEq)) init = ConstValue(t.get());
        Expect(tSemi);
        for (std::size_t i = 0; i < names.size(); ++i) {
            TVarDecl v;
            v.name = names[i].first;
            v.pos = names[i].second;
            v.sharesNext = i + 1 < names.size();
            if (!v.sharesNext) v.type = std::move(t);
            d.order.push_back({TDeclBlock::TItem::iVar, d.vars.size()});
            d.vars.push_back(std::move(v));
        }
        if (init && names.size() > 1) CompileFail(tp.line, tp.col, L"Only one variable can be initialized");
        // vars is never empty here: the do loop above reads at least one name.
        d.vars.back().init = std::move(init);
    }
}

void TParser::ConstSection(TDeclBlock& d) {
    Expect(kwConst);
    while (Is(tIdent)) {
        TConstDecl c;
        c.pos = Pos();
        c.name = Ident();
        if (Accept(tColon)) c.type = Type();
        Expect(tEq);
        // Without a declared type this passes null, and ConstValue then reads an ordinary
        // expression.
        c.value = ConstValue(c.type.get());
        Expect(tSemi);
        d.order.push_back({TDeclBlock::TItem::iConst, d.consts.size()});
        d.consts.push_back(std::move(c));
    }
}

void TParser::TypeSection(TDeclBlock& d) {
    Expect(kwType);
    while (Is(tIdent)) {
        TTypeDecl t;
        t.pos = Pos();
        t.name = Ident();
        Expect(tEq);
        if (Is(kwClass) || Is(kwRecord))
            CompileFail(FCur.line, FCur.col, L"Class and record declarations are not supported");
        t.type = Type();
        Expect(tSemi);
        d.order.push_back({TDeclBlock::TItem::iType, d.types.size()});
        d.types.push_back(std::move(t));
    }
}

// The first token picks the form: "(" an enumeration, then set, array, a name, and whatever is
// left is taken as a range such as 1..10.
PType TParser::Type() {
    TPos p = Pos();
    if (Is(tLParen)) {
        Move();
        auto t = std::make_unique<TTypeExpr>(tyeEnum, p);
        do t->enumNames.push_back(Ident());
        while (Accept(tComma));
        Expect(tRParen);
        return t;
    }
    if (Accept(kwSet)) {
        Expect(kwOf);
        auto t = std::make_unique<TTypeExpr>(tyeSet, p);
        t->elem = Type();
        return t;
    }
    if (Accept(kwArray)) {
        auto t = std::make_unique<TTypeExpr>(tyeArray, p);
        // Without brackets dims stays empty, which marks an open array. Each dimension is a type
        // of its own, so "array[0..2, TColor]" holds a range and a name.
        if (Accept(tLBrack)) {
            do t->dims.push_back(Type());
            while (Accept(tComma));
            Expect(tRBrack);
        }
        Expect(kwOf);
        if (Is(kwConst)) {
            Move();
            // "array of const" has no element type; elem stays null, so check this flag before
            // following it.
            t->arrayOfConst = true;
            return t;
        }
        t->elem = Type();
        return t;
    }
    // One token of lookahead tells the type name "TDay" from a range that starts with a constant,
    // as in "Lo..Hi".
    if (Is(tIdent) && FNext.kind != tDotDot) {
        auto t = std::make_unique<TTypeExpr>(tyeName, p);
        t->name = Ident();
        while (Is(tDot) && FNext.kind == tIdent) {
            // unit-qualified type names (System.Integer)
            Move();
            // Each part replaces the one before, so only the last survives: System.Integer is
            // stored as Integer.
            t->name = Ident();
        }
        return t;
    }
    if (Is(kwProcedure) || Is(kwFunction)) CompileFail(p.line, p.col, L"Procedural types are not supported");
    auto t = std::make_unique<TTypeExpr>(tyeRange, p);
    // Bounds are read one level below Expression because that level would take "=" as a
    // comparison. In "var x: 1..5 = 3" the "=" must be left for VarSection.
    t->lo = SimpleExpression();
    Expect(tDotDot);
    t->hi = SimpleExpression();
    return t;
}

// Parameters are appended group by group. "(a, b: Integer; var c)" gives a without a type and
// sharing the next one's, b with Integer, and c by reference with no type at all. A missing list
// and "()" both add nothing.
void TParser::Params(std::vector<TParamDecl>& out) {
    if (!Accept(tLParen)) return;
    if (Accept(tRParen)) return;
    for (;;) {
        bool byRef = false, isConst = false, isOut = false;
        if (Accept(kwVar))
            byRef = true;
        else if (Accept(kwConst))
            isConst = true;
        else if (IsIdent(u"out") && FNext.kind == tIdent) {
            Move();
            // An out parameter is also marked byRef, so code that only cares about passing by
            // reference need not test isOut.
            byRef = isOut = true;
        }
        std::vector<std::pair<TUStr, TPos>> names;
        do {
            TPos p = Pos();
            names.emplace_back(Ident(), p);
        } while (Accept(tComma));
        PType type;
        if (Accept(tColon)) type = Type();
        PExpr def;
        if (Accept(tEq)) def = Expression();
        for (std::size_t i = 0; i < names.size(); ++i) {
            TParamDecl pd;
            pd.name = names[i].first;
            pd.pos = names[i].second;
            pd.byRef = byRef;
            pd.isConst = isConst;
            pd.isOut = isOut;
            pd.sharesNext = i + 1 < names.size();
            out.push_back(std::move(pd));
        }
        // the type and default belong to the group: the last parameter holds them
        out.back().type = std::move(type);
        out.back().def = std::move(def);
        // Only var, out and const parameters may be left untyped; a plain value parameter must
        // name its type.
        if (!out.back().type && !(byRef || isConst))
            CompileFail(names.back().second.line, names.back().second.col, L"':' expected");
        if (Accept(tSemi)) continue;
        Expect(tRParen);
        break;
    }
}

// Reads up to the result type and leaves the semicolon to the caller. A function without a result
// type passes here and is refused by Routine, which lets a constructor heading through for
// ParseHeading. Decls never starts a routine on "constructor".
std::unique_ptr<TRoutineDecl> TParser::Heading() {
    auto r = std::make_unique<TRoutineDecl>();
    r->pos = Pos();
    if (Accept(kwFunction))
        r->isFunction = true;
    else if (Accept(kwProcedure))
        r->isFunction = false;
    else if (IsIdent(u"constructor")) {
        Move();
        r->isFunction = true;
    } else
        Expected(TokName(kwProcedure));
    // From here on the position is that of the routine's name, not of the keyword before it.
    r->pos = Pos();
    r->name = Ident();
    Params(r->params);
    if (r->isFunction && Accept(tColon)) r->result = Type();
    return r;
}

std::unique_ptr<TRoutineDecl> TParser::Routine() {
    auto r = Heading();
    if (r->isFunction && !r->result) Expected(TokName(tColon));
    Expect(tSemi);
    // directives
    for (;;) {
        // A forward declaration ends here with a null body, and a later directive is not read as
        // part of it.
        if (IsIdent(u"forward")) {
            Move();
            Expect(tSemi);
            r->isForward = true;
            return r;
        }
        // These are accepted in any number and dropped; nothing about them reaches the tree.
        if (IsIdent(u"overload") || IsIdent(u"stdcall") || IsIdent(u"register") || IsIdent(u"cdecl") ||
            IsIdent(u"inline")) {
            Move();
            Expect(tSemi);
            continue;
        }
        break;
    }
    Decls(r->decls, true);
    // Loop nesting is counted per routine, so a break in this body can only belong to a loop
    // inside it. The outer count is put back afterwards.
    int saved = FLoopDepth;
    FLoopDepth = 0;
    r->body = Block();
    FLoopDepth = saved;
    r->endPos = r->body->endPos;
    Expect(tSemi);
    return r;
}

// pos marks "begin" and endPos marks "end", the latter taken before that token is consumed.
PStmt TParser::Block() {
    TPos p = Pos();
    Expect(kwBegin);
    auto b = std::make_unique<TStmt>(stBlock, p);
    StatementList(b->list, kwEnd);
    b->endPos = Pos();
    Expect(kwEnd);
    return b;
}

// Reads statements up to one of the terminators and leaves it unread, so the caller can see which
// one it was. tEnd as end2 or end3 means "not used". The semicolon separates statements, so it is
// optional before the terminator; "a; b end" and "a; b; end" both give two statements.
void TParser::StatementList(std::vector<PStmt>& out, TTok end1, TTok end2, TTok end3) {
    for (;;) {
        if (Is(end1) || (end2 != tEnd && Is(end2)) || (end3 != tEnd && Is(end3))) return;
        out.push_back(Statement());
        if (Accept(tSemi)) continue;
        if (Is(end1) || (end2 != tEnd && Is(end2)) || (end3 != tEnd && Is(end3))) return;
        Expected(TokName(tSemi));
    }
}

PStmt TParser::Statement() {
    TPos p = Pos();
    switch (FCur.kind) {
        case kwBegin:
            return Block();
        case kwIf:
            return If();
        case kwCase:
            return Case();
        case kwFor:
            return For();
        case kwWhile:
            return While();
        case kwRepeat:
            return Repeat();
        case kwTry:
            return Try();
        case kwWith:
            return With();
        case kwRaise: {
            Move();
            auto s = std::make_unique<TStmt>(stRaise, p);
            // A bare "raise" leaves value null. These are the tokens that can follow a statement,
            // so none of them can begin the raised expression.
            if (!Is(tSemi) && !Is(kwEnd) && !Is(kwElse) && !Is(kwUntil) && !Is(kwExcept) && !Is(kwFinally))
                s->value = Expression();
            return s;
        }
        case kwGoto:
            CompileFail(p.line, p.col, L"Labels are not supported");
        // Empty statements get a node but their token is not consumed: the list or construct
        // around them needs it. This is what lets "if a then else b" and ";;" parse.
        case tSemi:
        case kwEnd:
        case kwElse:
        case kwUntil:
        case kwExcept:
        case kwFinally:
            return std::make_unique<TStmt>(stEmpty, p);
        default:
            break;
    }
    if (Is(tIdent)) {
        // Treated as a name when followed by ":=", "." or "(", so a script may have its own
        // variable or routine called break.
        if (IsIdent(u"break") && FNext.kind != tAssign && FNext.kind != tDot && FNext.kind != tLParen) {
            Move();
            if (FLoopDepth == 0) CompileFail(p.line, p.col, L"BREAK or CONTINUE outside of loop");
            return std::make_unique<TStmt>(stBreak, p);
        }
        if (IsIdent(u"continue") && FNext.kind != tAssign && FNext.kind != tDot && FNext.kind != tLParen) {
            Move();
            if (FLoopDepth == 0) CompileFail(p.line, p.col, L"BREAK or CONTINUE outside of loop");
            return std::make_unique<TStmt>(stContinue, p);
        }
        // Unlike break, "(" is allowed to follow, since "exit(5)" carries a result. "exit" and
        // "exit()" both leave value null.
        if (IsIdent(u"exit") && FNext.kind != tAssign && FNext.kind != tDot) {
            Move();
            auto s = std::make_unique<TStmt>(stExit, p);
            if (Accept(tLParen)) {
                if (!Is(tRParen)) s->value = Expression();
                Expect(tRParen);
            }
            return s;
        }
    }
    // Factor reads a whole designator such as a.b[1] and stops before any operator, leaving ":="
    // for the test below. It also admits targets like "(x as T).Name".
    PExpr e = Factor();
    // A literal, set or operator result by itself does nothing as a statement. The check is on the
    // outermost node, so "(a + b)" is refused while "(a + b).Run" is a member and passes.
    if (e->kind == exInt || e->kind == exFloat || e->kind == exString || e->kind == exNil || e->kind == exSet ||
        e->kind == exUnary || e->kind == exBinary || e->kind == exAddr)
        CompileFail(p.line, p.col, L"Statement expected");
    if (Is(tAssign) || Is(tPlusAssign) || Is(tMinusAssign)) {
        TTok op = FCur.kind;
        Move();
        auto s = std::make_unique<TStmt>(op == tAssign ? stAssign : stAddAssign, p);
        s->target = std::move(e);
        s->value = Expression();
        // There is no separate subtract form: "x -= a - b" becomes an add-assign of -(a - b). The
        // minus wraps the whole right side, so the inner signs stay correct.
        if (op == tMinusAssign) {
            auto neg = std::make_unique<TExpr>(exUnary, s->value->pos);
            neg->op = tMinus;
            neg->left = std::move(s->value);
            s->value = std::move(neg);
        }
        return s;
    }
    auto s = std::make_unique<TStmt>(stCall, p);
    s->target = std::move(e);
    return s;
}

PStmt TParser::If() {
    TPos p = Pos();
    Expect(kwIf);
    auto s = std::make_unique<TStmt>(stIf, p);
    s->value = Expression();
    Expect(kwThen);
    s->body = Statement();
    // The innermost open "if" takes the else: in "if a then if b then c else d", d belongs to "if
    // b".
    if (Accept(kwElse)) s->elseBody = Statement();
    return s;
}

PStmt TParser::Case() {
    TPos p = Pos();
    Expect(kwCase);
    auto s = std::make_unique<TStmt>(stCase, p);
    s->value = Expression();
    Expect(kwOf);
    // "otherwise" has to be tested here, or it would be read as the label of another branch.
    while (!Is(kwElse) && !Is(kwEnd) && !IsIdent(u"otherwise")) {
        TCaseBranch b;
        do {
            PExpr lo = Expression();
            if (Is(tDotDot)) {
                TPos rp = Pos();
                Move();
                // A range label is a binary node with op tDotDot, the same form set constructors
                // use. "1, 3..5:" gives two labels, the literal 1 and the range 3 to 5.
                auto r = std::make_unique<TExpr>(exBinary, rp);
                r->op = tDotDot;
                r->left = std::move(lo);
                r->right = Expression();
                b.labels.push_back(std::move(r));
            } else {
                b.labels.push_back(std::move(lo));
            }
        } while (Accept(tComma));
        Expect(tColon);
        b.body = Statement();
        s->branches.push_back(std::move(b));
        // The last branch may omit its semicolon. With one, as in "1: if c then a; else b", the
        // else goes to the case and not to the if.
        if (!Accept(tSemi)) break;
    }
    // The comma expression consumes "otherwise" inside the condition, as Accept does for else. The
    // statements then form a block even when there is just one.
    if (Accept(kwElse) || (IsIdent(u"otherwise") && (Move(), true))) {
        auto eb = std::make_unique<TStmt>(stBlock, Pos());
        StatementList(eb->list, kwEnd);
        s->elseBody = std::move(eb);
    }
    Expect(kwEnd);
    return s;
}

PStmt TParser::For() {
    TPos p = Pos();
    Expect(kwFor);
    auto s = std::make_unique<TStmt>(stFor, p);
    TPos vp = Pos();
    // The control variable is a single identifier by construction; a member or an indexed element
    // cannot appear here.
    auto v = std::make_unique<TExpr>(exName, vp);
    v->text = Ident();
    s->target = std::move(v);
    if (Is(kwIn)) CompileFail(FCur.line, FCur.col, L"FOR..IN loops are not supported");
    Expect(tAssign);
    s->from = Expression();
    if (Accept(kwDownto))
        s->downto = true;
    else
        Expect(kwTo);
    s->to = Expression();
    Expect(kwDo);
    // Raised only around the body. Nothing here catches errors, so the count need not be restored
    // when parsing fails.
    ++FLoopDepth;
    s->body = Statement();
    --FLoopDepth;
    return s;
}

PStmt TParser::While() {
    TPos p = Pos();
    Expect(kwWhile);
    auto s = std::make_unique<TStmt>(stWhile, p);
    s->value = Expression();
    Expect(kwDo);
    ++FLoopDepth;
    s->body = Statement();
    --FLoopDepth;
    return s;
}

PStmt TParser::Repeat() {
    TPos p = Pos();
    Expect(kwRepeat);
    auto s = std::make_unique<TStmt>(stRepeat, p);
    ++FLoopDepth;
    // Takes a statement list directly, so no begin and end are needed between repeat and until.
    StatementList(s->list, kwUntil);
    --FLoopDepth;
    s->endPos = Pos();
    Expect(kwUntil);
    s->value = Expression();
    return s;
}

// handlerList holds the finally part or a plain except part, and isFinally tells which. When "on"
// clauses are present they fill onHandlers instead, with an optional exceptElse.
PStmt TParser::Try() {
    TPos p = Pos();
    Expect(kwTry);
    auto s = std::make_unique<TStmt>(stTry, p);
    StatementList(s->list, kwExcept, kwFinally);
    if (Accept(kwFinally)) {
        s->isFinally = true;
        StatementList(s->handlerList, kwEnd);
    } else {
        Expect(kwExcept);
        // Needs an identifier after it, so "on := 1" is still an ordinary statement in a plain
        // except part.
        if (IsIdent(u"on") && FNext.kind == tIdent) {
            while (IsIdent(u"on")) {
                TOnHandler h;
                h.pos = Pos();
                Move();
                // The first name is the variable in "on E: Exception do" but the class in "on
                // Exception do"; only the colon after it decides.
                TUStr first = Ident();
                if (Accept(tColon)) {
                    h.varName = first;
                    h.className = Ident();
                } else {
                    h.className = first;
                }
                Expect(kwDo);
                h.body = Statement();
                s->onHandlers.push_back(std::move(h));
                if (!Accept(tSemi)) break;
            }
            if (Accept(kwElse)) StatementList(s->exceptElse, kwEnd);
        } else {
            StatementList(s->handlerList, kwEnd);
        }
    }
    s->endPos = Pos();
    Expect(kwEnd);
    return s;
}

PStmt TParser::With() {
    TPos p = Pos();
    Expect(kwWith);
    auto s = std::make_unique<TStmt>(stWith, p);
    do s->withObjects.push_back(Expression());
    while (Accept(tComma));
    Expect(kwDo);
    s->body = Statement();
    return s;
}

// An initial value: for an array type "(a, b, c)", one parenthesized list per dimension.
PExpr TParser::ConstList(std::size_t dims, const TTypeExpr* elem) {
    // With every dimension opened, the element itself is read by ConstValue, so an element type
    // that is an array opens further lists. For two dimensions "((1, 2), (3, 4))" gives a list of
    // two lists. Item counts are not compared with the bounds here.
    if (dims == 0) return ConstValue(elem);
    auto l = std::make_unique<TExpr>(exList, Pos());
    Expect(tLParen);
    do l->args.push_back(ConstList(dims - 1, elem));
    while (Accept(tComma));
    Expect(tRParen);
    return l;
}

PExpr TParser::ConstValue(const TTypeExpr* type) {
    // A list is read only for an array type written out with bounds. For an open array, a type
    // name or no type, "(" starts a parenthesized expression.
    if (type && type->kind == tyeArray && !type->dims.empty() && Is(tLParen))
        return ConstList(type->dims.size(), type->elem.get());
    return Expression();
}

// Comparisons bind loosest, and "and" sits down in Term, so "a = 1 and b = 2" groups as (a = (1
// and b)) = 2; scripts need parentheses around each comparison. Repeated operators group to the
// left.
PExpr TParser::Expression() {
    PExpr l = SimpleExpression();
    for (;;) {
        TTok k = FCur.kind;
        if (k == tEq || k == tNe || k == tLt || k == tGt || k == tLe || k == tGe || k == kwIn || k == kwIs) {
            TPos p = Pos();
            Move();
            auto b = std::make_unique<TExpr>(exBinary, p);
            b->op = k;
            b->left = std::move(l);
            b->right = SimpleExpression();
            l = std::move(b);
        } else {
            return l;
        }
    }
}

PExpr TParser::SimpleExpression() {
    PExpr l;
    if (Is(tMinus) || Is(tPlus)) {
        TPos p = Pos();
        TTok k = FCur.kind;
        Move();
        // The sign covers the whole first term: "-a * b + c" is (-(a * b)) + c.
        PExpr t = Term();
        if (k == tMinus) {
            if (t->kind == exInt) {
                // A negated literal is folded, so "-5" is one exInt node placed at the sign.
                // Subtracting as unsigned avoids signed overflow for the smallest 64-bit value.
                t->ival = int64_t(0 - uint64_t(t->ival));
                t->pos = p;
                l = std::move(t);
            } else if (t->kind == exFloat) {
                t->fval = -t->fval;
                t->pos = p;
                l = std::move(t);
            } else {
                auto u = std::make_unique<TExpr>(exUnary, p);
                u->op = tMinus;
                u->left = std::move(t);
                l = std::move(u);
            }
        } else {
            l = std::move(t);
        }
    } else {
        l = Term();
    }
    for (;;) {
        TTok k = FCur.kind;
        if (k == tPlus || k == tMinus || k == kwOr || k == kwXor) {
            TPos p = Pos();
            Move();
            auto b = std::make_unique<TExpr>(exBinary, p);
            b->op = k;
            b->left = std::move(l);
            b->right = Term();
            // The result so far becomes the left operand, so 10 - 4 - 3 is (10 - 4) - 3 = 3. Term
            // and Expression build their chains in the same way.
            l = std::move(b);
        } else {
            return l;
        }
    }
}

PExpr TParser::Term() {
    PExpr l = Factor();
    for (;;) {
        TTok k = FCur.kind;
        // and, the shifts and the cast "as" rank with multiplication, above or and xor.
        if (k == tStar || k == tSlash || k == kwDiv || k == kwMod || k == kwAnd || k == kwShl || k == kwShr ||
            k == kwAs) {
            TPos p = Pos();
            Move();
            auto b = std::make_unique<TExpr>(exBinary, p);
            b->op = k;
            b->left = std::move(l);
            b->right = Factor();
            l = std::move(b);
        } else {
            return l;
        }
    }
}

PExpr TParser::Factor() {
    TPos p = Pos();
    switch (FCur.kind) {
        case tInt: {
            auto e = std::make_unique<TExpr>(exInt, p);
            e->ival = FCur.ival;
            Move();
            return e;
        }
        case tFloat: {
            auto e = std::make_unique<TExpr>(exFloat, p);
            e->fval = FCur.fval;
            Move();
            return e;
        }
        case tString: {
            auto e = std::make_unique<TExpr>(exString, p);
            e->text = std::move(FCur.text);
            Move();
            // Selectors may follow a string or a closing parenthesis, as in 'abc'[1]. Numbers, nil
            // and sets return without looking for any.
            return Designator(std::move(e));
        }
        case kwNil:
            Move();
            return std::make_unique<TExpr>(exNil, p);
        case tLParen: {
            Move();
            PExpr e = Expression();
            Expect(tRParen);
            return Designator(std::move(e));
        }
        case kwNot: {
            Move();
            auto e = std::make_unique<TExpr>(exUnary, p);
            e->op = kwNot;
            // Takes just one factor: "not a = b" is (not a) = b, while "not a.b" covers the whole
            // a.b.
            e->left = Factor();
            return e;
        }
        // Reached for a sign after an operator, as in "2 * -3". Here the literal is not folded:
        // the result is a unary node over 3. A plus leaves no node.
        case tMinus:
        case tPlus: {
            TTok k = FCur.kind;
            Move();
            PExpr f = Factor();
            if (k == tPlus) return f;
            auto e = std::make_unique<TExpr>(exUnary, p);
            e->op = tMinus;
            e->left = std::move(f);
            return e;
        }
        case tAt: {
            Move();
            auto e = std::make_unique<TExpr>(exAddr, p);
            // Null makes Designator start at an identifier, so "@" cannot be put before a literal
            // or a parenthesis.
            e->left = Designator(nullptr);
            return e;
        }
        case tLBrack: {
            Move();
            auto e = std::make_unique<TExpr>(exSet, p);
            if (!Is(tRBrack)) {
                do {
                    PExpr lo = Expression();
                    if (Is(tDotDot)) {
                        TPos rp = Pos();
                        Move();
                        auto r = std::make_unique<TExpr>(exBinary, rp);
                        r->op = tDotDot;
                        r->left = std::move(lo);
                        r->right = Expression();
                        e->args.push_back(std::move(r));
                    } else {
                        e->args.push_back(std::move(lo));
                    }
                } while (Accept(tComma));
            }
            Expect(tRBrack);
            return e;
        }
        case tIdent:
            return Designator(nullptr);
        default:
            if (FCur.kind == kwArray || FCur.kind == kwSet) Expected(L"Expression");
            CompileFail(p.line, p.col, L"Expression expected");
    }
}

// Wraps base in one node per selector, so the last selector is the outermost: "a.b[1](x)" is a
// call whose left is an index whose left is the member b of a. A null base means the name is still
// to be read.
PExpr TParser::Designator(PExpr base) {
    if (!base) {
        TPos p = Pos();
        base = std::make_unique<TExpr>(exName, p);
        if (IsIdent(u"inherited")) CompileFail(p.line, p.col, L"'inherited' is not supported");
        base->text = Ident();
    }
    for (;;) {
        TPos p = Pos();
        if (Is(tDot)) {
            Move();
            // Pos is read after the dot, so a member is located at its name; index and call nodes
            // are located at their opening bracket.
            auto m = std::make_unique<TExpr>(exMember, Pos());
            m->text = Ident();
            m->left = std::move(base);
            base = std::move(m);
        } else if (Is(tLBrack)) {
            Move();
            auto ix = std::make_unique<TExpr>(exIndex, p);
            ix->left = std::move(base);
            // "a[1, 2]" is one index node with two arguments, while "a[1][2]" is two nested nodes.
            ArgList(ix->args, tRBrack);
            base = std::move(ix);
        } else if (Is(tLParen)) {
            Move();
            auto c = std::make_unique<TExpr>(exCall, p);
            c->left = std::move(base);
            // "Foo()" becomes a call node with no arguments, while plain "Foo" stays a name or
            // member; whether that means a call is not decided here.
            c->parens = true;
            ArgList(c->args, tRParen);
            base = std::move(c);
        } else if (Is(tCaret)) {
            CompileFail(p.line, p.col, L"Pointers are not supported");
        } else {
            return base;
        }
    }
}

// The opening bracket is already consumed; this consumes the closing one. An immediate close gives
// an empty list.
void TParser::ArgList(std::vector<PExpr>& out, TTok close) {
    if (Accept(close)) return;
    for (;;) {
        PExpr e = Expression();
        // Write and WriteLn formats: x:width[:decimals] travel as a binary ':' node
        if (Is(tColon) && close == tRParen) {
            TPos p = Pos();
            Move();
            auto f = std::make_unique<TExpr>(exBinary, p);
            f->op = tColon;
            f->left = std::move(e);
            f->right = Expression();
            if (Is(tColon)) {
                Move();
                f->args.push_back(Expression());
            }
            e = std::move(f);
        }
        out.push_back(std::move(e));
        if (Accept(tComma)) continue;
        Expect(close);
        return;
    }
}

} // namespace

TProgram ParseProgram(TUView source, int unitIndex) { return TParser(source, unitIndex).Program(); }

// Stops after the heading, so a trailing semicolon or other text is neither required nor refused.
// Positions carry unit 0.
std::unique_ptr<TRoutineDecl> ParseHeading(TUView text) {
    TParser p(text, 0);
    return p.Heading();
}

} // namespace qv::fs
