/*
 * Wraps three functions looked up by name in a dynamically loaded library: a stamp comparison, a
 * download and an unzip. The constructor loads the library and resolves each function. A missing
 * library or function leaves that function's pointer empty, and the method that needs it reports
 * this instead of calling through it.
 */
#include "config/ZRDownLoad.h"

#include "platform/Library.h"

#include <cstring>

namespace zrv {

namespace {
    constexpr size_t kErrorSize = 256;

    std::string ErrorText(const char* buffer)
    {
        // strnlen stops at kErrorSize, so a buffer the library leaves unterminated is not read
        // past its end.
        return std::string(buffer, strnlen(buffer, kErrorSize));
    }
} // namespace

TZRDownLoad::TZRDownLoad()
    : library_(Library::Load(kLibraryName))
{
    if (!library_)
        return;
    compare_ = library_->Function<CompareFn>("CompareFileToDown");
    download_ = library_->Function<DownloadFn>("ZRDownLoadFileEx");
    unzip_ = library_->Function<UnzipFn>("UnZipFilesOrDir");
}

TZRDownLoad::~TZRDownLoad() = default;

bool TZRDownLoad::MustReplace(const std::string& stamp, const std::string& localFile)
{
    // Unlike the other two methods, which report through `error`, this one throws.
    if (!compare_)
        throw ZRDownLoadError("function ZrDownLoad.CompareFileToDown not found!");
    return compare_(stamp.c_str(), localFile.c_str()) != 0;
}

bool TZRDownLoad::DownloadFile(
    const std::string& remoteName, const std::string& localArchive, std::string& error)
{
    error.clear();
    if (!download_) {
        error = "function ZrDownLoad.ZRDownLoadFile not found!";
        return false;
    }
    unsigned short result = 0;
    // The buffers start zeroed, so if the library writes no message the error text is empty.
    char buffer[kErrorSize] = {};
    unsigned char block[8] = {};
    const int ok = download_(0, Server.c_str(), "QELM", "60", remoteName.c_str(),
        localArchive.c_str(), &result, buffer, block, 0);
    if (!ok)
        error = ErrorText(buffer);
    return ok != 0;
}

bool TZRDownLoad::UnzipFile(
    const std::string& archive, const std::string& targetFolder, std::string& error)
{
    error.clear();
    if (!unzip_) {
        error = "function ZrDownLoad.UnZipFilesOrDir not found!";
        return false;
    }
    char buffer[kErrorSize] = {};
    unsigned char block[8] = {};
    const int ok = unzip_(archive.c_str(), targetFolder.c_str(), buffer, block);
    if (!ok)
        error = ErrorText(buffer);
    return ok != 0;
}

} // namespace zrv
