/*
 * Reads an installation's client and server profiles into public fields, with all the work done in
 * each reader's constructor. The base constructor sets the system code page and first modes.
 * Locate then finds the installation folder in the machine registry and picks a per-user or shared
 * profile file. Each Read pulls its keys, resolves the WorkDLLPath folders and derives the
 * conversion modes again from the code pages it read. The client reader splits its server list
 * into a two-row Variant of names and ports. The server reader fills a four-by-eight Variant of
 * database settings and falls back blank control addresses to the main server name.
 */
#include "config/OrvaneINI.h"

#include "lib/DIVUREdiveruvoU.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemInfo.h"

#include <filesystem>

namespace zrv {

namespace {

    const char* const kRegistryKey = "Software\\ZRV\\Orvane";

    // Only an ASCII letter followed by ":" counts, as in "C:" or "d:\x"; a path shorter than two
    // characters never does.
    bool IsDriveLetter(const std::string& path)
    {
        return path.size() >= 2 && path[1] == ':'
            && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    }

    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    bool FileExists(const std::string& path)
    {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    }

    // A user name that can stand as one folder name; anything else cannot have a per-user
    // profile of its own.
    bool UsableAsFolderName(const std::string& name)
    {
        // The name is joined as folder + "Profile/" + name + "/", so "." or ".." or a name holding
        // a slash would name a folder other than one directly under Profile.
        return !name.empty() && name != "." && name != ".."
            && name.find_first_of("/\\") == std::string::npos;
    }

