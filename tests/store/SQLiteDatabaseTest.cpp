/*
 * Runs SQLiteDatabase against a real file, with each test starting from a database of its own.
 * Statements go in through run, exec and query, and results come back through reader functions
 * that turn a row into a value or leave it out. Transactions are checked by making a constraint
 * fail part way and looking at the rows that remain. Two tests also use the raw SQLite handle, to
 * rule out waiting for locks and to count compilations.
 */
#include "store/SQLiteDatabase.h"

#include "tests/store/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace lumetry {
namespace {

class SQLiteDatabaseTest : public ::testing::Test {
protected:
    // Declared before db, which needs its path. Members are destroyed in reverse, so the fixture
    // gives up its connection before the folder is removed.
    test::TempDir dir;
    std::shared_ptr<SQLiteDatabase> db = SQLiteDatabase::open(dir.file("t.sqlite"));

    // Reads the first column of every row. The reader always returns a value, so no row is
    // dropped, and a NULL would come out as 0.
    std::vector<std::int64_t> ints(const std::string& sql)
    {
        return db->query(sql, {}, [](const SQLiteStatement& s) { return std::optional(s.integer(0)); });
    }
};

TEST_F(SQLiteDatabaseTest, ErrorTextCarriesCodeAndMessage)
{
    try {
        // The misspelt keyword fails while the SQL is compiled, giving SQLITE_ERROR, whose value 1
        // appears in the text below.
        db->run("SELEC 1", {});
        FAIL() << "no error";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code(), SQLITE_ERROR);
        EXPECT_EQ(std::string(e.what()), "SQLite error 1: " + e.message());
        EXPECT_NE(e.message().find("syntax error"), std::string::npos);
    }
}

TEST_F(SQLiteDatabaseTest, OpeningInsideMissingFolderFails)
{
    try {
        // SQLite can create a missing file but not the folder it belongs in.
        SQLiteDatabase::open(dir.file("missing/t.sqlite"));
        FAIL() << "opened";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code(), SQLITE_CANTOPEN);
    }
}

TEST_F(SQLiteDatabaseTest, BindsAllKindsInOrderAndReadsThemBack)
{
    // The integer is -(2^53 + 1), which a double can't hold: a detour through one would change its
    // last digit. 1.25 is exact in binary, so it can be compared with ==. The text is given its
    // length because the literal alone would end at the zero character.
    db->exec("CREATE TABLE t (i INTEGER, r REAL, s TEXT, n TEXT)");
    db->run("INSERT INTO t VALUES (?, ?, ?, ?)", {SQLiteValue::integer(-9007199254740993), SQLiteValue::real(1.25),
                                                  SQLiteValue::text(std::string("a\0b", 3)), SQLiteValue::null()});
    struct Row {
        std::int64_t i;
        double r;
        std::string s;
        bool nNull;
        std::string n;
    };
    auto rows = db->query("SELECT i, r, s, n FROM t", {}, [](const SQLiteStatement& s) {
        return std::optional(Row{s.integer(0), s.real(1), s.text(2), s.isNull(3), s.text(3)});
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].i, -9007199254740993);
    EXPECT_EQ(rows[0].r, 1.25);
    EXPECT_EQ(rows[0].s, "a");  // text stops at its zero character
    EXPECT_TRUE(rows[0].nNull);
    EXPECT_EQ(rows[0].n, "");
}

// Zero and NULL read the same through the plain accessors; the optional ones tell them apart.
TEST_F(SQLiteDatabaseTest, OptionalReadersTellZeroFromNull)
{
    struct Read {
        std::optional<double> real;
        std::optional<std::int64_t> integer;
        bool operator==(const Read&) const = default;
    };
    // The value is selected twice so that each reader has a column of its own: SQLite may convert
    // a column when it is read as another type.
    const auto read = [&](const std::string& value) {
        return db
            ->query("SELECT " + value + ", " + value, {},
                    [](const SQLiteStatement& s) {
                        return std::optional(Read{s.optionalReal(0), s.optionalInteger(1)});
                    })
            .at(0);
    };
    EXPECT_EQ(read("NULL"), (Read{std::nullopt, std::nullopt}));
    EXPECT_EQ(read("0"), (Read{0.0, 0}));
    EXPECT_EQ(read("0.0"), (Read{0.0, 0}));
    // -0.0 equals 0.0 in C++, so this shows a value is present and zero, whatever its sign.
    EXPECT_EQ(read("-0.0"), (Read{-0.0, 0}));
    EXPECT_EQ(read("''"), (Read{0.0, 0})) << "an empty text is a value, not NULL";
    EXPECT_EQ(read("2.5"), (Read{2.5, 2}));
    EXPECT_EQ(read("-7"), (Read{-7.0, -7}));
}

