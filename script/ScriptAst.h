// The parsed shape of a script, before names are resolved: expressions, statements and
// declarations with the position of each. The compiler walks it once.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptLexer.h"

namespace qv::fs {

struct TPos {
    int line = 0, col = 0;
    int unit = 0; // index of the unit text the node came from (0 = the script's own)
};

struct TExpr;
struct TStmt;
struct TTypeExpr;
using PExpr = std::unique_ptr<TExpr>;
using PStmt = std::unique_ptr<TStmt>;
using PType = std::unique_ptr<TTypeExpr>;

enum TExprKind : uint8_t {
    exInt,
    exFloat,
    exString,
    exNil,
    exName,
    exMember,
    exIndex,
    exCall,
    exUnary,
    exBinary,
    exSet,
    exAddr,
    exInherited,
    exList // (a, b, c): the value of an array constant
};

struct TExpr {
    TExprKind kind;
    TPos pos;
    int64_t ival = 0;
    double fval = 0;
    TUStr text;              // exString value, exName/exMember identifier
    TTok op = tEnd;          // exUnary, exBinary
    PExpr left, right;       // operands; exMember/exIndex/exCall: left = the object or callee
    std::vector<PExpr> args; // exIndex, exCall; exSet: elements (a range is an exBinary of tDotDot)
    bool parens = false;     // exCall written with parentheses (F() as against F)
    TExpr(TExprKind k, TPos p) : kind(k), pos(p) {}
};

enum TTypeKind2 : uint8_t { tyeName, tyeEnum, tyeRange, tyeSet, tyeArray };
struct TTypeExpr {
    TTypeKind2 kind;
    TPos pos;
    TUStr name;                   // tyeName
    std::vector<TUStr> enumNames; // tyeEnum
    PExpr lo, hi;                 // tyeRange
    std::vector<PType> dims;      // tyeArray: index ranges (empty: dynamic)
    PType elem;                   // tyeSet: base, tyeArray: element
    bool arrayOfConst = false;    // "array of const" parameters
    TTypeExpr(TTypeKind2 k, TPos p) : kind(k), pos(p) {}
};

enum TStmtKind : uint8_t {
    stEmpty,
    stAssign,
    stCall,
    stBlock,
    stIf,
    stCase,
    stFor,
    stWhile,
    stRepeat,
    stTry,
    stRaise,
    stWith,
    stBreak,
    stContinue,
    stExit,
    stAddAssign
};

struct TCaseBranch {
    std::vector<PExpr> labels; // values or ranges (exBinary tDotDot)
    PStmt body;
};
struct TOnHandler {
    TUStr varName; // may be empty
    TUStr className;
    TPos pos;
    PStmt body;
};

struct TStmt {
    TStmtKind kind;
    TPos pos;
    PExpr target, value;               // assign: target := value; call: target; if/while/repeat: value = condition
    PStmt body, elseBody;              // if then/else; while/for/with body
    std::vector<PStmt> list;           // block, repeat body, try body
    std::vector<TCaseBranch> branches; // case
    PExpr from, to;                    // for
    bool downto = false;
    bool isFinally = false;             // try
    std::vector<PStmt> handlerList;     // try: the finally or except statements
    std::vector<TOnHandler> onHandlers; // try except: "on E: X do"
    std::vector<PStmt> exceptElse;      // try except: else part
    std::vector<PExpr> withObjects;     // with
    TPos endPos;                        // the end of a block (run-line of "end")
    TStmt(TStmtKind k, TPos p) : kind(k), pos(p) {}
};

struct TParamDecl {
    TUStr name;
    PType type; // null: untyped (var/const only)
    bool byRef = false, isConst = false, isOut = false;
    PExpr def;
    TPos pos;
    bool sharesNext = false; // "a, b: T": takes the type and default of the next one
};

struct TRoutineDecl;
struct TVarDecl {
    TUStr name;
    PType type;
    PExpr init;
    TPos pos;
    bool sharesNext = false; // "a, b: T": takes the type of the next one
};
struct TConstDecl {
    TUStr name;
    PType type; // typed constant when set
    PExpr value;
    TPos pos;
};
struct TTypeDecl {
    TUStr name;
    PType type;
    TPos pos;
};

// The declarations of a program or of a routine, in source order per kind, with the order
// they came in kept for name resolution (a const may use an earlier one).
struct TDeclBlock {
    struct TItem {
        enum { iVar, iConst, iType, iRoutine } kind;
        std::size_t index;
    };
    std::vector<TItem> order;
    std::vector<TVarDecl> vars;
    std::vector<TConstDecl> consts;
    std::vector<TTypeDecl> types;
    std::vector<std::unique_ptr<TRoutineDecl>> routines;
};

struct TRoutineDecl {
    TUStr name;
    TPos pos;
    bool isFunction = false;
    bool isForward = false;
    std::vector<TParamDecl> params;
    PType result;
    TDeclBlock decls;
    PStmt body; // null for a forward declaration or a heading
    TPos endPos;
};

struct TUsesItem {
    TUStr name;
    TPos pos;
};

struct TProgram {
    std::vector<TUsesItem> uses;
    TDeclBlock decls;
    PStmt body; // may be null: a unit of declarations only
    TPos endPos;
};

} // namespace qv::fs
