// The report library's reader of the host's database: it reads what the host wrote and changes
// nothing, whatever statement it is handed.

#include "HostDatabaseReader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace zrv::test {
namespace {

    namespace fs = std::filesystem;

    // Each test gets a fresh folder named after the process id. It holds a one-table database
    // whose two rows include a NULL, a column with no declared type, and an integer beyond 32
    // bits.
    class HostDatabaseReaderTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            root_ = fs::path(::testing::TempDir()) / ("host_reader_" + std::to_string(::getpid()));
            fs::remove_all(root_);
            fs::create_directories(root_);
            path_ = (root_ / "company.db").string();
            // The 5000000000 in the second row checks that the reader keeps integers wider than 32
            // bits.
            Exec("CREATE TABLE PURMA (MA001 TEXT, MA002 TEXT, MA003 INTEGER, MA004 REAL, MA005);"
                 "INSERT INTO PURMA VALUES ('S01', '华东供应', 3, 2.5, NULL);"
                 "INSERT INTO PURMA VALUES ('S02', '华南供应', 5000000000, 0, 'x');");
        }
        void TearDown() override { fs::remove_all(root_); }

        // Runs statements through a connection of the test's own, as the host would.
        void Exec(const std::string& sql) const
        {
            // A connection is opened for each call and closed before asserting, so a failing
            // statement leaves none open. The message is copied first because sqlite3_free
            // releases it.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
            char* error = nullptr;
            const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
            const std::string message = error ? error : "";
            sqlite3_free(error);
            sqlite3_close(db);
            ASSERT_EQ(rc, SQLITE_OK) << message;
        }

        fs::path root_;
        std::string path_;
    };

} // namespace

TEST_F(HostDatabaseReaderTest, ReadsRowsWithTheirTypesAndBoundTexts)
{
    const HostDatabaseReader db(path_);
    // ?1 takes the first bound text, so both S01 and S02 are selected.
    const auto rows = db.Query("SELECT * FROM PURMA WHERE MA001 >= ?1 ORDER BY MA001", { "S01" });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].ToString(), "华东供应");
    EXPECT_EQ(rows[0][2].ToString(), "3");
    EXPECT_DOUBLE_EQ(rows[0][3].ToDouble(), 2.5);
    // NULL comes back as a text, not as a separate null kind.
    EXPECT_TRUE(rows[0][4].IsText()); // NULL reads as an empty text
    EXPECT_EQ(rows[0][4].ToString(), "");
    EXPECT_EQ(rows[1][2].ToString(), "5000000000");
    // A missing parameter binds as an empty text; the row limit holds.
    EXPECT_TRUE(db.Query("SELECT 1 FROM PURMA WHERE MA001 = ?2", { "S01" }).empty());
    // The third argument caps the number of rows returned.
    EXPECT_EQ(db.Query("SELECT MA001 FROM PURMA", {}, 1).size(), 1u);
}

TEST_F(HostDatabaseReaderTest, RefusesWhatWouldChangeTheDatabase)
{
    const HostDatabaseReader db(path_);
    // Each statement is refused with HostDatabaseError: writes, a second statement after a SELECT,
    // a schema change, and an empty text.
    const char* refused[] = {
        "UPDATE PURMA SET MA002 = 'x'",
        "DELETE FROM PURMA",
        "SELECT 1; DELETE FROM PURMA",
        "CREATE TABLE Y (A)",
        "",
    };
    for (const char* sql : refused)
        EXPECT_THROW(db.Query(sql), HostDatabaseError) << sql;
    // A trailing comment is not a second statement.
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM PURMA; -- all").at(0).at(0).ToString(), "2");
}

TEST_F(HostDatabaseReaderTest, AMissingOrForeignFileIsAnErrorAndStaysAsItWas)
{
    const std::string missing = (root_ / "none.db").string();
    // Opening a missing path throws and does not create the file.
    EXPECT_THROW(HostDatabaseReader { missing }, HostDatabaseError);
    EXPECT_FALSE(fs::exists(missing));

    const fs::path text = root_ / "text.db";
    {
        std::FILE* f = std::fopen(text.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("not a database at all, just some text that is long enough", f);
        std::fclose(f);
    }
    const auto size = fs::file_size(text);
    // A file that is not a database may fail when opened or at its first query. Either way it
    // throws, and the file keeps its size.
    EXPECT_THROW(
        {
            const HostDatabaseReader db(text.string());
            db.Query("SELECT 1 FROM sqlite_master");
        },
        HostDatabaseError);
    EXPECT_EQ(fs::file_size(text), size);
}

} // namespace zrv::test
