#include "StoreSchema.h"

#include "SqlStatement.h"

#include <mutex>
#include <set>

namespace zrv {

namespace {

    // Every table as version 1 made it, created where missing (a database made by an early
    // program may lack the runner's tables). {INT} is a 64-bit integer, {BLOB} a byte string,
    // {ROWID} the column PostgreSQL tables declare where SQLite's own rowid keeps the order.
    const char* const kTables = R"sql(
CREATE TABLE IF NOT EXISTS SETTINGS (
    NAME TEXT PRIMARY KEY,
    VALUE TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS RIGHTS (
    CREATOR TEXT NOT NULL,
    PROGRAMME TEXT NOT NULL,
    POWER TEXT NOT NULL,
    BASELIMITED TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (CREATOR, PROGRAMME));
CREATE TABLE IF NOT EXISTS JOBSEQ (
    DAY TEXT PRIMARY KEY,
    LAST {INT} NOT NULL);
CREATE TABLE IF NOT EXISTS JOBS (
    JOBID TEXT PRIMARY KEY,
    PROGRAMME TEXT, COMPANY TEXT, CREATOR TEXT, DBNAME TEXT, KIND TEXT,
    MODE {INT}, RUNAT TEXT, COMPUTER TEXT,
    STATUS TEXT NOT NULL, ERRORTEXT TEXT NOT NULL DEFAULT '',
    CREATED TEXT NOT NULL, UPDATED TEXT NOT NULL,
    REQUEST {BLOB} NOT NULL);
CREATE TABLE IF NOT EXISTS REPEATS (
    JOBID TEXT PRIMARY KEY,
    FLAG TEXT NOT NULL, RUNTIME TEXT NOT NULL,
    SCHEDULEKIND {INT} NOT NULL, EVERY TEXT NOT NULL, WEEKDAY {INT} NOT NULL,
    MONTHMODE {INT} NOT NULL, DAYOFMONTH TEXT NOT NULL, ORDINAL {INT} NOT NULL,
    RANGEKIND {INT} NOT NULL, STARTDATE TEXT NOT NULL, TIMES TEXT NOT NULL,
    ENDDATE TEXT NOT NULL, SCHEDULE {BLOB} NOT NULL);
CREATE TABLE IF NOT EXISTS REPEATRULES (
    JOBID TEXT NOT NULL,
    POSITION {INT} NOT NULL,
    RULETEXT TEXT NOT NULL,
    PRIMARY KEY (JOBID, POSITION));
CREATE TABLE IF NOT EXISTS GENES (
    NCONDITION TEXT NOT NULL,
    CREATOR TEXT NOT NULL,
    PROGRAMME TEXT NOT NULL,
    CREATE_DATE TEXT NOT NULL,
    SCONDITION TEXT NOT NULL,
    VCONDITION TEXT NOT NULL,
    PRIMARY KEY (NCONDITION, CREATOR, PROGRAMME));
CREATE TABLE IF NOT EXISTS REQUESTKEYS (
    CREATOR TEXT NOT NULL,
    REQUESTKEY TEXT NOT NULL,
    JOBID TEXT NOT NULL,
    PRIMARY KEY (CREATOR, REQUESTKEY));
CREATE TABLE IF NOT EXISTS PROGRAMS (
    MODULE TEXT PRIMARY KEY);
INSERT INTO PROGRAMS SELECT 'KVSR58' WHERE NOT EXISTS (SELECT 1 FROM PROGRAMS)
    ON CONFLICT DO NOTHING;
INSERT INTO SETTINGS VALUES ('SQLType', '1') ON CONFLICT DO NOTHING;
INSERT INTO SETTINGS VALUES ('RequestFailure', '') ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS USERS (
    USERID TEXT PRIMARY KEY,
    PWHASH TEXT NOT NULL,
    CREATED TEXT NOT NULL,
    UPDATED TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS SESSIONS (
    TICKETHASH TEXT PRIMARY KEY,
    USERID TEXT NOT NULL,
    PEER TEXT NOT NULL,
    ISSUED {INT} NOT NULL,
    EXPIRES {INT} NOT NULL,
    LASTUSED {INT} NOT NULL);
CREATE TABLE IF NOT EXISTS SIGNINFAILS (
    USERID TEXT NOT NULL,
    PEER TEXT NOT NULL,
    FAILURES {INT} NOT NULL,
    LASTAT {INT} NOT NULL,
    NEXTAT {INT} NOT NULL{ROWID},
    PRIMARY KEY (USERID, PEER));
CREATE TABLE IF NOT EXISTS AUDIT (
    AT TEXT NOT NULL,
    USERID TEXT NOT NULL,
    PEER TEXT NOT NULL,
    ACTION TEXT NOT NULL,
    OBJECT TEXT NOT NULL,
    DETAIL TEXT NOT NULL{ROWID});
CREATE TABLE IF NOT EXISTS JOBSTATE (
    JOBID TEXT PRIMARY KEY,
    STATE TEXT NOT NULL,
    NEXTRUN {INT} NOT NULL DEFAULT 0,
    RUNINDEX {INT} NOT NULL DEFAULT 0,
    FAILS {INT} NOT NULL DEFAULT 0,
    OWNER TEXT NOT NULL DEFAULT '',
    NOTE TEXT NOT NULL DEFAULT '',
    LANE TEXT NOT NULL DEFAULT 'T');
CREATE INDEX IF NOT EXISTS JOBSTATE_DUE ON JOBSTATE (STATE, LANE, NEXTRUN);
CREATE TABLE IF NOT EXISTS JOBRUNS (
    JOBID TEXT NOT NULL,
    RUNNO {INT} NOT NULL,
    ATTEMPT {INT} NOT NULL,
    DUEAT TEXT NOT NULL, STARTED TEXT NOT NULL, ENDED TEXT NOT NULL DEFAULT '',
    STATUS TEXT NOT NULL,
    OUTPUT TEXT NOT NULL DEFAULT '', ERRORTEXT TEXT NOT NULL DEFAULT '',
    NOTE TEXT NOT NULL DEFAULT '', CONDITIONS TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (JOBID, RUNNO, ATTEMPT));
CREATE TABLE IF NOT EXISTS JOBNOTES (
    JOBID TEXT NOT NULL, RUNNO {INT} NOT NULL,
    CHANNEL TEXT NOT NULL, RECIPIENT TEXT NOT NULL, ADDRESS TEXT NOT NULL,
    STATUS TEXT NOT NULL, DETAIL TEXT NOT NULL, SENT TEXT NOT NULL{ROWID});
CREATE INDEX IF NOT EXISTS JOBNOTES_JOB ON JOBNOTES (JOBID, RUNNO);
)sql";

    // What each version changes after the tables above, from version 2 on.
    const char* const kChanges[] = {
        // 2
        R"sql(
DELETE FROM RIGHTS WHERE CREATOR = '*' AND PROGRAMME = '*' AND POWER = 'Y,Y,Y,YYYYYYYY'
    AND BASELIMITED = '';
)sql",
        // 3
        R"sql(
ALTER TABLE JOBSTATE ADD COLUMN LEASEUNTIL {INT} NOT NULL DEFAULT 0;
ALTER TABLE JOBRUNS ADD COLUMN SERVER TEXT NOT NULL DEFAULT '';
CREATE INDEX IF NOT EXISTS JOBSTATE_RUNNING ON JOBSTATE (STATE, LEASEUNTIL);
)sql",
    };
    static_assert(std::size(kChanges) == StoreSchema::kVersion - 1);

