/*
 * Carries out the update of one installed file. DownloadNewFile parses the descriptor, checks the
 * registry gate, asks TZRDownLoad whether the installed copy is older and refuses network paths.
 * It then fetches the archive into a TPrivateFolder, unpacks it into its "unpacked/" subfolder and
 * hands the matching file to InstallUnpacked. The download and the unpack each run through
 * WithRetry, which loops while the user picks Retry. Every failure ends as a ZRDownLoadError whose
 * text becomes the message and goes to the download log, and the private folder's destructor
 * removes everything fetched on each way out.
 */
#include "config/ZRDownLoadNewFileU.h"

#include "config/ZRDownLoad.h"
#include "lib/AlertLog.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemInfo.h"
#include "platform/components/Dialogs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace zrv {

namespace fs = std::filesystem;

namespace {

    // Whether this key exists, and its "GoAhead" value, decide whether UpgraderGateOpen lets a
    // download go ahead.
    constexpr const char* kUpgraderKey = "Software\\QELM\\Tovrik";

    // Returns the text between the first `open` and the next `close` after it, and empty when
    // either is absent; for example Between("a<P>x</P>", "<P>", "</P>") gives "x".
    std::string Between(const std::string& text, const std::string& open, const std::string& close)
    {
        const size_t b = text.find(open);
        if (b == std::string::npos)
            return {};
        const size_t start = b + open.size();
        const size_t e = text.find(close, start);
        return e == std::string::npos ? std::string() : text.substr(start, e - start);
    }

    // The element form is read only when both the opening and the closing tag occur; otherwise the
    // assignment form is read, so "Path = 'pkg\tool.exe'" gives "pkg\tool.exe".
    std::string FirstOf(const std::string& text, const std::string& name)
    {
        if (text.find("<" + name + ">") != std::string::npos
            && text.find("</" + name + ">") != std::string::npos)
            return Between(text, "<" + name + ">", "</" + name + ">");
        return Between(text, name + " = '", "'");
    }

