#pragma once
// TZRDownLoad: the binding to the outside download library ZRDownLoad.dll (ZRDownLoad.so),
// which compares an installed file with the newest copy, fetches an archive and unpacks it.
// The library is loaded when the object is made and unloaded with it; a missing library or
// entry point shows only when the operation that needs it is called.

#include <memory>
#include <stdexcept>
#include <string>

namespace zrv {

class Library;

class ZRDownLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TZRDownLoad {
public:
    static constexpr const char* kLibraryName = "ZRDownLoad.dll";

    TZRDownLoad();
    ~TZRDownLoad();
    TZRDownLoad(const TZRDownLoad&) = delete;
    TZRDownLoad& operator=(const TZRDownLoad&) = delete;

    bool Loaded() const { return library_ != nullptr; }
    // Whether the installed `localFile` is older than `stamp` ("CompareFileToDown"). Raises
    // ZRDownLoadError "function ZrDownLoad.CompareFileToDown not found!" without the entry point.
    bool MustReplace(const std::string& stamp, const std::string& localFile);
    // Fetches `remoteName` to `localArchive` ("ZRDownLoadFileEx"); false with the library's
    // reason in `error`.
    bool DownloadFile(
        const std::string& remoteName, const std::string& localArchive, std::string& error);
    // Unpacks `archive` into `targetFolder` ("UnZipFilesOrDir"); false with the reason.
    bool UnzipFile(const std::string& archive, const std::string& targetFolder, std::string& error);

    // The server text handed to the library; always empty in this module (the library then
    // takes its configured source).
    std::string Server;

private:
    using CompareFn = int (*)(const char*, const char*);
    using DownloadFn = int (*)(int, const char*, const char*, const char*, const char*, const char*,
        unsigned short*, char*, unsigned char*, int);
    using UnzipFn = int (*)(const char*, const char*, char*, unsigned char*);

    std::unique_ptr<Library> library_;
    CompareFn compare_ = nullptr;
    DownloadFn download_ = nullptr;
    UnzipFn unzip_ = nullptr;
};

} // namespace zrv
