// The pivot layer of our own, portable: a cube reads every row of a source once and keeps,
// per field, its distinct values (members, sorted; NULL is a member of its own, first) and each
// row's member index; a slice (PivotSlice.h) aggregates over it. Knows nothing of result sets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Variant.h"

namespace qv {

enum TPivotFieldType : std::uint8_t { pftString, pftInteger, pftFloat, pftBoolean, pftDate, pftTime, pftDateTime };

struct TPivotFieldDesc {
    std::wstring name;
    TPivotFieldType type = pftString;
    int size = 0;
    bool visible = true;
};

// The rows the cube reads: First, then Value of each field while not Eof, Next.
class IPivotSource {
public:
    virtual ~IPivotSource() = default;
    virtual bool Active() { return true; }
    virtual void Open() {}
    virtual void Close() {}
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() = 0;
    virtual int FieldCount() = 0;
    virtual TPivotFieldDesc FieldDesc(int i) = 0;
    virtual TVariant Value(int i) = 0; // empty: NULL
};

class TPivotCube {
public:
    // Reads every row of src once; what was read before is dropped.
    void Activate(IPivotSource& src);
    bool Active() const { return active_; }
    int FieldCount() const { return int(fields_.size()); }
    const TPivotFieldDesc& Field(int f) const { return fields_[size_t(f)].desc; }
    int FindField(const std::wstring& name) const; // -1 when none
    int RowCount() const { return rows_; }
    int MemberCount(int f) const { return int(fields_[size_t(f)].members.size()); }
    const TVariant& Member(int f, int m) const { return fields_[size_t(f)].members[size_t(m)]; }
    std::wstring MemberText(int f, int m) const; // "(null)" for NULL
    int MemberOf(int f, int row) const { return fields_[size_t(f)].rowMember[size_t(row)]; }
    // The row's value of a field as a number; false for NULL or a value that is no number.
    bool Number(int f, int row, double& v) const;
    bool IsNumeric(int f) const;

private:
    struct TField {
        TPivotFieldDesc desc;
        std::vector<TVariant> members;
        std::vector<double> numbers; // per member; NaN: no number
        std::vector<std::int32_t> rowMember;
    };
    std::vector<TField> fields_;
    int rows_ = 0;
    bool active_ = false;
};

} // namespace qv
