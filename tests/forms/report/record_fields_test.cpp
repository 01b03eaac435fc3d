// Reading validator records and lookup answers of any shape without reading past their ends.

#include "forms/report/RecordFields.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

    TEST(RecordFields, FieldsOfRecordsOfEveryShape)
    {
        // A flat record: its fields are the array's own items, so field 1 is "Y", and field 2 is
        // an empty Variant that reads as "".
        const Variant flat = Variant::ArrayOf({ Variant("01"), Variant("Y"), Variant() });
        // A list of rows: fields are read from the first row only, so field 1 is "N" and field 2
        // falls past that two-item row.
        const Variant rows = Variant::ArrayOf({ Variant::ArrayOf({ Variant("02"), Variant("N") }),
            Variant::ArrayOf({ Variant("x") }) });
        // Bounds 5 to 6: field numbers count from the low bound, so field 1 reads index 5 + 1 = 6
        // and gives "6".
        Variant shifted = Variant::Array(5, 6);
        shifted[5] = Variant("five");
        shifted[6] = Variant(6);
        const struct {
            const char* name;
            Variant record;
            int field;
            std::string expected;
        } cases[] = {
            { "flat", flat, 1, "Y" },
            { "empty field", flat, 2, "" },
            { "past the end", flat, 3, "" },
            { "negative", flat, -1, "" },
            { "first row of a list", rows, 1, "N" },
            { "past the end of the first row", rows, 2, "" },
            { "other bounds", shifted, 1, "6" },
            { "nothing", Variant(), 0, "" },
            { "a text, not a record", Variant("01"), 0, "" },
            { "an empty array", Variant::ArrayOf({}), 0, "" },
            { "an empty first row", Variant::ArrayOf({ Variant::ArrayOf({}) }), 0, "" },
            { "a nested field", Variant::ArrayOf({ Variant("a"), rows }), 1, "" },
        };
        // Every case that does not reach a text field expects "", including a field that is itself
        // an array.
        for (const auto& c : cases)
            EXPECT_EQ(RecordField(c.record, c.field), c.expected) << c.name;
        EXPECT_TRUE(RecordHasFields(flat));
        EXPECT_FALSE(RecordHasFields(Variant::ArrayOf({})));
        EXPECT_FALSE(RecordHasFields(Variant("x")));
    }

    TEST(RecordFields, FirstCellOfALookupAnswer)
    {
        EXPECT_EQ(
            FirstCell(Variant::ArrayOf({ Variant::ArrayOf({ Variant("USD"), Variant("美元") }) })),
            "USD");
        // A flat array has no first row, so the answer is empty.
        EXPECT_EQ(FirstCell(Variant::ArrayOf({ Variant("USD") })), "") << "rows, not fields";
        EXPECT_EQ(FirstCell(Variant::ArrayOf({ Variant::ArrayOf({}) })), "");
        EXPECT_EQ(FirstCell(Variant::ArrayOf({})), "");
        EXPECT_EQ(FirstCell(Variant()), "");
    }

} // namespace
} // namespace zrv
