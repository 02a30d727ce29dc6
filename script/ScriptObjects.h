// Objects as scripts hold them: a handle (a slot number and its generation), never an
// address. A handle is made once per object and stays the same for it (RefToInt of one object
// is one number); it dies when the object is freed (components tell by free notification,
// other objects by fsForgetObject or with the object they were read from), and a dead or
// forged handle is refused with "Invalid object reference" instead of being followed.
#pragma once
#include <typeinfo>

#include "script/Script.h"

namespace qv {

// The object's value: nil for nullptr. The class is cls, else the one registered for its
// native class (forms-layer reflection, or fsBindNative), else TObject. parent: the object it
// was reached through; it dies with it.
TValue fsObjectValue(TObject* obj, TfsClassVariable* cls = nullptr, uint64_t parent = 0);
// The object of a value (nullptr for nil, an empty value or 0); EScriptError for a value that
// is no live object.
TObject* fsObject(const TValue& v);
// The object as T; EScriptError "Invalid class typecast" when it is another class.
template <class T>
T* fsObjectAs(const TValue& v) {
    TObject* o = fsObject(v);
    if (!o) return nullptr;
    T* t = dynamic_cast<T*>(o);
    if (!t) throw fs::EScriptError(L"Invalid class typecast", L"EInvalidCast");
    return t;
}
// The class variable of the handle (nullptr for nil or dead).
TfsClassVariable* fsObjectClass(const TValue& v);
bool fsIsLiveObject(const TValue& v);
// The object is gone (or about to go): its handle and those made under it die.
void fsForgetObject(TObject* obj);
// Native classes that are not of the forms layer name their script class here.
void fsBindNative(const std::type_info& type, const std::wstring& className);

} // namespace qv
