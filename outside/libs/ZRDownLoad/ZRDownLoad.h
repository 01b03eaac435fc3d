#pragma once
// ZRDownLoad.so — the download library ("ZRDownLoad.dll" on the original platform): compares an
// installed file with the stamp of its newest copy, fetches an archive from the download source
// and unpacks archives. Texts are NUL-terminated UTF-8; error buffers hold 256 bytes and get a
// NUL-terminated reason on failure.
//
// Stamps are local times "yyyy-mm-dd hh:nn:ss" (any non-digit separators).
//
// The download source is the `server` argument when it is not empty, else the machine registry
// value "Source" of the key "Software\<product>\ZRDownLoad": a folder, or an "http://" or
// "https://" address. Remote names are taken inside the source ("\" and "/" both separate; a
// leading separator is dropped; ".." is refused).
//
// Unpacking refuses a whole archive when any entry would land outside the target folder (an
// absolute name, a drive, "..", a symbolic link); every file is written under a temporary name
// in its folder and renamed into place only when all of them were written completely, so a
// failed unpack leaves no half-written file. Files keep the times recorded in the archive.

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero when `localFile` is missing or older than `stamp`; 0 when it is current or the
// stamp cannot be read.
int CompareFileToDown(const char* stamp, const char* localFile);

// Fetches `remoteName` from the source into `localArchive`. `timeoutSeconds` bounds an HTTP
// transfer. On success `resultWord` gets the HTTP status (0 for a folder) and `resultBlock`
// the size in bytes (little-endian, 8 bytes). Non-zero on success.
int ZRDownLoadFileEx(int reserved, const char* server, const char* product,
    const char* timeoutSeconds, const char* remoteName, const char* localArchive,
    unsigned short* resultWord, char* error, unsigned char* resultBlock, int flags);

// Unpacks `archive` into `targetFolder` (created when missing). `resultBlock` gets the number
// of files written (little-endian, 8 bytes). Non-zero on success.
int UnZipFilesOrDir(
    const char* archive, const char* targetFolder, char* error, unsigned char* resultBlock);

#ifdef __cplusplus
}
#endif
