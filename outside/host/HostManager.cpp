/*
 * Builds the host object. The constructor opens the shared demo database, creates the counter,
 * validator and lookup-window objects over it, and registers the late-bound properties and methods
 * as lambdas over this object. Settings, messages and file stamps are read from demo tables.
 * GetFileList looks in a published archive folder before its table. The three service objects are
 * made once, so each Com_ call hands out the same one.
 */
#include "HostManager.h"

#include "DemoDatabase.h"
#include "HostCounter.h"
#include "HostLookupWindow.h"
#include "HostTexts.h"
#include "HostValidator.h"
#include "QtLookupAnswerer.h"

#include "platform/CodePage.h"
#include "platform/MachineRegistry.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace zrv {

namespace {

    // Missing, array and null arguments all read as empty text, so no count check is needed beyond
    // NeedArgs.
    std::string Text(std::span<Variant> args, size_t i)
    {
        if (i >= args.size() || args[i].IsArray() || args[i].IsNull())
            return {};
        return args[i].ToString();
    }

    // The first element of a one-element array argument, or the argument itself.
    std::string FirstText(std::span<Variant> args)
    {
        // An empty array falls through to Text, which gives empty text for an array.
        if (!args.empty() && args[0].IsArray() && args[0].DimCount() == 1
            && !args[0].Items().empty()) {
            const Variant& v = args[0].Items().front();
            return v.IsArray() || v.IsNull() ? std::string() : v.ToString();
        }
        return Text(args, 0);
    }

} // namespace

HostManager::HostManager(const HostOptions& options)
    : options_(options)
{
    const std::string path
        = options.databasePath.empty() ? DemoDatabase::DefaultPath() : options.databasePath;
    std::string schemes = options.schemeDatabasePath.empty() ? DemoDatabase::DefaultSchemePath()
                                                             : options.schemeDatabasePath;
    // "-" turns off the scheme database: with an empty path SchemeSchema never attaches.
    if (schemes == "-")
        schemes.clear();
    db_ = std::make_shared<DemoDatabase>(path, schemes);
    std::shared_ptr<LookupAnswerer> answerer
        = options.answerer ? options.answerer : std::make_shared<QtLookupAnswerer>();

    counter_ = std::make_shared<HostCounter>(db_);
    validator_ = std::make_shared<HostValidator>(db_);
    lookup_ = std::make_shared<HostLookupWindow>(db_, answerer);

    // VersionType and ProductID are read from HOSTSET on every access, falling back to 9 and 1. A
    // nonzero productId in the options wins.
    AddProperty("VersionType", [this] { return Setting("VersionType", 9); });
    AddProperty("ProductID", [this] {
        return options_.productId ? Variant(options_.productId) : Setting("ProductID", 1);
    });
    AddMethod("CallHelp", [this](std::span<Variant> args) {
        NeedArgs("CallHelp", args, 1);
        std::string system, topic;
        // Help may come as one array of at least two items (system, topic) or as two separate
        // arguments. Without a help handler the call does nothing.
        if (args[0].IsArray() && args[0].Items().size() >= 2) {
            system = args[0].Items()[0].ToString();
            topic = args[0].Items()[1].ToString();
        } else {
            system = Text(args, 0);
            topic = Text(args, 1);
        }
        if (options_.help)
            options_.help(system, topic);
        return Variant();
    });
    AddMethod("GetMessage", [this](std::span<Variant> args) { return GetMessage(args); });
    AddMethod("GetFileList", [this](std::span<Variant> args) {
        NeedArgs("GetFileList", args, 1);
        return GetFileList(Trim(FirstText(args)));
    });
    AddMethod("Com_Counter", [this](std::span<Variant>) { return Variant(counter_); });
    AddMethod("Com_Validator", [this](std::span<Variant>) { return Variant(validator_); });
    AddMethod("Com_F2Window", [this](std::span<Variant>) { return Variant(lookup_); });
    AddProperty(
        "SessionTicket", [this] { return Variant::Wide(sessionTicket_); },
        [this](const Variant& v) { sessionTicket_ = v.ToString(); });
}

