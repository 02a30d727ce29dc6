#include "foundation/AutoObject.h"

namespace qv {

PAutoObject GetAutoObject(IAutoObject& obj, const std::wstring& name, const TAutoArgs& args) {
    TAutoValue v = obj.Get(name, args);
    if (!v.object) throw EAutoError(0x80004002u, "The automation property gave no object.");
    return std::move(v.object);
}

TAutoObjectFactory& AutoObjectFactory() {
    static TAutoObjectFactory f = [](const std::wstring&) -> PAutoObject { return nullptr; };
    return f;
}

PAutoObject CreateAutoObject(const std::wstring& progId) {
    PAutoObject o = AutoObjectFactory() ? AutoObjectFactory()(progId) : nullptr;
    if (!o) throw EAutoError(0x80040154u, "The automation server is not registered.");
    return o;
}

} // namespace qv
