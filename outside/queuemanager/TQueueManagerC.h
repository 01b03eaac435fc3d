#pragma once
// The report queue manager "QueueManagerC.Class1": opens the stored output of a job in the
// report viewer.
//   OpenReport([[J, J8, UserID, ProductID], UserID, true]) -> integer
//       0 opened; 1 nothing was produced for (J, J8); 2 the argument is not of that form;
//       3 the stored report cannot be shown.
//   ShowFile(path) -> integer: shows any PDF in the same viewer (0 shown, 3 not shown).
//   LastError -> text: why the last call did not open anything.
// Reports are found where the server library keeps them (ReportOutput.h).

#include "platform/Automation.h"

namespace zrv {

class TQueueManagerC : public DispatchObject {
public:
    static constexpr const char* kProgId = "QueueManagerC.Class1";
    enum Result { Opened = 0, NotProduced = 1, BadArgument = 2, NotShown = 3 };

    TQueueManagerC();

    int OpenReport(const Variant& request);
    int ShowFile(const std::string& path);
    const std::string& LastError() const { return lastError_; }

private:
    std::string lastError_;
};

} // namespace zrv
