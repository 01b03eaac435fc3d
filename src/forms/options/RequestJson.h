#pragma once
// The JSON form of a run request (or of any Variant), for people who read or compare requests:
// the request inspector copies it to the clipboard, and two requests are the same exactly when
// their JSON texts are equal. Every kind keeps its identity, so nothing is lost on the way:
//
//   empty                     {"empty": true}
//   null                      null
//   boolean                   true / false
//   integer (4 bytes)         12
//   other integer kinds       {"smallint": 12}, {"shortint": ..}, {"byte": ..}, {"word": ..},
//                             {"longword": ..}, {"int64": ..}
//   double                    1.5, 2.0 (always with a point or an exponent, the shortest text
//                             that reads back to the same number); not finite:
//                             {"double": "NaN" | "Infinity" | "-Infinity"}
//   single                    {"single": 1.5}
//   currency                  {"currency": "12.3400"} (exact, four decimals)
//   date                      {"date": "2024-05-06T13:45:00.000", "days": 45418.572916666664}
//                             (local calendar time to the millisecond, and the exact day count)
//   wide text                 "text" (UTF-8, only ", \ and control characters escaped; a lone
//                             surrogate is written as its \uXXXX escape)
//   byte text                 {"bytes": "text"} (bytes that are not UTF-8 become \u00XX)
//   automation object         {"dispatch": true}
//   error                     {"error": code}
//   array                     {"bounds": [[low, high]], "items": [...]} for one dimension,
//                             {"bounds": [[low0, high0], [low1, high1]], "items": [[row], ...]}
//                             for two (a row per first index)
//
// Objects keep their keys in the order above; the text is indented by two spaces per level, and
// arrays whose items are all plain values (no array) stay on one line.

#include "platform/Variant.h"

#include <string>

namespace zrv {

std::string RequestToJson(const Variant& value);

} // namespace zrv