    std::string ForDialect(std::string sql, SqlDialect dialect)
    {
        const bool pg = dialect == SqlDialect::PostgreSQL;
        const std::pair<const char*, const char*> tokens[] = {
            { "{INT}", pg ? "BIGINT" : "INTEGER" },
            { "{BLOB}", pg ? "BYTEA" : "BLOB" },
            { "{ROWID}", pg ? ",\n    ROWID BIGSERIAL" : "" },
        };
        for (const auto& [token, text] : tokens)
            for (size_t at = sql.find(token); at != std::string::npos; at = sql.find(token, at))
                sql.replace(at, std::string(token).size(), text);
        return sql;
    }

    // PostgreSQL keeps the version in a table of its own; SQLite in the file's header.
    const char* const kPgVersionTable
        = "CREATE TABLE IF NOT EXISTS STOREVERSION (VERSION BIGINT NOT NULL)";
    // Any number the servers agree on: the lock that one server holds while it changes tables.
    constexpr int64_t kSchemaLockKey = 0x5a5256534348; // "ZRVSCH"

    int ReadVersion(SqlConnection& db)
    {
        if (db.Dialect() == SqlDialect::SQLite) {
            SqlStatement s(db, "PRAGMA user_version");
            return s.Step() ? static_cast<int>(s.Int(0)) : 0;
        }
        SqlStatement exists(db, "SELECT to_regclass('storeversion') IS NOT NULL");
        if (!exists.Step() || exists.Text(0) != "t")
            return 0;
        SqlStatement s(db, "SELECT MAX(VERSION) FROM STOREVERSION");
        return s.Step() ? static_cast<int>(s.Int(0)) : 0;
    }

    void WriteVersion(SqlConnection& db, int version)
    {
        if (db.Dialect() == SqlDialect::SQLite) {
            db.Exec("PRAGMA user_version = " + std::to_string(version));
            return;
        }
        db.Exec("DELETE FROM STOREVERSION");
        SqlStatement(db, "INSERT INTO STOREVERSION VALUES (?)").Bind(int64_t(version)).Step();
    }

} // namespace

int StoreSchema::Version(SqlConnection& db) { return ReadVersion(db); }

void StoreSchema::Prepare(SqlConnection& db)
{
    if (ReadVersion(db) >= kVersion)
        return;
    SqlTransaction t(db);
    if (db.Dialect() == SqlDialect::PostgreSQL) {
        SqlStatement(db, "SELECT pg_advisory_xact_lock(?)").Bind(kSchemaLockKey).Step();
        db.Exec(kPgVersionTable);
    }
    // Another server may have done it while this one waited for the lock.
    const int from = ReadVersion(db);
    if (from >= kVersion)
        return;
    db.Exec(ForDialect(kTables, db.Dialect()));
    for (int version = std::max(from, 1) + 1; version <= kVersion; ++version)
        db.Exec(ForDialect(kChanges[version - 2], db.Dialect()));
    WriteVersion(db, kVersion);
    t.Commit();
}

} // namespace zrv
