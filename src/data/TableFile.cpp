#include "TableFile.h"

#include "FieldDefs_p.h"
#include "Sqlite_p.h"
#include "Strings.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace gatehold {

using namespace sqlite;

namespace {

void checkDefinition(const std::string &fileName, const TTableDef &def)
{
    const auto refuse = [&](const std::string &what) {
        throw EDatabaseError("Cannot create table '" + fileName + "': " + what);
    };
    if (def.Fields.empty())
        refuse("it has no fields");
    int autoIncs = 0;
    for (std::size_t i = 0; i < def.Fields.size(); ++i) {
        const std::string &name = def.Fields[i].Name;
        if (name.empty() || name.find(';') != std::string::npos
            || name.find('\0') != std::string::npos || IsReservedName(name))
            refuse("'" + name + "' cannot be a field name");
        for (std::size_t j = 0; j < i; ++j)
            if (SameText(def.Fields[j].Name, name))
                refuse("field '" + name + "' appears twice");
        autoIncs += def.Fields[i].DataType == ftAutoInc;
    }
    if (autoIncs > 1)
        refuse("more than one auto-increment field");
    for (const TIndexDef &index : def.Indexes)
        for (const std::string &field : data::SplitFieldNames(index.Fields))
            if (data::FindFieldDef(def.Fields, field) < 0)
                refuse("index '" + index.Fields + "' names the unknown field '" + field + "'");
}

std::string fieldSql(const TFieldDef &field)
{
    const std::string name = QuoteIdent(field.Name);
    switch (field.DataType) {
    case ftString: return name + " TEXT NOT NULL DEFAULT ''";
    case ftBlob: return name + " BLOB NOT NULL DEFAULT x''";
    case ftInteger: return name + " INTEGER NOT NULL DEFAULT " + std::to_string(field.Default);
    case ftAutoInc: return name + " INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL";
    }
    return name;
}

std::string indexSql(const TIndexDef &index, int number)
{
    std::string columns;
    for (const std::string &field : data::SplitFieldNames(index.Fields))
        columns += (columns.empty() ? "" : ", ") + QuoteIdent(field);
    return std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX \"data_index_"
           + std::to_string(number) + "\" ON data (" + columns + ")";
}

std::string makeVerifier(const std::string &password, TKdfLimit kdf)
{
    unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    std::size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (kdf == TKdfLimit::Min) {
        ops = crypto_pwhash_OPSLIMIT_MIN;
        mem = crypto_pwhash_MEMLIMIT_MIN;
    } else if (kdf == TKdfLimit::Moderate) {
        ops = crypto_pwhash_OPSLIMIT_MODERATE;
        mem = crypto_pwhash_MEMLIMIT_MODERATE;
    }
    // The encoded form carries the algorithm, its parameters and the salt.
    char encoded[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0
        || crypto_pwhash_str_alg(encoded, password.data(), password.size(), ops, mem,
                                 crypto_pwhash_ALG_ARGON2ID13)
               != 0)
        throw EDBEngineError(TDBErrorCode::IOError,
                             "Cannot compute the password verifier (out of memory?)");
    return encoded;
}

void buildTable(Connection &c, const TTableDef &def, const std::optional<std::string> &password,
                TKdfLimit kdf)
{
    const std::string verifier = password ? makeVerifier(*password, kdf) : std::string();
    std::string create = "CREATE TABLE data (";
    for (std::size_t i = 0; i < def.Fields.size(); ++i)
        create += (i ? ", " : "") + fieldSql(def.Fields[i]);
    // STRICT: a field holds only its own type, whoever writes, so the order
    // of rows is the order of values as they read.
    create += ") STRICT";

    c.exec("BEGIN");
    c.exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    c.exec(("PRAGMA user_version = " + std::to_string(kFormatVersion)).c_str());
    c.exec("CREATE TABLE gatehold_meta (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
    c.exec(create.c_str());
    int number = 0;
    for (const TIndexDef &index : def.Indexes)
        c.exec(indexSql(index, ++number).c_str());
    if (password) {
        Statement insert(c, "INSERT INTO gatehold_meta (key, value) VALUES (?, ?)");
        insert.bindText(kVerifierKey);
        insert.bindText(verifier);
        insert.step();
    }
    c.exec("COMMIT");
}

} // namespace

std::string TableFileName(const std::string &directory, const std::string &tableName)
{
    std::filesystem::path file(tableName);
    if (!file.has_extension())
        file += ".db";
    return (std::filesystem::path(directory) / file).string();
}

void CreateTable(const std::string &fileName, const TTableDef &definition,
                 const std::optional<std::string> &password, TKdfLimit kdf)
{
    checkDefinition(fileName, definition);
    // O_EXCL makes "refuses an existing file" hold even against a racing
    // creator; SQLite then fills the empty file we own.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        throw EDBEngineError(error == EEXIST ? TDBErrorCode::TableExists : TDBErrorCode::IOError,
                             "Cannot create table '" + fileName + "': " + std::strerror(error));
    }
    ::close(fd);
    try {
        Connection c(fileName, SQLITE_OPEN_READWRITE);
        buildTable(c, definition, password, kdf);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(fileName + "-journal", ignored);
        std::filesystem::remove(fileName, ignored);
        throw;
    }
}