    std::string ReadText(const IniFile& ini, const char* section, const char* key, const char* def)
    {
        return ini.ReadString(section, key, def);
    }

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared part

TOrvaneIniBase::TOrvaneIniBase()
{
    // Only GB and Big5 systems keep their own page; every other system is recorded as "437".
    int system = zrv::SystemCodePage();
    SystemCodePage = system == cpGB ? "936" : system == cpBig5 ? "950" : "437";
    // The UI page starts equal to the system page. On a Big5 system this gives UI "950" and DB
    // "936" (the default), so DeriveModes yields UIConvertMode 2 and DBConvertMode 2.
    UICodePage = SystemCodePage;
    DeriveModes();
}

std::string TOrvaneIniBase::NormalizeFolder(const std::string& folder)
{
    if (folder.empty())
        return folder;
    std::string result = folder;
    for (char& c : result)
        if (c == '\\')
            c = '/';
    // The result is not empty here, so back() is valid. For example, "C:\App" becomes "C:/App/".
    if (result.back() != '/')
        result += '/';
    return result;
}

std::string TOrvaneIniBase::ResolveWorkFolder(
    const std::string& installFolder, const std::string& folder)
{
    std::string base = NormalizeFolder(installFolder);
    std::string value = Trim(folder);
    // An empty value is the installation folder itself; if that is empty too, the result is empty.
    if (value.empty())
        return base;
    // Absolute: a drive letter, a network path, or a POSIX path.
    if (IsDriveLetter(value) || value.starts_with("\\\\") || value[0] == '/')
        return NormalizeFolder(value);
    if (value[0] == '\\')
        value.erase(0, 1);
    // The base ends with "/" when it is not empty. For example, "C:\App" with "\Pkg" gives
    // "C:/App/Pkg/", and "D:\X" gives "D:/X/".
    return NormalizeFolder(base + value);
}

bool TOrvaneIniBase::IsTrueText(const std::string& value)
{
    // The comparison is case-insensitive, so "yes" and "True" count; empty, "2" or "N" are false.
    std::string upper = UpperCase(value);
    return upper == "1" || upper == "Y" || upper == "YES" || upper == "TRUE";
}

uint8_t TOrvaneIniBase::UIModeFor(const std::string& uiCodePage, const std::string& systemCodePage)
{
    // A Big5 interface gives 2 whatever the system page; a GB interface gives 4 only on a Big5
    // system.
    if (uiCodePage == "950")
        return 2;
    if (uiCodePage == "936" && systemCodePage == "950")
        return 4;
    return 0;
}

uint8_t TOrvaneIniBase::DBModeFor(const std::string& uiCodePage, const std::string& dbCodePage)
{
    // Only the two crossed pairs give a mode; equal pages or any other page give 0.
    if (uiCodePage == "950" && dbCodePage == "936")
        return 2;
    if (uiCodePage == "936" && dbCodePage == "950")
        return 1;
    return 0;
}

void TOrvaneIniBase::DeriveModes()
{
    UIConvertMode = UIModeFor(UICodePage, SystemCodePage);
    DBConvertMode = DBModeFor(UICodePage, DBCodePage);
}

std::string TOrvaneIniBase::Locate(
    const std::string& folderValue, const std::string& fileName, IniFile& ini)
{
    // Without the key nothing else is read: ErrorCode is set and the empty return makes Read stop.
    if (!MachineRegistry::KeyExists(kRegistryKey)) {
        ErrorCode = "E;000015";
        return {};
    }
    std::string folder = Trim(MachineRegistry::ReadString(kRegistryKey, folderValue).value_or(""));
    std::string profileType = MachineRegistry::ReadString(kRegistryKey, "ProfileType").value_or("");
    ProfileType = profileType.empty() ? std::string("0") : profileType;
    // A missing folder value also gives an empty return, but without an ErrorCode.
    if (folder.empty())
        return {};
    folder = NormalizeFolder(folder);

    ProfilePath = folder;
    // The comparison trims, so " 0 " also means one shared profile; an empty registry value was
    // already turned into "0".
    if (Trim(ProfileType) != "0") {
        // The whole login name: a name that does not fit a fixed buffer must not turn into
        // another user's folder or an empty one.
        ProfileUser = LoginUserName();
        if (UsableAsFolderName(ProfileUser))
            ProfilePath = folder + "Profile/" + ProfileUser + "/";
    }
    ProfileFile = ProfilePath + fileName;
    // Without a per-user file, the reader falls back to the shared one and resets ProfilePath so
    // it matches ProfileFile. ProfileUser keeps the login name.
    if (!FileExists(ProfileFile)) {
        ProfilePath = folder;
        ProfileFile = folder + fileName;
    }
    ini = IniFile(ProfileFile);
    // The folder is returned whether or not the shared profile file exists.
    return folder;
}

void TOrvaneIniBase::ResolveWorkDLLPaths(
    const IniFile& ini, const std::string& installFolder, const std::string& defaultSubfolder)
{
    // The list starts empty on each call, so entries are never appended to an earlier result.
    WorkDLLPaths.clear();
    for (const auto& entry : ini.SectionEntries("WorkDLLPath")) {
        // "name=folder" lines name their folder; a line that is only a folder stands for itself.
        std::string folder = entry.hasValue ? IniFile::Unquote(entry.value) : entry.line;
        WorkDLLPaths.push_back(ResolveWorkFolder(installFolder, folder));
    }
    if (WorkDLLPaths.empty())
        WorkDLLPaths.push_back(installFolder + defaultSubfolder);
}

// ---------------------------------------------------------------------------------------------
// Client

TOrvaneIniC::TOrvaneIniC() { Read(); }

TOrvaneIniC::~TOrvaneIniC() = default;

bool TOrvaneIniC::Read()
{
    IniFile ini;
    ClientPath = Locate("ClientPath", "OrvaneC.ini", ini);
    // On failure, every other field keeps its default.
    if (ClientPath.empty())
        return false;

    LangType = ReadText(ini, "Client Components", "LangType", "ENG");
    Version = ReadText(ini, "ProductVersion", "Version", "");
    CreateGifBeforeSendEF = ReadText(ini, "UserDefine", "CreateGifBeforeSendEF", "Y");
    // Unlike DBCodePage, which defaults to "936", the UI page defaults to the system page computed
    // in the base constructor.
    UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ReadText(ini, "CodePage", "DBCodePage", "936");
    SupportCallBack = IsTrueText(ReadText(ini, "Server Information", "SupportCallBack", "0"));
    std::string computerName
        = Trim(ReadText(ini, "Server Information", "ComputerName", "127.0.0.1"));
    int port = ini.ReadInteger("Server Information", "ServerPort", 211);
    AutoCheckNewMsg = ReadText(ini, "TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
    CheckInterval = ReadText(ini, "TaskMessageCenter Setting", "CheckInterval", "1");
    PopupMsg = ReadText(ini, "TaskMessageCenter Setting", "PopupMsg", "1");
    LoginCheck = ReadText(ini, "TaskMessageCenter Setting", "LoginCheck", "0");
    TLS = IsTrueText(ReadText(ini, "Server Information", "TLS", "0"));
    TLSCAFile = Trim(ReadText(ini, "Server Information", "TLSCAFile", ""));
    if (!TLSCAFile.empty()) {
        // The file as a folder would be resolved, without the folder's trailing "/".
        TLSCAFile = ResolveWorkFolder(ClientPath, TLSCAFile);
        // This drops the "/" that NormalizeFolder added. For example, "certs\ca.pem" in "C:/App/"
        // becomes "C:/App/certs/ca.pem".
        TLSCAFile.pop_back();
    }

    // Work folders are resolved even when the server list fails below: the list is documented
    // as absolute folders, and a caller must never find raw profile lines in it.
    ResolveWorkDLLPaths(ini, ClientPath, "C_PKG/");
    // The modes are derived again because both code pages may have changed since the constructor.
    DeriveModes();

    // Server names: one trailing ";" is allowed; each name is trimmed and empty names between
    // separators are dropped, so "srvA; srvB" and "srvA;;srvB" both name two servers.
    std::vector<std::string> names;
    // For example, "srvA; srvB;" gives "srvA" and "srvB".
    if (computerName.ends_with(';'))
        computerName.pop_back();
    size_t start = 0;
    while (true) {
        size_t sep = computerName.find(';', start);
        std::string name = Trim(
            computerName.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (!name.empty())
            names.push_back(name);
        if (sep == std::string::npos)
            break;
        start = sep + 1;
    }
    if (names.empty()) {
        ErrorCode = "E;000016";
        return false;
    }
    // Row 0 holds the names; row 1 holds the one ServerPort, repeated for every server.
    Servers = Variant::Array2(0, 1, 0, static_cast<int>(names.size()) - 1);
    for (size_t i = 0; i < names.size(); ++i) {
        Servers.At(0, static_cast<int>(i)) = Variant(names[i]);
        Servers.At(1, static_cast<int>(i)) = Variant(port);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Server

TOrvaneIniS::TOrvaneIniS() { Read(); }

TOrvaneIniS::~TOrvaneIniS() = default;

void TOrvaneIniS::CopyWorkDLLPaths(std::vector<std::string>& target) const
{
    target = WorkDLLPaths;
}

bool TOrvaneIniS::Read()
{
    IniFile ini;
    ServerPath = Locate("ServerPath", "OrvaneS.ini", ini);
    if (ServerPath.empty())
        return false;

    const char* const dbe = "DBE Setting";
    const char* const pwd = "DBPasswordCtrl";
    // Cells that are never written keep a default Variant: row 2 columns 4 to 7 and row 3 columns
    // 3 to 7.
    Variant db = Variant::Array2(0, 3, 0, 7);
    auto text = [&](int row, int col, const char* section, const char* key, const char* def) {
        db.At(row, col) = Variant(ReadText(ini, section, key, def));
    };
    auto number = [&](int row, int col, const char* section, const char* key, int def) {
        db.At(row, col) = Variant(ini.ReadInteger(section, key, def));
    };
    auto password = [&](int row, int col, const char* key) {
        std::string stored = ReadText(ini, dbe, key, "");
        // An empty stored value stays empty and is not passed to UnscramblePassword.
        db.At(row, col) = Variant(stored.empty() ? stored : UnscramblePassword(stored));
    };

    Version = ReadText(ini, "ProductVersion", "Version", "");
    UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ReadText(ini, "CodePage", "DBCodePage", "936");
    text(0, 0, dbe, "MainAlias", "Halvor");
    text(0, 1, dbe, "MainUserName", "sa");
    password(0, 2, "XXXXXX");
    text(0, 3, dbe, "MainDBType", "MSSQL");
    text(0, 4, dbe, "MainDBName", "");
    text(0, 5, dbe, "MainServerName", "");
    SystemControlAddress = ReadText(ini, dbe, "SystemControlAddress", "");
    OtherSystemControlAddress = ReadText(ini, dbe, "OtherSystemControlAddress", "");
    number(0, 6, dbe, "MainConnectionTimeOut", 300);
    number(0, 7, dbe, "MainCommandTimeOut", 3000);
    text(1, 0, dbe, "TempAlias", "HalvorTemp");
    text(1, 1, dbe, "TempUserName", "sa");
    password(1, 2, "TempPassword");
    text(1, 3, dbe, "TempDBType", "PARADOX");
    text(1, 4, dbe, "TempDBName", "");
    text(1, 5, dbe, "TempDriverName", "PostgreSQL");
    number(1, 6, dbe, "TempConnectionTimeOut", 300);
    number(1, 7, dbe, "TempCommandTimeOut", 3000);
    // The listening settings and SupportCallBack come from the DBPasswordCtrl section, while the
    // collation in row 2 comes from DBE Setting.
    db.At(2, 0) = Variant(Trim(ReadText(ini, pwd, "ComputerName", "")));
    number(2, 1, pwd, "ServerPort", 211);
    number(2, 2, pwd, "ClientSocketPort", 1024);
    SupportCallBack = IsTrueText(ReadText(ini, pwd, "SupportCallBack", "0"));
    text(2, 3, dbe, "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
    text(3, 0, dbe, "EctAlias", "EDIDATA");
    text(3, 1, dbe, "EctUserName", "sa");
    text(3, 2, dbe, "EctPassword", ""); // kept as stored
    Databases = std::move(db);

    ResolveWorkDLLPaths(ini, ServerPath, "S_PKG/");
    DeriveModes();

    std::string dbType = Trim(Databases.At(0, 3).ToString());
    // The match is trimmed and case-insensitive; the default "MSSQL" or any unknown type gives 0.
    DBKind = SameText(dbType, "ORACLE") ? 1 : SameText(dbType, "DB2") ? 2 : 0;
    std::string mainServer = Databases.At(0, 5).ToString();
    // The blank test trims, but a non-blank address is kept as written. A blank one becomes
    // MainServerName, untrimmed.
    if (Trim(SystemControlAddress).empty())
        SystemControlAddress = mainServer;
    if (Trim(OtherSystemControlAddress).empty())
        OtherSystemControlAddress = mainServer;
    return true;
}

} // namespace zrv
