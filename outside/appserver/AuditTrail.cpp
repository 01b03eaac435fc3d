/*
 * Records one audited event twice: as a row through ReportStore::AddAudit, and as a text line
 * handed to a process-wide sink that SetLog sets. A StoreError is added to the line instead of
 * escaping to the caller. One mutex guards both replacing the sink and calling it.
 */
#include "AuditTrail.h"

#include <mutex>

namespace zrv {

namespace {

    std::mutex logLock;
    std::function<void(const std::string&)>& LogSink()
    {
        static std::function<void(const std::string&)> sink;
        return sink;
    }

    // Texts from clients go into one log line: no line breaks or control characters in it.
    std::string Printable(const std::string& text)
    {
        std::string out;
        for (const char c : text)
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
        return out;
    }

} // namespace

void TAuditTrail::SetLog(std::function<void(const std::string&)> log)
{
    std::lock_guard guard(logLock);
    LogSink() = std::move(log);
}

void TAuditTrail::Record(ReportStore& store, const std::string& user, const std::string& address,
    const std::string& action, const std::string& object, const std::string& detail)
{
    std::string line = "audit: " + action + " user " + Printable(user) + " from " + address;
    if (!object.empty())
        line += ": " + Printable(object);
    if (!detail.empty())
        line += " (" + Printable(detail) + ")";
    try {
        // The row keeps the raw texts. Only the log line has control characters turned into '?',
        // so "a\nb" is logged as "a?b".
        store.AddAudit(AuditRow { {}, user, address, action, object, detail });
    } catch (const StoreError& e) {
        line += " [not stored: " + std::string(e.what()) + "]";
    }
    std::lock_guard guard(logLock);
    if (LogSink())
        LogSink()(line);
}

} // namespace zrv
