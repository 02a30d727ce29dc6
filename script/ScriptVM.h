// The interpreter: one value stack and frame stack per thread, shared by every script that
// thread runs, so that a host call may run another script (or an event handler of the same
// one) on top of the running one. Run-time errors pass out as EScriptError carrying the unit
// and position of the failing statement.
#pragma once
#include <memory>

#include "script/Script.h"
#include "script/ScriptModule.h"

namespace qv::fs {

// A script error that left the script: message, class, and where it happened.
class EScriptRunError : public EScriptError {
public:
    EScriptRunError(std::wstring message, std::wstring className, std::wstring unitName, std::wstring pos)
        : EScriptError(std::move(message), std::move(className)), FUnit(std::move(unitName)), FPos(std::move(pos)) {}
    const std::wstring& UnitName() const noexcept { return FUnit; }
    const std::wstring& Pos() const noexcept { return FPos; }

private:
    std::wstring FUnit, FPos;
};

// The object of a script exception (Exception and its descendants).
class TfsException : public TObject {
public:
    std::wstring Message;
    std::wstring ClassName = L"Exception";
};

// An exception the script raised (or one it let pass), with its exception object: the object
// lives as long as the throw or a handler holds it.
class EScriptThrow : public EScriptError {
public:
    EScriptThrow(std::shared_ptr<TfsException> obj)
        : EScriptError(obj->Message, obj->ClassName), FObj(std::move(obj)) {}
    const std::shared_ptr<TfsException>& Object() const { return FObj; }

private:
    std::shared_ptr<TfsException> FObj;
};
// A new exception object held by the returned pointer (freed with it).
std::shared_ptr<TfsException> MakeException(const std::wstring& message, const std::wstring& className);

// The start value of a variable whose declaration gives init (a constant, an array type, or
// nothing) and conv.
TValue InitialValue(const TModule& m, int32_t init, uint8_t conv);

void RunMain(TfsScript& script);
TValue RunRoutine(const TRoutine& r, TValue* args, int argc, bool byRef);

// The frames currently running (for tools and tests): the innermost script and position.
TfsScript* CurrentScript();
// True while an exception passes through the running scripts (a finally block runs because of
// it): statements then are not where the error happened.
bool ScriptUnwinding();

} // namespace qv::fs
