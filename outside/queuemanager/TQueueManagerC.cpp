/*
 * Exposes the queue manager as an automation object. The constructor registers OpenReport and
 * ShowFile as callable methods and LastError as a property, each forwarding to the members below.
 * OpenReport checks the request's shape, looks up the job's stored PDF and hands it to ShowFile,
 * which opens the viewer. Both clear lastError_ first, so it only ever describes the latest call.
 */
#include "TQueueManagerC.h"

#include "ReportOutput.h"
#include "ReportViewer.h"

namespace zrv {

namespace {

    // Arrays, nulls and values ToString cannot convert all become "", so a malformed element
    // reaches the report lookup as an empty text instead of an exception.
    std::string Text(const Variant& v)
    {
        if (v.IsArray() || v.IsNull())
            return {};
        try {
            return v.ToString();
        } catch (const VariantError&) {
            return {};
        }
    }

} // namespace

TQueueManagerC::TQueueManagerC()
{
    AddMethod("OpenReport", [this](std::span<Variant> args) {
        NeedArgs("OpenReport", args, 1);
        return Variant(OpenReport(args[0]));
    });
    AddMethod("ShowFile", [this](std::span<Variant> args) {
        NeedArgs("ShowFile", args, 1);
        return Variant(ShowFile(Text(args[0])));
    });
    AddProperty("LastError", [this] { return Variant::Wide(lastError_); });
}

int TQueueManagerC::OpenReport(const Variant& request)
{
    lastError_.clear();
    // Only the first element and its first three items are required; the user and flag after it,
    // and a fourth item such as the product, are never read.
    if (!request.IsArray() || request.Count() < 1 || !request[request.LowBound()].IsArray()
        || request[request.LowBound()].Count() < 3) {
        lastError_ = "OpenReport 的参数应为 [[J, J8, UserID, ProductID], UserID, true]";
        return BadArgument;
    }
    const Variant& job = request[request.LowBound()];
    const int low = job.LowBound();
    const std::string j = Text(job[low]), j8 = Text(job[low + 1]), user = Text(job[low + 2]);
    const std::string root = reportout::OutputRoot();
    const auto pdf = reportout::FindReportPdf(root, j, j8, user);
    if (!pdf) {
        lastError_ = "作业 " + (j.empty() ? std::string("(直接查询)") : j) + " 没有产生报表（"
            + root + "）";
        return NotProduced;
    }
    return ShowFile(*pdf);
}

int TQueueManagerC::ShowFile(const std::string& path)
{
    lastError_.clear();
    return ShowReportFile(path, lastError_) ? Opened : NotShown;
}

} // namespace zrv
