/*
 * Reads validator and lookup answers of any shape: only a non-empty one-dimensional array counts
 * as a list, anything that is not text reads as empty, and indexing starts from the array's own
 * low bound.
 */
#include "forms/report/RecordFields.h"

namespace zrv {

namespace {

    bool IsList(const Variant& v)
    {
        return v.IsArray() && v.DimCount() == 1 && v.HighBound(1) >= v.LowBound(1);
    }

    std::string TextOf(const Variant& v)
    {
        return v.IsEmpty() || v.IsNull() || v.IsArray() ? std::string() : v.ToString();
    }

} // namespace

std::string RecordField(const Variant& record, int i)
{
    if (!IsList(record) || i < 0)
        return {};
    const Variant& first = record[record.LowBound(1)];
    const Variant& row = first.IsArray() ? first : record;
    if (!IsList(row))
        return {};
    // For example, with bounds 1..4, i = 2 reads element 3, while i = 4 gives index 5, which is
    // past the high bound, so the result is empty.
    const int index = row.LowBound(1) + i;
    return index <= row.HighBound(1) ? TextOf(row[index]) : std::string();
}

bool RecordHasFields(const Variant& record) { return IsList(record); }

std::string FirstCell(const Variant& answer)
{
    if (!IsList(answer))
        return {};
    const Variant& row = answer[answer.LowBound(1)];
    return IsList(row) ? TextOf(row[row.LowBound(1)]) : std::string();
}

} // namespace zrv
