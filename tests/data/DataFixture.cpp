#include "DataFixture.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace gatehold::testing {

const std::vector<UserRow> &SampleUsers()
{
    static const std::vector<UserRow> users = {
        {"master", "Master", 0, "master"},
        {"amy", "Pond, Amy", 3, "pw-amy"},
        {"Bob", "Adams, Bob", 3, std::string("b\0b\xff", 4)},
        {"carl", "Zimmer, Carl", 9, ""},
        {"zed", "Brown, Zed", 10, "zz"},
    };
    return users;
}

void DataTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    database_ = std::make_unique<TDatabase>();
    database_->SetDatabaseName("dbTest");
    database_->SetDriverName("STANDARD");
    database_->Params().Add("PATH=" + dir_.path().toStdString());
    database_->Open();
}

void DataTest::TearDown()
{
    database_.reset();
}

std::string DataTest::path(const std::string &file) const
{
    return dir_.path().toStdString() + "/" + file;
}

void DataTest::makeUsers(const std::string &file, const std::vector<UserRow> &rows,
                         const std::optional<std::string> &password)
{
    CreateTable(path(file), UsersTableDef(), password, TKdfLimit::Min);
    std::optional<SessionPassword> key;
    if (password)
        key.emplace(*password);
    auto table = openUsers(file);
    for (const UserRow &row : rows) {
        table->Insert();
        table->FieldByName("User Name").SetAsString(row.name);
        table->FieldByName("Real Name").SetAsString(row.realName);
        table->FieldByName("Access").SetAsInteger(row.access);
        table->FieldByName("Password").SetAsString(row.password);
        table->Post();
    }
}

std::unique_ptr<TTable> DataTest::openUsers(const std::string &file, const std::string &index)
{
    auto table = std::make_unique<TTable>();
    table->SetDatabaseName("dbTest");
    table->SetTableName(file);
    table->SetTableType(ttParadox);
    table->SetIndexFieldNames(index);
    table->Open();
    return table;
}

std::vector<std::string> DataTest::names(TTable &table)
{
    std::vector<std::string> result;
    for (table.First(); !table.Eof(); table.Next())
        result.push_back(table.FieldByName("User Name").AsString());
    return result;
}

std::vector<std::string> DataTest::namesBackwards(TTable &table)
{
    std::vector<std::string> result;
    for (table.Last(); !table.Bof(); table.Prior())
        result.push_back(table.FieldByName("User Name").AsString());
    return result;
}

RawConnection::RawConnection(const std::string &fileName)
{
    EXPECT_EQ(sqlite3_open(fileName.c_str(), &db_), SQLITE_OK);
}

RawConnection::~RawConnection()
{
    sqlite3_close(db_);
}

void RawConnection::exec(const std::string &sql)
{
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

std::string ReadFile(const std::string &fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string &fileName, const std::string &bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace gatehold::testing
