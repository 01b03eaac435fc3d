#pragma once
// Where a produced report is shown: the queue manager opens the stored report of a job in its
// viewer, and a web report's address opens in a browser window.

#include <cstdint>
#include <string>

namespace zrv {

struct TQueueOpen {
    bool created = false; // the queue manager object could be made
    bool opened = false; // it answered 0 to "OpenReport"
    std::string error; // why the call failed, when it did
};

// Makes "QueueManagerC.Class1" and calls "OpenReport" with
// [[J, J8, user, product id], user, true]; the object is released before returning.
TQueueOpen OpenWithQueueManager(const std::string& jobID, const std::string& jobKey,
    const std::string& user, int32_t productID);

// The browser object "InternetExplorer.Application" at 0,0 in 1024x720 without menu, address and
// tool bars; when there is none, the desktop's default browser. False when neither took it.
bool OpenInBrowserWindow(const std::string& address);

} // namespace zrv
