#pragma once
// A look at an SQLite database file before it is opened. SQLite reads the pages a file has lost
// (a copy or a disk that stopped half-way) as missing only when it meets them, and a writer that
// opens such a file carries on over the hole; whoever keeps data in the file refuses it instead.

#include <string>

namespace zrv {

// Empty when the file is missing, not an SQLite database (SQLite says so itself), holds every
// page its header counts, or has a journal or write-ahead log beside it (SQLite completes or
// undoes from there what a writer left half-done, such as a checkpoint that has written the
// header before the pages that grow the file); otherwise why it is cut short ("8192 of 16384
// bytes").
std::string DatabaseFileShortfall(const std::string& path);

} // namespace zrv
