/*
 * Reads values from an INI file that stands in for a machine registry, with each registry key path
 * mapped to a section of the file. Every public call takes gLock, asks Current for the cached
 * snapshot, finds the section with SectionOf and reads from it. The snapshot is read again only
 * when the file's path, size or modification time has changed. Callers keep the lock for as long
 * as they use the returned reference.
 */
#include "platform/MachineRegistry.h"

#include "platform/CodePage.h"
#include "platform/IniFile.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace zrv {

namespace {

    // The cached file, with the stat data it was read under; loaded stays false while the file is
    // missing, so every later call tries again.
    struct Snapshot {
        std::string path;
        struct timespec mtime { };
        off_t size = -1;
        bool loaded = false;
        IniFile file;
    };

    std::mutex gLock;
    Snapshot gSnapshot;

    // Key paths compare without case and without leading or trailing backslashes and blanks, in
    // whatever order the two come.
    std::string NormalKey(const std::string& path)
    {
        std::string k = Trim(path);
        while (!k.empty() && (k.front() == '\\' || k.back() == '\\')) {
            while (!k.empty() && k.front() == '\\')
                k.erase(k.begin());
            while (!k.empty() && k.back() == '\\')
                k.pop_back();
            k = Trim(k);
        }
        return k;
    }

    // Reloads the file when it changed since the last read; called with gLock held.
    const Snapshot& Current()
    {
        // The path is read each time, so a changed environment variable switches files and forces
        // a reload through the path comparison.
        const std::string path = MachineRegistry::FilePath();
        struct stat st { };
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if (gSnapshot.loaded && gSnapshot.path == path && exists
            && st.st_mtim.tv_sec == gSnapshot.mtime.tv_sec
            && st.st_mtim.tv_nsec == gSnapshot.mtime.tv_nsec && st.st_size == gSnapshot.size)
            return gSnapshot;
        // Starting from an empty snapshot means a missing file leaves no stale sections behind.
        gSnapshot = Snapshot {};
        gSnapshot.path = path;
        if (!exists)
            return gSnapshot;
        gSnapshot.file = IniFile(path);
        gSnapshot.mtime = st.st_mtim;
        gSnapshot.size = st.st_size;
        gSnapshot.loaded = true;
        return gSnapshot;
    }

    // The section of a key, written in the file with or without its outer backslashes.
    std::string SectionOf(const IniFile& file, const std::string& keyPath)
    {
        const std::string key = NormalKey(keyPath);
        // The name is returned as the file writes it, because IniFile lookups use that exact text.
        for (const auto& name : file.ReadSections())
            if (SameText(NormalKey(name), key))
                return name;
        return {};
    }

} // namespace

std::string MachineRegistry::FilePath()
{
    const char* env = std::getenv("ZRV_REGISTRY_FILE");
    // A set but empty variable falls back to the default path.
    return env && *env ? env : "/etc/zrv/registry.ini";
}

std::optional<std::string> MachineRegistry::ReadString(
    const std::string& keyPath, const std::string& name)
{
    std::lock_guard guard(gLock);
    const auto& snap = Current();
    const std::string section = SectionOf(snap.file, keyPath);
    // ValueExists is needed because ReadString's empty default could not tell a missing value from
    // an empty one.
    if (section.empty() || !snap.file.ValueExists(section, name))
        return std::nullopt;
    return snap.file.ReadString(section, name, "");
}

bool MachineRegistry::KeyExists(const std::string& keyPath)
{
    std::lock_guard guard(gLock);
    return !SectionOf(Current().file, keyPath).empty();
}

std::vector<std::string> MachineRegistry::ValueNames(const std::string& keyPath)
{
    std::lock_guard guard(gLock);
    const auto& snap = Current();
    const std::string section = SectionOf(snap.file, keyPath);
    return section.empty() ? std::vector<std::string> {} : snap.file.ReadSection(section);
}

} // namespace zrv
