#pragma once
// Reading the answers of the validator and the lookup window without trusting their shape: a
// record is a one-dimensional array of fields, a lookup answer a list of rows. A field that is
// not there reads as an empty text.

#include "platform/Variant.h"

#include <string>

namespace zrv {

// Field i (from 0) of a record; of its first row when the record is a list of rows. Empty when
// the record has no such field or the field is no text.
std::string RecordField(const Variant& record, int i);
// Whether the record holds at least one element.
bool RecordHasFields(const Variant& record);
// Column 0 of the first row of a lookup answer; empty when the answer has no rows.
std::string FirstCell(const Variant& answer);

} // namespace zrv
