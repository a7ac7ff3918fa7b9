#include "Engine.h"
#include "FieldDefs_p.h"
#include "PgEngine_p.h"
#include "SqlText_p.h"
#include "Sqlite_p.h"
#include "TableFile.h"
#include "TableFile_p.h"
#include "Verifier_p.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace gatehold::engine {

Query::~Query() = default;
Table::~Table() = default;
SideTable::~SideTable() = default;
Driver::~Driver() = default;

std::optional<Row> Query::Step(const Row *from, bool forward)
{
    std::vector<Row> rows = Range(from, forward, 0, 1);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

namespace {

using namespace gatehold::sqlite;
using data::CompareOp;
using data::FilterNode;

// A value bound into a query: bytes as text or blob, or a number.
using Bound = Literal;

void bind(Statement &s, const Bound &b)
{
    switch (b.kind) {
    case Literal::Text: s.bindText(b.bytes); break;
    case Literal::Blob: s.bindBlob(b.bytes); break;
    case Literal::Int: s.bindInt(b.integer); break;
    case Literal::Real: s.bindReal(b.real); break;
    }
}

// A field value as the file stores it.
void bindValue(Statement &s, TFieldType type, const Value &value)
{
    if (const auto *i = std::get_if<std::int64_t>(&value)) {
        s.bindInt(*i);
        return;
    }
    // Our files hold no empty values, but a damaged or foreign row may.
    if (std::holds_alternative<std::monostate>(value)) {
        s.bindNull();
        return;
    }
    const std::string &bytes = std::get<std::string>(value);
    if (type == ftBlob)
        s.bindBlob(bytes);
    else
        s.bindText(bytes);
}

Value readValue(const Statement &s, int column)
{
    switch (sqlite3_column_type(s.get(), column)) {
    case SQLITE_NULL: return std::monostate();
    case SQLITE_INTEGER: return s.columnInt(column);
    default: return s.columnBytes(column);
    }
}

class SqliteTable;

class SqliteQuery final : public Query {
public:
    SqliteQuery(SqliteTable &table, std::vector<int> order, const FilterNode *filter);

    std::vector<Row> Range(const Row *from, bool forward, std::int64_t skip,
                           std::int64_t limit) override;
    std::optional<Row> Seek(const Value &key) override;
    std::int64_t Count() override;
    std::int64_t Position(const Row &row) override;

private:
    // The statements a query runs again and again, prepared once each.
    enum Kind { FromFirst, FromLast, After, Before, SeekKey, CountAll, CountBefore, KindCount };

    // A filter "[field] <> value" lets nearly every row through: its rows are
    // counted as all rows but those equal to the value, which an index
    // finds, instead of one by one. Not so when the field holds empty values,
    // which such a filter also holds back.
    struct AllBut {
        std::string field; // quoted
        Bound value;
    };
    bool countAllBut();

    std::string orderBy(bool forward) const;
    std::string where(const std::string &condition) const;
    std::string beyond(const Row &from, bool forward, bool amongEmpty) const;
    void bindBeyond(Statement &s, const Row &from, bool amongEmpty) const;
    void bindFilter(Statement &s) const;
    bool holdsEmptyValues();
    template <class MakeSql>
    Statement &statement(Kind kind, bool once, MakeSql &&sql);

    SqliteTable &table_;
    std::vector<int> order_;
    std::string where_; // the filter as SQL, "" for none
    std::vector<Bound> binds_;
    std::optional<bool> holdsEmpty_; // found out at the first use of a row's place
    std::optional<AllBut> allBut_;
    std::optional<bool> allButHoldsEmpty_;
    std::unique_ptr<Statement> statements_[KindCount];
    std::unique_ptr<Statement> once_; // a statement for one use only
};

class SqliteTable final : public Table {
public:
    SqliteTable(std::unique_ptr<Connection> connection, std::vector<TFieldDef> fields,
                std::string verifier, std::map<std::string, std::string> settings)
        : connection_(std::move(connection)), fields_(std::move(fields)),
          verifier_(std::move(verifier)), settings_(std::move(settings)),
          columns_(ColumnList("rowid", fields_))
    {
    }

    const std::string &FileName() const override { return connection_->fileName(); }
    const std::vector<TFieldDef> &Fields() const override { return fields_; }

    std::unique_ptr<Query> Prepare(const std::vector<int> &order,
                                   const FilterNode *filter) override
    {
        return std::make_unique<SqliteQuery>(*this, order, filter);
    }

    std::optional<Row> Fetch(std::int64_t rowId) override
    {
        Statement &s = cached("SELECT " + columns_ + " FROM data WHERE rowid = ?");
        ResetGuard guard(s);
        s.bindInt(rowId);
        if (!s.step())
            return std::nullopt;
        return readRow(s);
    }

    std::int64_t Insert(const std::vector<Value> &values) override
    {
        const GivenFields given = Given(fields_, values);
        Statement &s = cached(given.indexes.empty()
                                  ? std::string("INSERT INTO data DEFAULT VALUES")
                                  : "INSERT INTO data (" + given.names + ") VALUES ("
                                        + given.marks + ")");
        ResetGuard guard(s);
        for (const std::size_t i : given.indexes)
            bindValue(s, fields_[i].DataType, values[i]);
        s.step();
        return sqlite3_last_insert_rowid(connection_->get());
    }

    void Update(std::int64_t rowId, const Row &original,
                const std::vector<Value> &values) override
    {
        const GivenFields given = Given(fields_, values);
        if (given.indexes.empty())
            return;
        // "IS" compares empty values too: a row that held NULL still does.
        Statement &s = cached("UPDATE data SET " + given.assignments + " WHERE rowid = ?"
                              + StillHolds(fields_, "IS"));
        ResetGuard guard(s);
        for (const std::size_t i : given.indexes)
            bindValue(s, fields_[i].DataType, values[i]);
        s.bindInt(rowId);
        for (std::size_t i = 0; i < fields_.size(); ++i)
            bindValue(s, fields_[i].DataType, original.values[i]);
        s.step();
        if (sqlite3_changes(connection_->get()) != 0)
            return;
        if (!Fetch(rowId))
            Raise(TDBErrorCode::RecordDeleted,
                  "Table '" + FileName() + "': the row was deleted by someone else");
        Raise(TDBErrorCode::RecordChanged,
              "Table '" + FileName() + "': the row was changed by another user since it was read");
    }

    void Delete(std::int64_t rowId) override
    {
        Statement &s = cached("DELETE FROM data WHERE rowid = ?");
        ResetGuard guard(s);
        s.bindInt(rowId);
        s.step();
        expectChanged();
    }

    void Transaction(const std::function<void()> &writes) override
    {
        if (!sqlite3_get_autocommit(connection_->get())) {
            writes();
            return;
        }
        // IMMEDIATE: the write lock is taken at the start, so a writer that
        // would have to wait does so before anything is written.
        connection_->exec("BEGIN IMMEDIATE");
        try {
            writes();
            connection_->exec("COMMIT");
        } catch (...) {
            if (!sqlite3_get_autocommit(connection_->get()))
                sqlite3_exec(connection_->get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    const std::string &Verifier() const override { return verifier_; }
    const std::map<std::string, std::string> &Settings() const override { return settings_; }

    void WriteSetting(const std::string &key, const std::optional<std::string> &value) override
    {
        CheckSettingKey(FileName(), key);
        if (value) {
            Statement &s = cached("INSERT INTO gatehold_meta (key, value) VALUES (?, ?)"
                                  " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
            ResetGuard guard(s);
            s.bindText(key);
            s.bindText(*value);
            s.step();
            settings_[key] = *value;
        } else {
            Statement &s = cached("DELETE FROM gatehold_meta WHERE key = ?");
            ResetGuard guard(s);
            s.bindText(key);
            s.step();
            settings_.erase(key);
        }
    }

    SideTable &Side(const SideTableDef &definition) override
    {
        std::unique_ptr<SideTable> &side = sideTables_[definition.name];
        if (!side)
            side = MakeSideTable(*connection_, *this, definition);
        return *side;
    }

    // The transaction's write lock holds the whole file already.
    void Hold(const std::string &, const std::string &) override {}

    // Statements are kept for the life of the table, so a repeated operation
    // costs one bind and one step.
    Statement &cached(const std::string &sql)
    {
        auto it = statements_.find(sql);
        if (it == statements_.end())
            it = statements_.emplace(sql, std::make_unique<Statement>(*connection_, sql)).first;
        return *it->second;
    }

    Row readRow(const Statement &s) const
    {
        Row row;
        row.rowId = s.columnInt(0);
        row.values.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i)
            row.values.push_back(readValue(s, int(i) + 1));
        return row;
    }

    const Connection &connection() const { return *connection_; }
    const std::string &columns() const { return columns_; }

private:
    void expectChanged()
    {
        if (sqlite3_changes(connection_->get()) == 0)
            Raise(TDBErrorCode::RecordDeleted,
                  "Table '" + FileName() + "': the row was deleted by someone else");
    }

    // Declared first so that it is closed after every statement is finalized.
    std::unique_ptr<Connection> connection_;
    std::vector<TFieldDef> fields_;
    std::string verifier_;
    std::map<std::string, std::string> settings_;
    std::string columns_;
    std::map<std::string, std::unique_ptr<Statement>> statements_;
    // After the statements: a side table's are finalized first, all before
    // the connection closes.
    std::map<std::string, std::unique_ptr<SideTable>> sideTables_;
};

SqliteQuery::SqliteQuery(SqliteTable &table, std::vector<int> order, const FilterNode *filter)
    : table_(table), order_(std::move(order))
{
    if (filter)
        where_ = CompileFilter(*filter, table_.Fields(), binds_);
    if (filter && filter->kind == FilterNode::Kind::Compare && filter->op == CompareOp::NotEqual) {
        const int index = data::FindFieldDef(table_.Fields(), filter->field);
        allBut_ = AllBut{QuoteIdent(table_.Fields()[std::size_t(index)].Name), binds_.front()};
    }
}

// SQLite takes "IS NULL" on a NOT NULL field for false; typeof() sees what
// is there. NULL is the smallest value as SQLite orders it.
const Dialect kFileDialect{
    "rowid",
    [](const std::string &name) { return "typeof(" + name + ") = 'null'"; },
    [](const std::string &name) { return "typeof(" + name + ") <> 'null'"; },
    "0",
    " ASC",
    " DESC",
};

void SqliteQuery::bindFilter(Statement &s) const
{
    for (const Bound &b : binds_)
        bind(s, b);
}

std::string SqliteQuery::orderBy(bool forward) const
{
    return OrderBy(table_.Fields(), order_, forward, kFileDialect);
}

std::string SqliteQuery::where(const std::string &condition) const
{
    return Where(condition, where_);
}

std::string SqliteQuery::beyond(const Row &from, bool forward, bool amongEmpty) const
{
    return Beyond(table_.Fields(), order_, from, forward, amongEmpty, kFileDialect);
}

// The marks of beyond() in the order they appear: each order value (twice
// each when spelled out among empty values, which have no mark), then the
// row id.
void SqliteQuery::bindBeyond(Statement &s, const Row &from, bool amongEmpty) const
{
    for (const int field : order_) {
        const TFieldType type = table_.Fields()[std::size_t(field)].DataType;
        const Value &v = from.values[std::size_t(field)];
        if (!amongEmpty) {
            bindValue(s, type, v);
        } else if (!std::holds_alternative<std::monostate>(v)) {
            bindValue(s, type, v);
            bindValue(s, type, v);
        }
    }
    s.bindInt(from.rowId);
}

// Whether an order field holds an empty (NULL) value. The smallest value of a
// field in SQLite's order is NULL if there is one, and an index finds it at
// once.
bool SqliteQuery::holdsEmptyValues()
{
    if (!holdsEmpty_) {
        holdsEmpty_ = false;
        for (const int field : order_) {
            const std::string name = QuoteIdent(table_.Fields()[std::size_t(field)].Name);
            Statement s(table_.connection(), "SELECT typeof(" + name + ") = 'null' FROM data"
                                             " ORDER BY " + name + " LIMIT 1");
            if (s.step() && s.columnInt(0) != 0)
                holdsEmpty_ = true;
        }
    }
    return *holdsEmpty_;
}

// The statement of a kind, prepared at its first use; a statement whose text
// depends on the values bound (`once`) is prepared for this use only.
template <class MakeSql>
Statement &SqliteQuery::statement(Kind kind, bool once, MakeSql &&sql)
{
    if (once) {
        once_ = std::make_unique<Statement>(table_.connection(), sql());
        return *once_;
    }
    std::unique_ptr<Statement> &slot = statements_[kind];
    if (!slot)
        slot = std::make_unique<Statement>(table_.connection(), sql());
    return *slot;
}

std::vector<Row> SqliteQuery::Range(const Row *from, bool forward, std::int64_t skip,
                                    std::int64_t limit)
{
    std::vector<Row> rows;
    if (limit <= 0)
        return rows;
    const bool amongEmpty = from && holdsEmptyValues();
    const Kind kind = from ? (forward ? After : Before) : (forward ? FromFirst : FromLast);
    Statement &s = statement(kind, amongEmpty, [&] {
        return "SELECT " + table_.columns() + " FROM data"
               + where(from ? beyond(*from, forward, amongEmpty) : std::string()) + " ORDER BY "
               + orderBy(forward) + " LIMIT ? OFFSET ?";
    });
    ResetGuard guard(s);
    if (from)
        bindBeyond(s, *from, amongEmpty);
    bindFilter(s);
    s.bindInt(limit);
    s.bindInt(std::max<std::int64_t>(skip, 0));
    while (s.step())
        rows.push_back(table_.readRow(s));
    return rows;
}

std::optional<Row> SqliteQuery::Seek(const Value &key)
{
    const TFieldDef &field = KeyField(table_, order_);
    const Value converted = KeyValue(field, key);
    Statement &s = statement(SeekKey, false, [&] {
        return "SELECT " + table_.columns() + " FROM data" + where(QuoteIdent(field.Name) + " = ?")
               + " ORDER BY " + orderBy(true) + " LIMIT 1";
    });
    ResetGuard guard(s);
    bindValue(s, field.DataType, converted);
    bindFilter(s);
    if (!s.step())
        return std::nullopt;
    return table_.readRow(s);
}

bool SqliteQuery::countAllBut()
{
    if (!allBut_)
        return false;
    if (!allButHoldsEmpty_) {
        Statement s(table_.connection(), "SELECT typeof(" + allBut_->field + ") = 'null' FROM data"
                                         " ORDER BY " + allBut_->field + " LIMIT 1");
        allButHoldsEmpty_ = s.step() && s.columnInt(0) != 0;
    }
    return !*allButHoldsEmpty_;
}

std::int64_t SqliteQuery::Count()
{
    const bool allBut = countAllBut();
    Statement &s = statement(CountAll, false, [&] {
        if (allBut)
            return "SELECT (SELECT count(*) FROM data) - (SELECT count(*) FROM data WHERE "
                   + allBut_->field + " = ?)";
        return "SELECT count(*) FROM data" + where({});
    });
    ResetGuard guard(s);
    if (allBut)
        bind(s, allBut_->value);
    else
        bindFilter(s);
    s.step();
    return s.columnInt(0);
}

std::int64_t SqliteQuery::Position(const Row &row)
{
    const bool amongEmpty = holdsEmptyValues();
    const bool allBut = countAllBut();
    Statement &s = statement(CountBefore, amongEmpty, [&] {
        const std::string before = beyond(row, false, amongEmpty);
        if (allBut)
            return "SELECT (SELECT count(*) FROM data WHERE " + before
                   + ") - (SELECT count(*) FROM data WHERE " + before + " AND " + allBut_->field
                   + " = ?)";
        return "SELECT count(*) FROM data" + where(before);
    });
    ResetGuard guard(s);
    bindBeyond(s, row, amongEmpty);
    if (allBut) {
        bindBeyond(s, row, amongEmpty);
        bind(s, allBut_->value);
    } else {
        bindFilter(s);
    }
    s.step();
    return s.columnInt(0);
}

// Argon2id is slow on purpose; a table that is closed and opened again with
// the same password need not pay for it twice. What is kept is a keyed hash
// of each verified password, never the password itself.
class VerifiedPasswords {
public:
    VerifiedPasswords() { crypto_generichash_keygen(key_); }

    bool contains(const std::string &verifier, const std::string &password)
    {
        const std::string mark = digest(verifier, password);
        std::lock_guard guard(lock_);
        return verified_.count(mark) != 0;
    }
    void add(const std::string &verifier, const std::string &password)
    {
        const std::string mark = digest(verifier, password);
        std::lock_guard guard(lock_);
        verified_.insert(mark);
    }

private:
    std::string digest(const std::string &verifier, const std::string &password) const
    {
        crypto_generichash_state state;
        crypto_generichash_init(&state, key_, sizeof key_, crypto_generichash_BYTES);
        const std::uint64_t size = password.size(); // keeps (verifier, password) pairs apart
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(&size), sizeof size);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(password.data()),
                                  password.size());
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(verifier.data()),
                                  verifier.size());
        unsigned char out[crypto_generichash_BYTES];
        crypto_generichash_final(&state, out, sizeof out);
        return std::string(reinterpret_cast<const char *>(out), sizeof out);
    }

    unsigned char key_[crypto_generichash_KEYBYTES];
    std::mutex lock_;
    std::set<std::string> verified_;
};

// Made after sodium_init, which the key needs.
VerifiedPasswords &verifiedPasswords()
{
    static VerifiedPasswords cache;
    return cache;
}

} // namespace

bool Verifies(const std::string &verifier, const std::string &password)
{
    if (verifiedPasswords().contains(verifier, password))
        return true;
    char encoded[crypto_pwhash_STRBYTES] = {};
    verifier.copy(encoded, sizeof encoded - 1);
    if (crypto_pwhash_str_verify(encoded, password.data(), password.size()) != 0)
        return false;
    verifiedPasswords().add(verifier, password);
    return true;
}

std::unique_ptr<Table> OpenTable(const std::string &fileName, const OpenOptions &options)
{
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (!std::filesystem::exists(status))
        Raise(TDBErrorCode::TableNotFound, "Table '" + fileName + "' not found");
    if (!std::filesystem::is_regular_file(status))
        Raise(TDBErrorCode::NotATable, "Table '" + fileName + "' is not a file");
    if (sodium_init() < 0)
        Raise(TDBErrorCode::IOError, "Cannot start the password library (libsodium)");

    auto connection = std::make_unique<Connection>(fileName, SQLITE_OPEN_READWRITE,
                                                   options.busyTimeoutMs);
    FileLayout layout = ReadLayout(*connection);
    if (!layout.verifier.empty() && !options.verified) {
        bool open = false;
        for (const std::string &password : options.passwords)
            if ((open = Verifies(layout.verifier, password)))
                break;
        if (!open)
            Raise(TDBErrorCode::InvalidPassword,
                  "Table '" + fileName + "' is protected, and no password of the session fits");
    }
    return std::make_unique<SqliteTable>(std::move(connection), std::move(layout.fields),
                                         std::move(layout.verifier), std::move(layout.settings));
}

namespace {

// Table files in a directory.
class FileDriver final : public Driver {
public:
    bool Serves(const std::string &) const override { return true; }
    std::string DisplayName(const TableAddress &address) const override
    {
        return TableFileName(address.location, address.tableName);
    }
    std::unique_ptr<Table> Open(const TableAddress &address, const OpenOptions &options) override
    {
        return OpenTable(DisplayName(address), options);
    }
    void Create(const TableAddress &address, const TTableDef &definition,
                const std::string &verifier, const std::function<void(Table &)> &fill) override
    {
        CreateTableFile(DisplayName(address), definition, verifier, fill);
    }
    std::vector<std::string> Check(const TableAddress &address, const TTableDef &needs) override
    {
        return CheckTableFile(DisplayName(address), needs);
    }
    bool IsProtected(const TableAddress &address) override
    {
        return IsTableFileProtected(DisplayName(address));
    }
};

std::vector<std::shared_ptr<Driver>> &drivers()
{
    // Made here, at the first use, so that no driver depends on the order in
    // which static objects are made.
    static std::vector<std::shared_ptr<Driver>> registered{std::make_shared<FileDriver>(),
                                                           MakeServerDriver()};
    return registered;
}

} // namespace

void RegisterDriver(std::shared_ptr<Driver> driver)
{
    drivers().push_back(std::move(driver));
}

Driver &DriverFor(const std::string &location)
{
    auto &all = drivers();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->Serves(location))
            return **it;
    return *all.front();
}

} // namespace gatehold::engine