HostManager::~HostManager() = default;

Variant HostManager::Setting(const std::string& name, int fallback) const
{
    try {
        // Any failure falls back quietly, such as a missing table or a VALUE with no leading
        // number.
        const auto rows = db_->Query("SELECT VALUE FROM HOSTSET WHERE NAME = ?1", { name }, 1);
        if (!rows.empty())
            return Variant(std::stoi(rows[0][0].ToString()));
    } catch (const std::exception&) {
    }
    return Variant(fallback);
}

std::string HostManager::PublishFolder() const
{
    if (!options_.publishFolder.empty())
        return options_.publishFolder;
    const std::string source
        = MachineRegistry::ReadString("Software\\QELM\\ZRDownLoad", "Source").value_or("");
    // A source containing "://" is a URL, not a folder, so no archive lookup is done.
    if (source.empty() || source.find("://") != std::string::npos)
        return {};
    return source;
}

Variant HostManager::GetFileList(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string folder = PublishFolder();
    // A name containing '/' skips the archive and goes straight to FILELIST.
    if (!folder.empty() && !lower.empty() && lower.find('/') == std::string::npos) {
        // The newest copy is the file of that name inside the published archive.
        const std::string archive = folder + "/" + lower + ".zip";
        int error = 0;
        // An archive that cannot be opened, for instance a missing one, falls through to FILELIST.
        if (zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error)) {
            std::string stamp, entryName;
            const zip_int64_t count = zip_get_num_entries(z, 0);
            for (zip_int64_t i = 0; i < count; ++i) {
                zip_stat_t st;
                if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0
                    || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_MTIME))
                    continue;
                std::string entry = st.name;
                for (char& c : entry)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // Entry names are compared in lower case, so "Report.dll" inside report.dll.zip
                // matches. Path keeps the entry's own spelling.
                if (entry != lower)
                    continue;
                std::tm tm {};
                // The modification time is shown in the machine's local time as "YYYY-MM-DD
                // HH:MM:SS".
                localtime_r(&st.mtime, &tm);
                char text[32];
                std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
                stamp = text;
                entryName = st.name;
                break;
            }
            zip_discard(z);
            if (!stamp.empty())
                return Variant::Wide(
                    "<Modify>" + stamp + "</Modify><Path>" + entryName + "</Path>");
        }
    }
    const auto rows
        = db_->Query("SELECT MODIFY, PATH FROM FILELIST WHERE FILENAME = LOWER(?1)", { name }, 1);
    // An unknown file gives an empty text, not an error.
    if (rows.empty())
        return Variant::Wide("");
    return Variant::Wide(
        "<Modify>" + rows[0][0].ToString() + "</Modify><Path>" + rows[0][1].ToString() + "</Path>");
}

Variant HostManager::GetMessage(std::span<Variant> args)
{
    NeedArgs("GetMessage", args, 2);
    const std::string type = UpperCase(Trim(Text(args, 0)));
    std::string number = Trim(Text(args, 1));
    // Numbers are kept with six digits; "6" and "000006" name the same message.
    if (!number.empty() && number.size() < 6
        && std::all_of(number.begin(), number.end(),
            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        number.insert(0, 6 - number.size(), '0');
    try {
        const auto rows = db_->Query(
            "SELECT MTEXT FROM MESSAGES WHERE MTYPE = ?1 AND MNUMBER = ?2", { type, number }, 1);
        // HostMessage may replace the stored text with its English form.
        if (!rows.empty())
            return Variant::Wide(HostMessage(type, number, rows[0][0].ToString()));
    } catch (const DemoDatabaseError& e) {
        throw AutomationError(e.what());
    }
    // An unknown message answers with a text naming its type and number, such as "[E;000006]",
    // instead of raising.
    return Variant::Wide("未定义的信息 [" + type + ";" + number + "]");
}

} // namespace zrv
