#pragma once
// TRequestBuilder: builds a run request, the three-element array [header, condition labels,
// condition values] the application server's "Request" takes. Each part is a 1-based array
// filled by the window's filling operation, which gets the empty array of the expected size and
// returns the array it filled (unassigned when it failed and has said why). The builder fills the
// labels, the values and the header in this order, checks each for its size and for elements
// left unassigned, and converts the labels and values to the database's code page.

#include "platform/Variant.h"

#include <functional>
#include <string>

namespace zrv {

class TMessageLog;
struct TBaseSession;

class TRequestBuilder {
public:
    using TFiller = std::function<Variant(Variant part)>;

    // One part of the request: its name as messages give it, its size and what fills it.
    struct TPart {
        std::string name;
        int size = 0;
        TFiller fill;
    };

    TRequestBuilder(const TBaseSession& session, TMessageLog& log);

    // Whether there is anything to send: a header, and conditions unless the run was asked for
    // by run parameters. Says "I;000003" when not.
    bool HasRequest(int headerSize, int conditionCount, bool autoRun);
    // The request, or unassigned when a filler failed or a part is wrong ("W;000002" for a
    // part that is not of its size, "W;000003" for an element left unassigned or null).
    Variant Build(const TPart& header, const TPart& labels, const TPart& values);

private:
    Variant Filled(const TPart& part);

    const TBaseSession& session_;
    TMessageLog& log_;
};

} // namespace zrv