TEST_F(SQLiteDatabaseTest, QuerySkipsAbsentRowsAndKeepsOrder)
{
    db->exec("CREATE TABLE t (v INTEGER)");
    for (int v : {1, 2, 3, 4, 5}) db->run("INSERT INTO t VALUES (?)", {SQLiteValue::integer(v)});
    auto odd = db->query("SELECT v FROM t ORDER BY v DESC", {}, [](const SQLiteStatement& s) {
        // An absent result drops its row without ending the query: of 5, 4, 3, 2, 1 the even ones
        // fall out.
        return s.integer(0) % 2 ? std::optional(s.integer(0)) : std::nullopt;
    });
    EXPECT_EQ(odd, (std::vector<std::int64_t>{5, 3, 1}));
    EXPECT_TRUE(ints("SELECT v FROM t WHERE v > 9").empty());
}

TEST_F(SQLiteDatabaseTest, ReaderFailureEndsQueryWithItsError)
{
    db->exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2)");
    EXPECT_THROW(db->query("SELECT v FROM t", {},
                           [](const SQLiteStatement& s) -> std::optional<int> {
                               // The first row has already been read when the second throws; the
                               // caller gets the exception and no partial list.
                               if (s.integer(0) == 2) throw std::runtime_error("bad row");
                               return 1;
                           }),
                 std::runtime_error);
}

TEST_F(SQLiteDatabaseTest, FailingBodyLeavesDatabaseAsBeforeBegin)
{
    db->exec("CREATE TABLE t (v INTEGER NOT NULL)");
    db->run("INSERT INTO t VALUES (1)", {});
    EXPECT_THROW(db->transaction([&] {
        db->run("INSERT INTO t VALUES (2)", {});
        db->run("DELETE FROM t WHERE v = 1", {});
        // NOT NULL makes this fail after the insert and the delete have succeeded, so both have to
        // be undone for 1 alone to remain.
        db->run("INSERT INTO t VALUES (NULL)", {});
    }),
                 SQLiteError);
    EXPECT_EQ(ints("SELECT v FROM t"), (std::vector<std::int64_t>{1}));
    // The connection is usable again: no transaction was left open.
    db->transaction([&] { db->run("INSERT INTO t VALUES (3)", {}); });
    EXPECT_EQ(ints("SELECT COUNT(*) FROM t"), (std::vector<std::int64_t>{2}));
}

TEST_F(SQLiteDatabaseTest, ARunStatementIsKeptButStartsEveryRunClean)
{
    db->exec("CREATE TABLE t (v INTEGER NOT NULL, w INTEGER)");
    const std::string insert = "INSERT INTO t VALUES (?, ?)";
    // The failing run comes first, so the same text is next run after an error and has to start
    // with new values.
    EXPECT_THROW(db->run(insert, {SQLiteValue::null(), SQLiteValue::integer(1)}), SQLiteError);
    db->run(insert, {SQLiteValue::integer(2), SQLiteValue::integer(3)});
    // A value of the last run never fills a parameter this run leaves out.
    db->run(insert, {SQLiteValue::integer(4)});
    EXPECT_EQ(ints("SELECT v FROM t WHERE w IS NULL"), (std::vector<std::int64_t>{4}));
    // A run whose rows nobody read holds no lock: another connection writes at once.
    db->run("SELECT v FROM t", {});
    auto other = SQLiteDatabase::open(dir.file("t.sqlite"));
    // Without a wait, a lock that blocks the write shows up at once as an error instead of being
    // waited out.
    sqlite3_busy_timeout(other->handle(), 0);
    other->run(insert, {SQLiteValue::integer(5), SQLiteValue::integer(6)});
    // More distinct statements than are kept still run, each its own.
    for (int i = 0; i < 100; ++i) db->run("INSERT INTO t VALUES (" + std::to_string(100 + i) + ", NULL)", {});
    // The failed insert left nothing: 2, 4 and 5 make three rows, and the loop adds a hundred.
    EXPECT_EQ(ints("SELECT COUNT(*) FROM t"), (std::vector<std::int64_t>{103}));
}