TTableDef UsersTableDef()
{
    TTableDef def;
    def.Fields = {
        {"User Name", ftString, 0},
        {"Real Name", ftString, 0},
        {"Password", ftBlob, 0},
        {"UserId", ftAutoInc, 0},
        // A row added without a level has no access rather than the strongest.
        {"Access", ftInteger, 10},
    };
    def.Indexes = {
        {"User Name", true},
        {"Real Name", false},
        {"Access;User Name", false},
    };
    return def;
}

namespace {

std::unique_ptr<Connection> openExisting(const std::string &fileName)
{
    std::error_code error;
    if (!std::filesystem::exists(fileName, error))
        throw EDBEngineError(TDBErrorCode::TableNotFound, "Table '" + fileName + "' not found");
    if (!std::filesystem::is_regular_file(fileName, error))
        throw EDBEngineError(TDBErrorCode::NotATable, "Table '" + fileName + "' is not a file");
    // Read-only: looking at a file never changes it.
    return std::make_unique<Connection>(fileName, SQLITE_OPEN_READONLY);
}

} // namespace

std::vector<std::string> CheckTable(const std::string &fileName, const TTableDef &needs)
{
    const auto c = openExisting(fileName);
    std::vector<std::string> problems;
    FileLayout layout;
    std::vector<TIndexDef> indexes;
    try {
        Statement integrity(*c, "PRAGMA integrity_check(20)");
        while (integrity.step()) {
            const std::string line = integrity.columnBytes(0);
            if (line != "ok")
                problems.push_back("damaged: " + line);
        }
        if (!problems.empty())
            return problems;
        layout = ReadLayout(*c);
        indexes = ReadIndexes(*c);
    } catch (const EDBEngineError &e) {
        problems.push_back(e.Message());
        return problems;
    }

    for (const TFieldDef &need : needs.Fields)
        if (std::string problem = data::FieldProblem(layout.fields, need); !problem.empty())
            problems.push_back(std::move(problem));
    for (const TIndexDef &need : needs.Indexes) {
        bool found = false;
        for (const TIndexDef &index : indexes)
            found = found || (SameText(index.Fields, need.Fields) && (index.Unique || !need.Unique));
        if (!found)
            problems.push_back(std::string("lacks ") + (need.Unique ? "a unique" : "an")
                               + " index on '" + need.Fields + "'");
    }
    return problems;
}

bool IsTableProtected(const std::string &fileName)
{
    const auto c = openExisting(fileName);
    return !ReadLayout(*c).verifier.empty();
}

} // namespace gatehold