    // Splits on either separator, so "a\b/c.exe" gives "c.exe"; a path without a separator is
    // returned whole.
    std::string BaseName(const std::string& path)
    {
        const size_t slash = path.find_last_of("\\/");
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    // Keeps the trailing separator; a bare name maps to "./" so that joining names to it and
    // calling statfs on it still use a folder.
    std::string FolderOf(const std::string& path)
    {
        const size_t slash = path.find_last_of("\\/");
        return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    }

    // Replaces only the first two "%s" markers. The second is searched for after the inserted
    // text, so a "%s" inside `a` is not filled again. Format("x[%s] %s", "f", "e") gives "x[f] e".
    std::string Format(const char* pattern, const std::string& a, const std::string& b = {})
    {
        std::string out = pattern;
        size_t at = out.find("%s");
        if (at != std::string::npos) {
            out.replace(at, 2, a);
            at = out.find("%s", at + a.size());
            if (at != std::string::npos)
                out.replace(at, 2, b);
        }
        return out;
    }

    // A folder of our own in the temporary folder, removed with the object.
    class TPrivateFolder {
    public:
        // mkdtemp replaces the XXXXXX and creates the folder with owner-only rights; on failure
        // path_ stays empty, which DownloadNewFile checks before using it.
        TPrivateFolder()
        {
            // The base is joined to the pattern without a separator, so the fallback adds "/".
            std::string base = LongTempPath();
            if (base.empty())
                base = TempFolder() + "/";
            std::string pattern = base + "zrdownload-XXXXXX";
            if (char* made = mkdtemp(pattern.data()))
                path_ = std::string(made) + "/";
        }
        // Removes the folder and everything unpacked into it; errors are ignored so the destructor
        // cannot throw.
        ~TPrivateFolder()
        {
            std::error_code ec;
            if (!path_.empty())
                fs::remove_all(path_, ec);
        }
        const std::string& Path() const { return path_; }

    private:
        std::string path_;
    };

    // Puts the unpacked copy of the file in place: a temporary file beside the installed one,
    // filled and checked, then renamed over it.
    bool InstallUnpacked(
        const std::string& staging, const std::string& localFile, std::string& error)
    {
        const std::string name = BaseName(localFile);
        std::string source;
        std::error_code ec;
        // Only the top level of the staging folder is searched, the name is compared without
        // regard to ASCII case, and the first match wins, so "TOOL.EXE" in the archive replaces
        // "tool.exe".
        for (const auto& entry : fs::directory_iterator(staging, ec)) {
            const std::string entryName = entry.path().filename().string();
            if (entry.is_regular_file(ec) && entryName.size() == name.size()
                && std::equal(entryName.begin(), entryName.end(), name.begin(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a))
                           == std::tolower(static_cast<unsigned char>(b));
                   })) {
                source = entry.path().string();
                break;
            }
        }
        if (source.empty()) {
            error = "the archive holds no " + name;
            return false;
        }
        // A size that cannot be read and a zero-length file are both refused, so an empty entry
        // never replaces the installed file.
        const auto size = fs::file_size(source, ec);
        if (ec || size == 0) {
            error = "the unpacked " + name + " is empty";
            return false;
        }
        // The temporary file goes in the installed file's folder so that the final rename stays on
        // one file system; the leading dot hides it from plain listings.
        std::string temp = FolderOf(localFile) + "." + name + ".new-XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0) {
            error = "cannot write in the folder of " + localFile;
            return false;
        }
        // Only the unique name is needed here; copy_file opens the file again and overwrites it.
        close(fd);
        // Called on every failure from here on, so no half-written temporary file stays beside the
        // installed one.
        const auto cleanup = [&temp] {
            std::error_code ignored;
            fs::remove(temp, ignored);
        };
        fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
        // The copied size must equal the unpacked size; a short copy is treated as a failure.
        if (ec || fs::file_size(temp, ec) != size) {
            cleanup();
            error = "cannot write " + temp;
            return false;
        }
        // The new copy takes the installed file's permission bits, or 0755 when they cannot be
        // read, so an executable stays executable.
        struct stat installed { };
        const mode_t mode
            = ::stat(localFile.c_str(), &installed) == 0 ? (installed.st_mode & 07777) : 0755;
        ::chmod(temp.c_str(), mode);
        struct stat unpacked { };
        if (::stat(source.c_str(), &unpacked) == 0) {
            // The installed copy carries the stamp of the copy it came from.
            const fs::file_time_type when = fs::last_write_time(source, ec);
            if (!ec)
                fs::last_write_time(temp, when, ec);
        }
        // rename puts the new file in place of localFile in one step; a process that still has the
        // old file open keeps the old data.
        if (std::rename(temp.c_str(), localFile.c_str()) != 0) {
            cleanup();
            error = "cannot replace " + localFile;
            return false;
        }
        return true;
    }

    // One step that may be retried: runs `attempt` until it succeeds, or fails for good
    // (not interactive, or Abort chosen). `message` is the step's failure text.
    template <typename Attempt>
    bool WithRetry(bool interactive, const char* pattern, const std::string& localFile,
        Attempt attempt, std::string& message)
    {
        // Each round starts with a fresh error text and rebuilds `message` from it, so after Abort
        // the message carries the latest reason.
        while (true) {
            std::string error;
            if (attempt(error))
                return true;
            message = Format(pattern, localFile, error);
            if (!interactive)
                return false;
            // Any answer other than Retry, including closing the dialog, ends the step as failed.
            const TModalResult answer = MessageDlg(
                message, TMsgDlgType::mtError, DlgButton(mbAbort) | DlgButton(mbRetry));
            if (answer != mrRetry)
                return false;
        }
    }

} // namespace

// The stamp and the path are looked up separately. A path "srv\pkg\tool.exe" gives the folder
// "srv\pkg\"; its file name is dropped because RemoteArchiveName builds the name from the local
// file.
TFileDescriptor ParseFileDescriptor(const std::string& descriptor)
{
    TFileDescriptor d;
    d.Stamp = FirstOf(descriptor, "Modify");
    const std::string path = FirstOf(descriptor, "Path");
    const size_t slash = path.find_last_of("\\/");
    d.Folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return d;
}

