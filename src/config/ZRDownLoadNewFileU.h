#pragma once
// Fetching a newer copy of an installed file (the module's server library) before it is run.
//
// The host describes the newest copy of a file in a descriptor text that carries its stamp and
// its path on the download source, either as elements ("<Modify>stamp</Modify><Path>path
// </Path>") or as assignments ("Modify = 'stamp' Path = 'path'"). When the machine allows
// upgrades (registry "Software\QELM\Tovrik", "GoAhead" = "1") and the download library says
// the installed copy is older, the archive "<folder>/<name in lower case>.zip" is fetched into
// a private temporary folder, unpacked there, and the expected file alone is put in place of
// the installed one: written beside it under a temporary name, checked, then renamed over it
// (a process that has the old copy loaded keeps it). The temporary folder goes away afterwards.
// Problems go to the download log (the executable's folder + "/Log", prefix
// "ZRDownLoadNewFileU", daily) and back to the caller as the message.

#include <string>

namespace zrv {

struct TFileDescriptor {
    std::string Stamp;
    std::string Folder; // the path up to and including its last "\" or "/"; may be empty
};

// Element notation first, separately for the stamp and the path; a missing notation gives an
// empty stamp or folder.
TFileDescriptor ParseFileDescriptor(const std::string& descriptor);
// Whether downloading is allowed; a missing registry key is logged and counts as not allowed.
bool UpgraderGateOpen();
// A file on a network share: a path holding "\\", or beginning with "//", or on a mounted
// network file system. Such files are never replaced.
bool IsNetworkPath(const std::string& path);
// The remote folder (a "\" added when it is not empty and ends in neither "\" nor "/") + the
// local file's name in lower case + ".zip".
std::string RemoteArchiveName(const std::string& folder, const std::string& localFile);
// Writes a line to the download log; false when it cannot.
bool WriteDownloadLog(const std::string& text);

// Brings `localFile` up to the copy the descriptor describes. True when nothing had to be done
// (upgrades not allowed, the installed copy current) or the new file is in place; false with
// the reason in `message` (also logged). With `interactive` a failed download or unpack asks
// Abort / Retry in an error dialog; Retry tries again with the same names.
bool DownloadNewFile(const std::string& descriptor, const std::string& localFile, bool interactive,
    std::string& message);

} // namespace zrv
