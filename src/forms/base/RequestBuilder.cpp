/*
 * Checks that a run request has content and assembles its three parts. Each part passes through
 * Filled, which logs a coded message and yields unassigned when the part has the wrong size or an
 * empty element.
 */
#include "forms/base/RequestBuilder.h"

#include "forms/base/BaseSession.h"
#include "forms/base/MessageLog.h"

namespace zrv {

TRequestBuilder::TRequestBuilder(const TBaseSession& session, TMessageLog& log)
    : session_(session)
    , log_(log)
{
}

bool TRequestBuilder::HasRequest(int headerSize, int conditionCount, bool autoRun)
{
    // A request with no header is never sent, even when autoRun is set. A request with zero
    // conditions goes only when autoRun is true.
    if (headerSize == 0 || (conditionCount == 0 && !autoRun)) {
        log_.ShowMessageCode("I;000003");
        return false;
    }
    return true;
}

Variant TRequestBuilder::Filled(const TPart& part)
{
    Variant filled = part.fill(Variant::Array(1, part.size));
    if (filled.IsEmpty())
        return filled;
    // HighBound(1) is the upper index of the 1-based array. A filler that returned, say, 4
    // elements for a size of 5 is refused here.
    if (filled.HighBound(1) != part.size) {
        log_.ShowMessageCode("W;000002;" + part.name + ";" + std::to_string(part.size) + ";"
            + std::to_string(filled.HighBound(1)));
        return Variant();
    }
    for (int i = 1; i <= part.size; ++i) {
        const Variant& v = filled[i];
        if (v.IsEmpty() || v.IsNull()) {
            log_.ShowMessageCode("W;000003;" + part.name + ";" + std::to_string(part.size) + ";"
                + std::to_string(i));
            return Variant();
        }
    }
    return filled;
}

Variant TRequestBuilder::Build(const TPart& header, const TPart& labels, const TPart& values)
{
    Variant l = Filled(labels);
    if (l.IsEmpty())
        return Variant();
    Variant v = Filled(values);
    if (v.IsEmpty())
        return Variant();
    Variant h = Filled(header);
    if (h.IsEmpty())
        return Variant();
    // Only the labels and values go through ToDatabase; the header goes into the array as it was
    // filled.
    return Variant::ArrayOf({ h, session_.ToDatabase(l), session_.ToDatabase(v) });
}

} // namespace zrv
