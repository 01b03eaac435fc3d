#pragma once
// A client installation with language files, for the life of the object: a folder of its own
// with the client profile (its interface code page) and MultiLanguage/<code>/ folders, and a
// machine registry that names it. Files can be written into it, or the files the build ships
// copied in.

#include "support/ScopedEnvironment.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace zrv::test {

class TLanguageInstallation {
public:
    explicit TLanguageInstallation(const std::string& uiCodePage = "437")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-lang-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(Client());
        std::ofstream(folder_ / "registry.ini")
            << "[Software\\ZRV\\Orvane]\nClientPath=" << Client().string() << "\n";
        registry_ = std::make_unique<TScopedEnv>(
            "ZRV_REGISTRY_FILE", (folder_ / "registry.ini").string());
        SetCodePage(uiCodePage);
    }
    ~TLanguageInstallation()
    {
        registry_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    TLanguageInstallation(const TLanguageInstallation&) = delete;
    TLanguageInstallation& operator=(const TLanguageInstallation&) = delete;

    std::filesystem::path Client() const { return folder_ / "client"; }
    std::filesystem::path Folder(const std::string& code) const
    {
        return Client() / "MultiLanguage" / code;
    }

    void SetCodePage(const std::string& uiCodePage)
    {
        std::ofstream(Client() / "OrvaneC.ini")
            << "[CodePage]\nUICodePage=" << uiCodePage << "\nDBCodePage=936\n";
    }
    // Writes <code>/<package>.Lng.
    void WriteFile(const std::string& code, const std::string& package, const std::string& text)
    {
        std::filesystem::create_directories(Folder(code));
        std::ofstream(Folder(code) / (package + ".Lng"), std::ios::binary) << text;
    }
    void RemoveFile(const std::string& code, const std::string& package)
    {
        std::error_code ec;
        std::filesystem::remove(Folder(code) / (package + ".Lng"), ec);
    }
#ifdef KV_LANGUAGE_ROOT
    // The language files the build ships.
    void CopyShippedFiles()
    {
        std::filesystem::copy(std::filesystem::path(KV_LANGUAGE_ROOT) / "MultiLanguage",
            Client() / "MultiLanguage",
            std::filesystem::copy_options::recursive
                | std::filesystem::copy_options::overwrite_existing);
    }
#endif

private:
    std::filesystem::path folder_;
    std::unique_ptr<TScopedEnv> registry_;
};

} // namespace zrv::test
