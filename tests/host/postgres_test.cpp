// The libpq layer against a real server: bytes survive both ways, a failing statement is a value the
// caller reads, and no message ever shows a password; and the names the server layer rewrites.
#include <gtest/gtest.h>

#include "host/Postgres.h"
#include "host/PostgresConnection.h"
#include "host/PostgresServer.h"
#include "host/SharePaths.h"

namespace aldra::testing {
namespace {

using host::HostError;
using host::PgConnection;
using host::PgResult;

TEST(PostgresNames, PasswordsNeverShow) {
    const std::pair<const char*, const char*> rows[] = {
        {"postgresql://ann:secret@db.example/cat", "postgresql://ann@db.example/cat"},
        {"postgres://ann:s3cr%40t@db:5433/cat?sslmode=require", "postgres://ann@db:5433/cat?sslmode=require"},
        {"postgresql://ann@db/cat?password=secret&sslmode=require",
         "postgresql://ann@db/cat?sslmode=require"},
        {"postgresql://db/cat?sslmode=require&password=secret", "postgresql://db/cat?sslmode=require"},
        {"host=db password='a b\\'c' dbname=cat", "host=db dbname=cat"},
        {"host=db password = secret dbname=cat", "host=db dbname=cat"},
    };
    for (const auto& [given, shown] : rows) EXPECT_EQ(host::RedactedConninfo(given), shown) << given;
}

TEST(PostgresNames, SharedSqlParametersBecomeTheServers) {
    EXPECT_EQ(host::ServerParameters(R"(SELECT ?1, '?2', "a?3", ?12 || '''' || ?4 WHERE x = ?)"),
              R"(SELECT $1, '?2', "a?3", $12 || '''' || $4 WHERE x = ?)");
}

TEST(SharePaths, OnlyPathsAtOrBelowTheMountPointAreRenamed) {
    const host::ShareRoot mnt{"/mnt/art", "//server/art"}, top{"/", "share:"};
    const struct {
        const host::ShareRoot& root;
        const char *local, *share;
    } rows[] = {
        {mnt, "/mnt/art/a/b.eps", "//server/art/a/b.eps"},
        {mnt, "/mnt/art", "//server/art"},
        {mnt, "/mnt/artwork/b.eps", "/mnt/artwork/b.eps"},
        {mnt, "/home/b.eps", "/home/b.eps"},
        {top, "/a.eps", "share:/a.eps"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(host::ToShare(row.root, row.local), row.share);
        EXPECT_EQ(host::ToLocal(row.root, row.share), row.local);
    }
}

class PostgresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = TestDatabase::Missing(); !why.empty()) GTEST_SKIP() << why;
        server = std::make_unique<TestDatabase>();
    }
    std::unique_ptr<TestDatabase> server;
};

TEST_F(PostgresTest, BytesAndTextRoundTripThroughPreparedStatements) {
    HostError error;
    for (const std::string& target : {server->Conninfo(), server->Uri(), server->SocketUri()}) {
        auto db = PgConnection::Open(target, &error);
        ASSERT_TRUE(db) << target << ": " << error.message;
        ASSERT_FALSE(db->Exec("CREATE TABLE IF NOT EXISTS t (name TEXT PRIMARY KEY, data BYTEA)"));
        ASSERT_FALSE(db->Prepare("put",
                                 "INSERT INTO t VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET data = "
                                 "excluded.data",
                                 {host::kPgText, host::kPgBytea}));
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        ASSERT_FALSE(db->Begin());
        ASSERT_FALSE(db->Run("put", {host::PgText("caf\xC3\xA9"), host::PgBytes(bytes)}));
        ASSERT_FALSE(db->Run("put", {host::PgText("empty"), host::PgNull()}));
        ASSERT_FALSE(db->Commit());
        PgResult text, binary;
        ASSERT_FALSE(db->Query("SELECT name, data FROM t ORDER BY name", {}, &text));
        ASSERT_FALSE(
            db->Query("SELECT data FROM t WHERE name = $1", {host::PgText("caf\xC3\xA9")}, &binary, true));
        ASSERT_EQ(text.rows(), 2);
        EXPECT_EQ(text.Value(0, 0), "caf\xC3\xA9");
        EXPECT_EQ(text.Bytes(0, 1), bytes);
        EXPECT_EQ(binary.Value(0, 0), bytes);
        EXPECT_TRUE(text.IsNull(1, 1));
    }
}

TEST_F(PostgresTest, FailuresAreValuesNamingTheServerWithoutItsPassword) {
    HostError error;
    auto db = PgConnection::Open(server->Uri(), &error);
    ASSERT_TRUE(db) << error.message;
    error = db->Exec("SELECT * FROM no_such_table");
    EXPECT_NE(error.message.find("no_such_table"), std::string::npos) << error.message;
    EXPECT_NE(error.message.find("aldra_test@127.0.0.1"), std::string::npos) << error.message;

    std::string refused = server->Uri();
    refused.replace(refused.find("aldra_test@"), 11, "aldra_test:hunter2@");
    refused += "_missing";
    EXPECT_FALSE(PgConnection::Open(refused, &error));
    EXPECT_NE(error.message.find("cannot connect"), std::string::npos) << error.message;
    EXPECT_EQ(error.message.find("hunter2"), std::string::npos) << error.message;
}

}  // namespace
}  // namespace aldra::testing
