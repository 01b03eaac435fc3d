#pragma once
// The tables of the server's database and how a database moves from one version of them to the
// next, for both back ends. Whichever server opens the database first brings it up to date,
// under a lock the others wait on (SQLite's write lock; a PostgreSQL advisory lock); a database
// already at the current version is only read, so a full disk or a read-only replica of the
// file still serves.
//
// Versions: 1 the first tables; 2 no wildcard rights row (version 1 seeded one giving everybody
// every right); 3 leases on running jobs (LEASEUNTIL) and the server that ran each run
// (JOBRUNS.SERVER), for several servers on one database.

#include "SqlConnection.h"

namespace zrv {

class StoreSchema {
public:
    static constexpr int kVersion = 3;

    // Raises StoreError with what failed.
    static void Prepare(SqlConnection& db);
    // The version the database is at; 0 for an empty one.
    static int Version(SqlConnection& db);
};

} // namespace zrv