bool WriteDownloadLog(const std::string& text)
{
    // Log files are kept in the "Log" folder beside the executable.
    return WriteAlertLogIn(JoinPath(ExecutableFolder(), "Log"), "ZRDownLoadNewFileU", text, "D");
}

bool UpgraderGateOpen()
{
    // A missing key is logged. An existing key passes only when "GoAhead", trimmed, is exactly
    // "1"; an absent value reads as empty and keeps the gate closed.
    if (!MachineRegistry::KeyExists(kUpgraderKey)) {
        WriteDownloadLog("Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH");
        return false;
    }
    return Trim(MachineRegistry::ReadString(kUpgraderKey, "GoAhead").value_or("")) == "1";
}

bool IsNetworkPath(const std::string& path)
{
    // The backslash share form is found anywhere in the path, the forward-slash form only at its
    // start.
    if (path.find("\\\\") != std::string::npos || path.starts_with("//"))
        return true;
    // A share mounted into the file system is a network path too.
    struct statfs info { };
    const std::string folder = FolderOf(path);
    // The file system type comes from the containing folder; when statfs fails, for example on a
    // missing folder, the path counts as local.
    if (::statfs(folder.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL: // NFS
    case 0x517BUL: // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and the like)
        return true;
    default:
        return false;
    }
}

// Folder "pkg" and local file "/opt/app/Tool.EXE" give "pkg\tool.exe.zip"; an empty folder gives
// "tool.exe.zip".
std::string RemoteArchiveName(const std::string& folder, const std::string& localFile)
{
    std::string remote = folder;
    if (!remote.empty() && remote.back() != '\\' && remote.back() != '/')
        remote += '\\';
    std::string name = BaseName(localFile);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return remote + name + ".zip";
}

bool DownloadNewFile(const std::string& descriptor, const std::string& localFile, bool interactive,
    std::string& message)
{
    // Cleared first so that every successful return hands back an empty message.
    message.clear();
    const TFileDescriptor d = ParseFileDescriptor(descriptor);
    // A closed gate is no failure: true comes back, and only the gate itself may have logged.
    if (!UpgraderGateOpen())
        return true;
    try {
        // The library is loaded here and unloaded when the try block is left; a missing entry
        // point raises ZRDownLoadError from MustReplace and ends up in the log below.
        TZRDownLoad loader;
        if (!loader.MustReplace(d.Stamp, localFile))
            return true;
        // Checked only after the library reports an update is due, so a current file on a share
        // causes no error.
        if (IsNetworkPath(localFile))
            throw ZRDownLoadError(Format("Net File can't update![%s]", localFile));
        TPrivateFolder temp;
        if (temp.Path().empty())
            throw ZRDownLoadError(Format(
                "DownLoad new file[%s] failed. %s", localFile, "cannot make a temporary folder"));
        const std::string name = BaseName(localFile);
        const std::string remote = RemoteArchiveName(d.Folder, localFile);
        // The archive and the staging folder both lie inside the private folder, so its destructor
        // removes them on every way out.
        const std::string archive = temp.Path() + name + ".zip";
        const std::string staging = temp.Path() + "unpacked/";
        if (!WithRetry(
                interactive, "DownLoad new file[%s] failed. %s", localFile,
                [&](std::string& error) { return loader.DownloadFile(remote, archive, error); },
                message))
            throw ZRDownLoadError(message);
        if (!WithRetry(
                interactive, "Unzip new file[%s] failed. %s", localFile,
                [&](std::string& error) {
                    std::error_code ec;
                    // Every attempt, retries included, empties and recreates the staging folder so
                    // that files from an earlier partial unpack cannot be installed.
                    fs::remove_all(staging, ec);
                    fs::create_directories(staging, ec);
                    // Unpacking and installing form one step, so a failed copy or rename also
                    // leads to the "Unzip" dialog and its Retry.
                    return loader.UnzipFile(archive, staging, error)
                        && InstallUnpacked(staging, localFile, error);
                },
                message))
            throw ZRDownLoadError(message);
        message.clear();
        return true;
    } catch (const ZRDownLoadError& e) {
        message = e.what();
    }
    WriteDownloadLog(message);
    return false;
}

} // namespace zrv