TEST_F(SQLiteDatabaseTest, NestedTransactionsAreUndoneAloneAndCommittedWithTheOuterOne)
{
    db->exec("CREATE TABLE t (v INTEGER NOT NULL)");
    db->transaction([&] {
        db->run("INSERT INTO t VALUES (1)", {});
        // The inner error is caught inside the outer body, so the outer transaction goes on: 2 is
        // undone while 1 and 3 are committed.
        EXPECT_THROW(db->transaction([&] {
            db->run("INSERT INTO t VALUES (2)", {});
            db->run("INSERT INTO t VALUES (NULL)", {});
        }),
                     SQLiteError);
        db->transaction([&] { db->run("INSERT INTO t VALUES (3)", {}); });
    });
    EXPECT_EQ(ints("SELECT v FROM t ORDER BY v"), (std::vector<std::int64_t>{1, 3}));
    // A failing outer body undoes what its nested transactions wrote.
    EXPECT_THROW(db->transaction([&] {
        // This nested transaction ends well, yet 4 lasts only if the outer one commits.
        db->transaction([&] { db->run("INSERT INTO t VALUES (4)", {}); });
        db->run("INSERT INTO t VALUES (NULL)", {});
    }),
                 SQLiteError);
    EXPECT_EQ(ints("SELECT v FROM t ORDER BY v"), (std::vector<std::int64_t>{1, 3}));
}

// The authorizer is asked while SQL is compiled, never when a prepared
// statement runs: it counts statements prepared.
int countCompiles(void* count, int, const char*, const char*, const char*, const char*)
{
    // One statement can add more than one here, since SQLite asks about each action in it; only
    // zero or not zero matters. Any answer but SQLITE_OK would change or refuse the statement.
    ++*static_cast<int*>(count);
    return SQLITE_OK;
}

TEST_F(SQLiteDatabaseTest, RepeatedTransactionsCompileNoSqlAgain)
{
    // The recorder commits a tick at a time and seeding opens a savepoint per tick.
    db->exec("CREATE TABLE t (v INTEGER NOT NULL)");
    // Each tick leaves two rows, v from the outer transaction and -v from the nested one, so five
    // ticks make ten.
    auto tick = [&](int v) {
        db->transaction([&] {
            db->run("INSERT INTO t VALUES (?)", {SQLiteValue::integer(v)});
            db->transaction([&] { db->run("INSERT INTO t VALUES (?)", {SQLiteValue::integer(-v)}); });
        });
    };
    // Set before anything is prepared: setting it expires prepared statements.
    int compiles = 0;
    sqlite3_set_authorizer(db->handle(), countCompiles, &compiles);
    tick(1);
    // The first tick has to compile its SQL. This proves the counter works, without which the
    // later zero would mean nothing.
    ASSERT_GT(compiles, 0);
    compiles = 0;
    for (int v = 2; v <= 5; ++v) tick(v);
    // Removed before the count below compiles its own SELECT, and because the connection outlives
    // the local counter it points to.
    sqlite3_set_authorizer(db->handle(), nullptr, nullptr);
    EXPECT_EQ(compiles, 0);
    EXPECT_EQ(ints("SELECT COUNT(*) FROM t"), (std::vector<std::int64_t>{10}));
}

TEST_F(SQLiteDatabaseTest, FailingCommitRollsBackAndReportsCommitError)
{
    db->exec("PRAGMA foreign_keys = ON");
    db->exec("CREATE TABLE p (id INTEGER PRIMARY KEY)");
    db->exec("CREATE TABLE c (p INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)");
    try {
        // No row of p has id 7, but the deferred key is checked only at commit, so the insert
        // succeeds and the commit fails. SQLite leaves the transaction open then, and a rollback
        // is needed for c to be empty.
        db->transaction([&] { db->run("INSERT INTO c VALUES (7)", {}); });
        FAIL() << "committed";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
        EXPECT_NE(e.message().find("FOREIGN KEY"), std::string::npos);
    }
    EXPECT_EQ(ints("SELECT COUNT(*) FROM c"), (std::vector<std::int64_t>{0}));
}

TEST_F(SQLiteDatabaseTest, UserVersionIsSetAndRead)
{
    // A negative number shows that the sign survives.
    db->setUserVersion(-3);
    EXPECT_EQ(ints("PRAGMA user_version"), (std::vector<std::int64_t>{-3}));
}

}  // namespace
}  // namespace lumetry
