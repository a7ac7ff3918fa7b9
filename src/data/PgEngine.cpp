#include "PgEngine_p.h"

#include "DBErrors.h"
#include "FieldDefs_p.h"
#include "Session.h"
#include "SqlText_p.h"
#include "Strings.h"
#include "TableFile.h"
#include "Verifier_p.h"

#include <libpq-fe.h>
#include <sodium.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

// A server table is a table of its own name in the connection's current
// schema, with one identity column for the row id: the auto-increment field
// when the table has one, else a hidden "gatehold_rowid". The table
// "gatehold_meta" beside it holds our facts about each table as keys and
// values, as a table file's own gatehold_meta does: "format-version", and
// for a protected table "password-verifier" (the Argon2id verifier of its
// password); settings added later are more keys. The fields are read from
// the server's catalog. Text is `text COLLATE "C"`, so rows order byte
// by byte as in a table file; bytes are `bytea`, integers `bigint`. Values
// travel in binary form both ways, so that bytes arrive as they were sent.

namespace gatehold::engine {

namespace {

using data::CompareOp;
using data::FilterNode;

constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kFloat8 = 701, kVarchar = 1043;
constexpr int kFormatVersion = 1;
constexpr const char *kFormatKey = "format-version";
constexpr const char *kVerifierKey = "password-verifier";
constexpr const char *kHiddenRowId = "gatehold_rowid";
// A server that does not answer must not hold the caller for long.
constexpr const char *kDefaultConnectTimeout = "connect_timeout=10";

[[noreturn]] void raise(TDBErrorCode code, const std::string &message)
{
    throw EDBEngineError(code, message);
}

// A URI part with its %XX escapes decoded, as libpq reads it; none when an
// escape is malformed.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size()
            || std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr
                   != text.data() + i + 3)
            return std::nullopt;
        out += char(value);
        i += 2;
    }
    return out;
}

// Whether libpq would find a password in `uri`.
bool holdsPassword(const std::string &uri)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(uri.c_str(), &error);
    PQfreemem(error);
    if (!options)
        return true; // unreadable: nothing in it can be trusted to be harmless
    bool found = false;
    for (const PQconninfoOption *o = options; o->keyword; ++o)
        found = found || (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val);
    PQconninfoFree(options);
    return found;
}

// The URI as messages may show it: without a password, whether it is in
// the user part or a parameter (its name escaped or not). libpq's user part
// ends at the first "@" before any "/". Should libpq still find a password
// in what is left, or not read it at all, only the scheme is shown.
std::string withoutPassword(const std::string &given)
{
    std::string uri = given;
    const std::size_t scheme = uri.find("://");
    if (scheme != std::string::npos) {
        const std::size_t start = scheme + 3;
        const std::size_t slash = std::min(uri.find('/', start), uri.size());
        const std::size_t at = uri.find('@', start);
        if (at < slash) {
            const std::size_t colon = uri.find(':', start);
            if (colon < at)
                uri.erase(colon, at - colon);
        }
    }
    const std::size_t query = uri.find('?', scheme == std::string::npos ? 0 : scheme + 3);
    if (query != std::string::npos) {
        std::string kept;
        std::size_t from = query + 1;
        while (from <= uri.size()) {
            const std::size_t amp = std::min(uri.find('&', from), uri.size());
            const std::string part = uri.substr(from, amp - from);
            const std::optional<std::string> key = percentDecoded(part.substr(0, part.find('=')));
            if (!part.empty() && key && *key != "password")
                kept += (kept.empty() ? "" : "&") + part;
            from = amp + 1;
        }
        uri = uri.substr(0, query) + (kept.empty() ? "" : "?" + kept);
    }
    if (holdsPassword(uri))
        return scheme == std::string::npos ? std::string("postgresql://")
                                           : uri.substr(0, scheme + 3);
    return uri;
}

std::string withConnectTimeout(const std::string &uri)
{
    if (uri.find("connect_timeout=") != std::string::npos)
        return uri;
    return uri + (uri.find('?') == std::string::npos ? "?" : "&") + kDefaultConnectTimeout;
}

std::string serverTableName(const std::string &uri, const std::string &tableName)
{
    return withoutPassword(uri) + "#" + tableName;
}

struct ResultDeleter {
    void operator()(PGresult *r) const noexcept { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A value sent to the server, in binary form; no bytes: NULL.
struct Param {
    Oid type = kText;
    std::optional<std::string> bytes;
};

Param intParam(std::int64_t value)
{
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    std::string bytes(8, '\0');
    for (int i = 7; i >= 0; --i, bits >>= 8)
        bytes[std::size_t(i)] = char(bits & 0xff);
    return {kInt8, std::move(bytes)};
}

Param realParam(double value)
{
    Param p = intParam(static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(value)));
    p.type = kFloat8;
    return p;
}

// A field's value as the server stores it.
Param fieldParam(const TFieldDef &field, const Value &value)
{
    if (IsIntegerField(field.DataType)) {
        if (const auto *i = std::get_if<std::int64_t>(&value))
            return intParam(*i);
        if (const auto *text = std::get_if<std::string>(&value)) {
            if (const auto i = ParseInteger(*text))
                return intParam(*i);
            raise(TDBErrorCode::ConstraintViolation,
                  "Field '" + field.Name + "' holds integers, and '" + *text + "' is not one");
        }
        return {kInt8, std::nullopt};
    }
    const Oid type = field.DataType == ftBlob ? kBytea : kText;
    if (const auto *text = std::get_if<std::string>(&value))
        return {type, *text};
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return {type, std::to_string(*i)};
    return {type, std::nullopt};
}

std::int64_t readBigEndian(const char *p, int size)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < size; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(p[i]);
    // Sign-extends the narrower integers.
    const int shift = 64 - 8 * size;
    return static_cast<std::int64_t>(bits << shift) >> shift;
}

Value readValue(const PGresult *r, int row, int column)
{
    if (PQgetisnull(r, row, column))
        return std::monostate();
    const char *p = PQgetvalue(r, row, column);
    const int size = PQgetlength(r, row, column);
    switch (PQftype(r, column)) {
    case kInt8:
    case kInt4:
    case kInt2:
    case kBool: return readBigEndian(p, size);
    default: return std::string(p, std::size_t(size));
    }
}

std::int64_t readInteger(const PGresult *r, int row, int column)
{
    const Value v = readValue(r, row, column);
    const auto *i = std::get_if<std::int64_t>(&v);
    return i ? *i : 0;
}

// One session with the server. Statements run again and again are prepared
// once, named after their text and parameter types.
class ServerConnection {
public:
    ServerConnection(const std::string &uri, std::string displayName, int lockTimeoutMs)
        : name_(std::move(displayName)), lockTimeoutMs_(std::max(lockTimeoutMs, 1))
    {
        // libpq's complaint about a URI it cannot read quotes the bad part,
        // which may be the password.
        char *error = nullptr;
        PQconninfoOption *parsed = PQconninfoParse(uri.c_str(), &error);
        PQfreemem(error);
        if (!parsed)
            raise(TDBErrorCode::IOError,
                  "Table '" + name_ + "': the server's URI cannot be read (look at its"
                  " %-escapes and parameter names)");
        PQconninfoFree(parsed);
        conn_ = PQconnectdb(withConnectTimeout(uri).c_str());
        if (!conn_)
            raise(TDBErrorCode::IOError, "Table '" + name_ + "': out of memory");
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string detail = trimmed(PQerrorMessage(conn_));
            PQfinish(conn_);
            conn_ = nullptr;
            raise(TDBErrorCode::IOError,
                  "Table '" + name_ + "': cannot connect to the server: " + detail);
        }
        // Notices ("already exists, skipping") are not for the user's terminal.
        PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
        startSession();
    }
    ~ServerConnection() { PQfinish(conn_); }
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    const std::string &name() const { return name_; }

    // Runs `sql`, whose marks "?" are numbered here in order, outside quotes.
    // A session the server dropped (a restart, an administrator, a network
    // that went away while the program sat idle) is opened again before
    // the next statement outside a transaction. A read that meets the drop
    // is asked once more on the new session; a write is not, since it may
    // have landed before the session was lost: its error says so.
    Result run(const std::string &sql, const std::vector<Param> &params, bool once = false)
    {
        // Inside a transaction a new session would drop what went before.
        const bool alone = !inTransaction_;
        if (alone && lost())
            reconnect();
        try {
            return runOnce(sql, params, once);
        } catch (const EDBEngineError &) {
            if (!alone || !lost() || !sql.starts_with("SELECT ") || !reconnect())
                throw;
        }
        return runOnce(sql, params, once);
    }

private:
    bool lost() const { return PQstatus(conn_) == CONNECTION_BAD; }

    // Whether a new session could be opened; it starts with no statements.
    bool reconnect()
    {
        PQreset(conn_);
        if (lost())
            return false;
        prepared_.clear();
        startSession();
        return true;
    }

    void startSession()
    {
        // A row another session holds locked is waited for as long as a
        // table file is.
        runOnce("SELECT pg_catalog.set_config('lock_timeout', ?, false)",
                {Param{kText, std::to_string(lockTimeoutMs_) + "ms"}}, true);
    }

    // `once`: a statement run once or seldom (reading the layout, setting
    // the session up) goes in one round trip, without being prepared.
    Result runOnce(const std::string &sql, const std::vector<Param> &params, bool once)
    {
        std::vector<Oid> types;
        std::vector<const char *> values;
        std::vector<int> lengths, formats(params.size(), 1);
        std::string key = sql;
        for (const Param &p : params) {
            types.push_back(p.type);
            values.push_back(p.bytes ? p.bytes->data() : nullptr);
            lengths.push_back(p.bytes ? int(p.bytes->size()) : 0);
            key += "\x1f" + std::to_string(p.type);
        }
        if (once) {
            Result r(PQexecParams(conn_, numbered(sql).c_str(), int(params.size()), types.data(),
                                  values.data(), lengths.data(), formats.data(), 1));
            check(r.get());
            return r;
        }
        auto it = prepared_.find(key);
        if (it == prepared_.end()) {
            const std::string name = "gatehold_" + std::to_string(prepared_.size() + 1);
            Result r(PQprepare(conn_, name.c_str(), numbered(sql).c_str(), int(types.size()),
                               types.data()));
            check(r.get());
            it = prepared_.emplace(key, name).first;
        }
        Result r(PQexecPrepared(conn_, it->second.c_str(), int(params.size()), values.data(),
                                lengths.data(), formats.data(), 1));
        check(r.get());
        return r;
    }

public:
    // A statement without parameters, run once.
    void exec(const std::string &sql)
    {
        if (!inTransaction_ && lost())
            reconnect();
        if (sql == "COMMIT" || sql == "ROLLBACK")
            inTransaction_ = false;
        Result r(PQexec(conn_, sql.c_str()));
        check(r.get());
        if (sql == "BEGIN")
            inTransaction_ = true;
    }

    bool inTransaction() const noexcept { return inTransaction_; }

    // Runs `writes` in one transaction, or in the one already open.
    void transaction(const std::function<void()> &writes)
    {
        if (inTransaction_) {
            writes();
            return;
        }
        exec("BEGIN");
        try {
            writes();
            exec("COMMIT");
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Leaves a failed transaction; the connection may be gone by then.
    void rollback() noexcept
    {
        inTransaction_ = false;
        if (PQstatus(conn_) == CONNECTION_OK)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }

    // Raises the engine error that matches a failed result.
    void check(const PGresult *r) const
    {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return;
        const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        const std::string detail = trimmed(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
        const std::string where = "Table '" + name_ + "'";
        if (PQstatus(conn_) != CONNECTION_OK || code.starts_with("08"))
            raise(TDBErrorCode::IOError,
                  where + ": the connection to the server failed: " + detail);
        if (code == "23505")
            raise(TDBErrorCode::KeyViolation, "Key violation in table '" + name_ + "': " + detail);
        // Integrity rules, and values the column cannot hold (bytes that are
        // not text in the server's encoding, a number out of range).
        if (code.starts_with("23") || code.starts_with("22"))
            raise(TDBErrorCode::ConstraintViolation, where + " refuses the row: " + detail);
        if (code == "55P03" || code == "40P01" || code == "40001")
            raise(TDBErrorCode::Busy, where + " is in use by another session: " + detail);
        if (code == "42P01")
            raise(TDBErrorCode::TableNotFound, where + " not found: " + detail);
        if (code == "42P07")
            raise(TDBErrorCode::TableExists, "Cannot create table '" + name_ + "': " + detail);
        raise(TDBErrorCode::IOError, where + ": " + detail);
    }

private:
    static std::string trimmed(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    // "?" to "$1", "$2", ... in order; quoted names and texts keep theirs.
    static std::string numbered(const std::string &sql)
    {
        std::string out;
        int next = 0;
        char quote = 0;
        for (const char c : sql) {
            if (quote) {
                quote = c == quote ? 0 : quote; // a doubled quote closes and opens again
                out += c;
            } else if (c == '"' || c == '\'') {
                quote = c;
                out += c;
            } else if (c == '?') {
                out += "$" + std::to_string(++next);
            } else {
                out += c;
            }
        }
        return out;
    }

    PGconn *conn_ = nullptr;
    std::string name_;
    int lockTimeoutMs_;
    bool inTransaction_ = false; // since BEGIN, until COMMIT or ROLLBACK
    std::map<std::string, std::string> prepared_;
};

class ServerTable;

class ServerQuery final : public Query {
public:
    ServerQuery(ServerTable &table, std::vector<int> order, const FilterNode *filter);

    std::vector<Row> Range(const Row *from, bool forward, std::int64_t skip,
                           std::int64_t limit) override;
    std::optional<Row> Seek(const Value &key) override;
    std::int64_t Count() override;
    std::int64_t Position(const Row &row) override;

private:
    std::string name(int field) const;
    Dialect dialect() const; // the server's, with this table's row id
    std::string orderBy(bool forward) const;
    std::string where(const std::string &condition) const;
    std::string beyond(const Row &from, bool forward, bool amongEmpty) const;
    void addBeyond(std::vector<Param> &params, const Row &from, bool amongEmpty) const;
    void addFilter(std::vector<Param> &params) const;
    bool holdsEmptyValues();

    ServerTable &table_;
    std::vector<int> order_;
    std::string where_; // the filter as SQL, "" for none
    std::vector<Literal> binds_;
    std::optional<bool> holdsEmpty_; // found out at the first use of a row's place
};

class ServerTable final : public Table {
public:
    ServerTable(std::unique_ptr<ServerConnection> connection, const std::string &table,
                const std::string &rowId, std::vector<TFieldDef> fields, std::vector<bool> unique,
                std::string verifier, std::map<std::string, std::string> settings)
        : connection_(std::move(connection)), name_(table), table_(QuoteIdent(table)),
          rowIdName_(rowId), rowId_(QuoteIdent(rowId)), fields_(std::move(fields)),
          unique_(std::move(unique)), verifier_(std::move(verifier)),
          settings_(std::move(settings)), columns_(ColumnList(rowId_, fields_))
    {
    }

    const std::string &FileName() const override { return connection_->name(); }
    const std::vector<TFieldDef> &Fields() const override { return fields_; }

    std::unique_ptr<Query> Prepare(const std::vector<int> &order,
                                   const FilterNode *filter) override
    {
        return std::make_unique<ServerQuery>(*this, order, filter);
    }

    std::optional<Row> Fetch(std::int64_t rowId) override
    {
        Result r = run("SELECT " + columns_ + " FROM " + table_ + " WHERE " + rowId_ + " = ?",
                       {intParam(rowId)});
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        return readRow(r.get(), 0);
    }

    std::int64_t Insert(const std::vector<Value> &values) override
    {
        const GivenFields given = Given(fields_, values);
        std::vector<Param> params;
        bool keepsId = false;
        for (const std::size_t i : given.indexes) {
            params.push_back(fieldParam(fields_[i], values[i]));
            keepsId = keepsId || fields_[i].DataType == ftAutoInc;
        }
        if (!keepsId) {
            Result r = run("INSERT INTO " + table_
                               + (given.indexes.empty()
                                      ? std::string(" DEFAULT VALUES")
                                      : " (" + given.names + ") VALUES (" + given.marks + ")")
                               + " RETURNING " + rowId_,
                           params);
            return readInteger(r.get(), 0, 0);
        }
        // An identity column takes a given value only when told to, and its
        // sequence must then move past it, as a table file's does by itself.
        std::int64_t id = 0;
        Transaction([&] {
            Result r = run("INSERT INTO " + table_ + " (" + given.names
                               + ") OVERRIDING SYSTEM VALUE VALUES (" + given.marks
                               + ") RETURNING " + rowId_,
                           params);
            id = readInteger(r.get(), 0, 0);
            run("SELECT pg_catalog.setval(q.s, GREATEST(?, 1,"
                " COALESCE(pg_catalog.pg_sequence_last_value(q.s), 0)))"
                " FROM (SELECT pg_catalog.pg_get_serial_sequence(?, ?)::regclass AS s) q",
                {intParam(id), Param{kText, table_}, Param{kText, rowIdName_}});
        });
        return id;
    }

    void Update(std::int64_t rowId, const Row &original,
                const std::vector<Value> &values) override
    {
        const GivenFields given = Given(fields_, values);
        if (given.indexes.empty())
            return;
        std::vector<Param> params;
        for (const std::size_t i : given.indexes)
            params.push_back(fieldParam(fields_[i], values[i]));
        params.push_back(intParam(rowId));
        for (std::size_t i = 0; i < fields_.size(); ++i)
            params.push_back(fieldParam(fields_[i], original.values[i]));
        // "IS NOT DISTINCT FROM" compares empty values too: a row that held
        // NULL still does.
        Result r = run("UPDATE " + table_ + " SET " + given.assignments + " WHERE " + rowId_
                           + " = ?" + StillHolds(fields_, "IS NOT DISTINCT FROM"),
                       params);
        if (std::strcmp(PQcmdTuples(r.get()), "0") != 0)
            return;
        if (!Fetch(rowId))
            raise(TDBErrorCode::RecordDeleted,
                  "Table '" + FileName() + "': the row was deleted by someone else");
        raise(TDBErrorCode::RecordChanged,
              "Table '" + FileName() + "': the row was changed by another user since it was read");
    }

    void Delete(std::int64_t rowId) override
    {
        Result r = run("DELETE FROM " + table_ + " WHERE " + rowId_ + " = ?", {intParam(rowId)});
        if (std::strcmp(PQcmdTuples(r.get()), "0") == 0)
            raise(TDBErrorCode::RecordDeleted,
                  "Table '" + FileName() + "': the row was deleted by someone else");
    }

    void Transaction(const std::function<void()> &writes) override
    {
        connection_->transaction(writes);
    }

    const std::string &Verifier() const override { return verifier_; }
    const std::map<std::string, std::string> &Settings() const override { return settings_; }

    void WriteSetting(const std::string &key, const std::optional<std::string> &value) override
    {
        CheckSettingKey(FileName(), key);
        if (value) {
            run("INSERT INTO gatehold_meta (table_name, key, value) VALUES (?, ?, ?)"
                " ON CONFLICT (table_name, key) DO UPDATE SET value = excluded.value",
                {Param{kText, name_}, Param{kText, key}, Param{kText, *value}});
            settings_[key] = *value;
        } else {
            run("DELETE FROM gatehold_meta WHERE table_name = ? AND key = ?",
                {Param{kText, name_}, Param{kText, key}});
            settings_.erase(key);
        }
    }

    SideTable &Side(const SideTableDef &definition) override;

    void Hold(const std::string &scope, const std::string &key) override
    {
        run("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended("
            "? || '/' || ? || '/' || pg_catalog.encode(?, 'hex'), 0))",
            {Param{kText, scope}, Param{kText, name_}, Param{kBytea, key}});
    }

    Result run(const std::string &sql, const std::vector<Param> &params)
    {
        return connection_->run(sql, params);
    }

    Row readRow(const PGresult *r, int row) const
    {
        Row result;
        result.rowId = readInteger(r, row, 0);
        result.values.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i)
            result.values.push_back(readValue(r, row, int(i) + 1));
        return result;
    }

    const std::string &table() const { return table_; }
    Param nameParam() const { return {kText, name_}; }
    void exec(const std::string &sql) { connection_->exec(sql); }
    const std::string &rowId() const { return rowId_; }
    // Whether no two rows hold the same value in the field.
    bool isUnique(int field) const
    {
        return unique_[std::size_t(field)] || fields_[std::size_t(field)].DataType == ftAutoInc;
    }
    const std::string &columns() const { return columns_; }

private:
    std::unique_ptr<ServerConnection> connection_;
    std::string name_;
    std::string table_; // quoted
    std::string rowIdName_;
    std::string rowId_; // quoted
    std::vector<TFieldDef> fields_;
    std::vector<bool> unique_;
    std::string verifier_;
    std::map<std::string, std::string> settings_;
    std::string columns_;
    std::map<std::string, std::unique_ptr<SideTable>> sideTables_;
};

// A side table on the server: one table of its name for every table there,
// each row marked with its table's name.
class ServerSideTable final : public SideTable {
public:
    ServerSideTable(ServerTable &owner, SideTableDef definition)
        : owner_(owner), def_(std::move(definition)), name_(QuoteIdent(def_.name)),
          columns_(SideColumnList(def_, true)),
          scope_(" WHERE table_name = ?")
    {
    }

    std::optional<std::vector<Value>> Find(const Value &key) override
    {
        if (!exists())
            return std::nullopt;
        // Held until the transaction that reads it writes it.
        Result r = owner_.run("SELECT " + columns_ + " FROM " + name_ + scope_ + " AND "
                                  + column(0) + " = ? FOR UPDATE",
                              {owner_.nameParam(), param(0, key)});
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        return readValues(r.get(), 0, 0);
    }

    void Put(const std::vector<Value> &row) override
    {
        owner_.Transaction([&] {
            make();
            std::string update;
            for (std::size_t i = 1; i < def_.columns.size(); ++i)
                update += (i > 1 ? ", " : "") + column(i) + " = excluded." + column(i);
            owner_.run("INSERT INTO " + name_ + " (table_name, " + columns_ + ") VALUES ("
                           + Marks(def_.columns.size() + 1) + ") ON CONFLICT (table_name, "
                           + column(0) + ") DO UPDATE SET " + update,
                       params(row));
        });
    }

    void Remove(const Value &key) override
    {
        if (exists())
            owner_.run("DELETE FROM " + name_ + scope_ + " AND " + column(0) + " = ?",
                       {owner_.nameParam(), param(0, key)});
    }

    void RemoveBelow(int column, std::int64_t value) override
    {
        if (exists())
            owner_.run("DELETE FROM " + name_ + scope_ + " AND " + this->column(column) + " < ?",
                       {owner_.nameParam(), intParam(value)});
    }

    void Append(const std::vector<Value> &row, std::int64_t keep) override
    {
        owner_.Transaction([&] {
            make();
            owner_.run("INSERT INTO " + name_ + " (table_name, " + columns_ + ") VALUES ("
                           + Marks(def_.columns.size() + 1) + ")",
                       params(row));
            // The ids are shared by every table on the server: the rows
            // beyond `keep` are counted, not computed from the newest id.
            owner_.run("DELETE FROM " + name_ + scope_ + " AND id <= (SELECT id FROM " + name_
                           + scope_ + " ORDER BY id DESC OFFSET ? LIMIT 1)",
                       {owner_.nameParam(), owner_.nameParam(), intParam(keep)});
        });
    }

    std::vector<Row> From(int column, std::int64_t value) override
    {
        std::vector<Row> rows;
        if (!exists())
            return rows;
        Result r = owner_.run("SELECT id, " + columns_ + " FROM " + name_ + scope_ + " AND "
                                  + this->column(column) + " >= ? ORDER BY id",
                              {owner_.nameParam(), intParam(value)});
        for (int i = 0; i < PQntuples(r.get()); ++i)
            rows.push_back({readInteger(r.get(), i, 0), readValues(r.get(), i, 1)});
        return rows;
    }

private:
    std::string column(std::size_t i) const
    {
        const SideColumn &c = def_.columns.at(i);
        return QuoteIdent(c.serverName.empty() ? c.name : c.serverName);
    }

    Param param(std::size_t i, const Value &value) const
    {
        return fieldParam({def_.columns.at(i).name, def_.columns.at(i).type}, value);
    }

    std::vector<Param> params(const std::vector<Value> &row) const
    {
        std::vector<Param> params{owner_.nameParam()};
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            params.push_back(param(i, row.at(i)));
        return params;
    }

    std::vector<Value> readValues(const PGresult *r, int row, int first) const
    {
        std::vector<Value> values;
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            values.push_back(readValue(r, row, first + int(i)));
        return values;
    }

    // Whether the table is there, beside gatehold_meta: another program may
    // have made it since this one looked, and it is never dropped.
    bool exists()
    {
        if (made_)
            return true;
        Result r = owner_.run("SELECT pg_catalog.to_regclass(?) IS NOT NULL",
                              {Param{kText, def_.name}});
        made_ = readInteger(r.get(), 0, 0) != 0;
        return made_;
    }

    // Made inside the caller's transaction, and not marked as made: a
    // transaction that rolls back takes it away. Two programs making it at
    // once would collide in the catalog, so the second waits for the first.
    void make()
    {
        if (exists())
            return;
        owner_.run("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended(?, 0))",
                   {Param{kText, def_.name}});
        std::string sql = "CREATE TABLE IF NOT EXISTS " + name_
                          + " (table_name text COLLATE \"C\" NOT NULL";
        if (!def_.keyed)
            sql += ", id bigint GENERATED ALWAYS AS IDENTITY";
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            sql += ", " + column(i) + " " + columnType(def_.columns[i].type) + " NOT NULL";
        owner_.exec(sql + ", PRIMARY KEY (table_name, " + (def_.keyed ? column(0) : "id") + "))");
    }

    static const char *columnType(TFieldType type)
    {
        switch (type) {
        case ftBlob: return "bytea";
        case ftInteger:
        case ftAutoInc: return "bigint";
        case ftString: break;
        }
        return "text";
    }

    ServerTable &owner_;
    const SideTableDef def_;
    const std::string name_, columns_, scope_;
    bool made_ = false;
};

SideTable &ServerTable::Side(const SideTableDef &definition)
{
    std::unique_ptr<SideTable> &side = sideTables_[definition.name];
    if (!side)
        side = std::make_unique<ServerSideTable>(*this, definition);
    return *side;
}

ServerQuery::ServerQuery(ServerTable &table, std::vector<int> order, const FilterNode *filter)
    : table_(table), order_(std::move(order))
{
    if (filter)
        where_ = CompileFilter(*filter, table_.Fields(), binds_);
}

std::string ServerQuery::name(int field) const
{
    return QuoteIdent(table_.Fields()[std::size_t(field)].Name);
}

// Empty values first, as a table file orders them.
const Dialect kServerDialect{
    {}, // the table's own, below
    [](const std::string &name) { return name + " IS NULL"; },
    [](const std::string &name) { return name + " IS NOT NULL"; },
    "false",
    " ASC NULLS FIRST",
    " DESC NULLS LAST",
};

Dialect ServerQuery::dialect() const
{
    Dialect dialect = kServerDialect;
    dialect.rowId = table_.rowId();
    return dialect;
}

std::string ServerQuery::orderBy(bool forward) const
{
    return OrderBy(table_.Fields(), order_, forward, dialect());
}

std::string ServerQuery::where(const std::string &condition) const
{
    return Where(condition, where_);
}

std::string ServerQuery::beyond(const Row &from, bool forward, bool amongEmpty) const
{
    return Beyond(table_.Fields(), order_, from, forward, amongEmpty, dialect());
}

// The marks of beyond() in the order they appear: each order value (twice
// each when spelled out among empty values, which have no mark), then the
// row id.
void ServerQuery::addBeyond(std::vector<Param> &params, const Row &from, bool amongEmpty) const
{
    for (const int field : order_) {
        const TFieldDef &def = table_.Fields()[std::size_t(field)];
        const Value &v = from.values[std::size_t(field)];
        if (!amongEmpty) {
            params.push_back(fieldParam(def, v));
        } else if (!std::holds_alternative<std::monostate>(v)) {
            params.push_back(fieldParam(def, v));
            params.push_back(fieldParam(def, v));
        }
    }
    params.push_back(intParam(from.rowId));
}

void ServerQuery::addFilter(std::vector<Param> &params) const
{
    for (const Literal &l : binds_) {
        switch (l.kind) {
        case Literal::Int: params.push_back(intParam(l.integer)); break;
        case Literal::Real: params.push_back(realParam(l.real)); break;
        case Literal::Text: params.push_back({kText, l.bytes}); break;
        case Literal::Blob: params.push_back({kBytea, l.bytes}); break;
        }
    }
}

// Whether an order field holds an empty (NULL) value: the first value in
// the order, which an index finds at once.
bool ServerQuery::holdsEmptyValues()
{
    if (!holdsEmpty_) {
        holdsEmpty_ = false;
        for (const int field : order_) {
            Result r = table_.run("SELECT " + name(field) + " IS NULL FROM " + table_.table()
                                      + " ORDER BY " + name(field) + " NULLS FIRST LIMIT 1",
                                  {});
            if (PQntuples(r.get()) > 0 && readInteger(r.get(), 0, 0) != 0)
                holdsEmpty_ = true;
        }
    }
    return *holdsEmpty_;
}

std::vector<Row> ServerQuery::Range(const Row *from, bool forward, std::int64_t skip,
                                    std::int64_t limit)
{
    std::vector<Row> rows;
    if (limit <= 0)
        return rows;
    const bool amongEmpty = from && holdsEmptyValues();
    std::vector<Param> params;
    if (from)
        addBeyond(params, *from, amongEmpty);
    addFilter(params);
    params.push_back(intParam(limit));
    params.push_back(intParam(std::max<std::int64_t>(skip, 0)));
    Result r = table_.run("SELECT " + table_.columns() + " FROM " + table_.table()
                              + where(from ? beyond(*from, forward, amongEmpty) : std::string())
                              + " ORDER BY " + orderBy(forward) + " LIMIT ? OFFSET ?",
                          params);
    const int count = PQntuples(r.get());
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(table_.readRow(r.get(), i));
    return rows;
}

std::optional<Row> ServerQuery::Seek(const Value &key)
{
    const TFieldDef &field = KeyField(table_, order_);
    const Value converted = KeyValue(field, key);
    std::vector<Param> params{fieldParam(field, converted)};
    addFilter(params);
    // On a unique field one row at most matches: ordering it would cost the
    // server a sort that the index cannot serve (it lacks the row id).
    const bool unique = table_.isUnique(order_.front());
    Result r = table_.run("SELECT " + table_.columns() + " FROM " + table_.table()
                              + where(QuoteIdent(field.Name) + " = ?")
                              + (unique ? std::string() : " ORDER BY " + orderBy(true))
                              + " LIMIT 1",
                          params);
    if (PQntuples(r.get()) == 0)
        return std::nullopt;
    return table_.readRow(r.get(), 0);
}

std::int64_t ServerQuery::Count()
{
    std::vector<Param> params;
    addFilter(params);
    Result r = table_.run("SELECT count(*) FROM " + table_.table() + where({}), params);
    return readInteger(r.get(), 0, 0);
}

std::int64_t ServerQuery::Position(const Row &row)
{
    const bool amongEmpty = holdsEmptyValues();
    std::vector<Param> params;
    addBeyond(params, row, amongEmpty);
    addFilter(params);
    Result r = table_.run("SELECT count(*) FROM " + table_.table()
                              + where(beyond(row, false, amongEmpty)),
                          params);
    return readInteger(r.get(), 0, 0);
}

// The columns of a table in the connection's current schema, in order:
// name, type, whether it is an identity column, the collation of text.
constexpr const char *kColumnsSql =
    "SELECT a.attname::text, a.atttypid::bigint, a.attidentity <> '',"
    " (SELECT l.collname::text FROM pg_catalog.pg_collation l WHERE l.oid = a.attcollation),"
    // Whether the field alone holds each value once at most.
    " EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = c.oid AND i.indisunique"
    " AND i.indnatts = 1 AND i.indkey[0] = a.attnum AND i.indpred IS NULL"
    " AND i.indexprs IS NULL)"
    " FROM pg_catalog.pg_attribute a"
    " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
    " WHERE c.relname = ? AND c.relkind IN ('r', 'p') AND c.relnamespace ="
    " (SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = pg_catalog.current_schema())"
    " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";

struct ServerLayout {
    std::map<std::string, std::string> settings; // the other keys of gatehold_meta
    std::vector<TFieldDef> fields;
    std::vector<bool> unique; // one per field: a unique index on it alone
    std::vector<std::string> collations; // one per field, "" for no text
    std::string rowId;
    std::string verifier;
};

ServerLayout readLayout(ServerConnection &c, const std::string &tableName)
{
    const auto notATable = [&](const std::string &why) {
        throw EDBEngineError(TDBErrorCode::NotATable,
                             "Table '" + c.name() + "' is not a Gatehold table: " + why);
    };
    Result columns = c.run(kColumnsSql, {Param{kText, tableName}}, true);
    const int count = PQntuples(columns.get());
    if (count == 0)
        raise(TDBErrorCode::TableNotFound, "Table '" + c.name() + "' not found");
    Result meta;
    try {
        meta = c.run("SELECT key, value FROM gatehold_meta WHERE table_name = ?",
                     {Param{kText, tableName}}, true);
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() != TDBErrorCode::TableNotFound)
            throw;
        notATable("the server has no gatehold_meta table");
    }
    ServerLayout layout;
    std::string format;
    for (int i = 0; i < PQntuples(meta.get()); ++i) {
        const std::string key = std::get<std::string>(readValue(meta.get(), i, 0));
        const std::string value = std::get<std::string>(readValue(meta.get(), i, 1));
        if (key == kFormatKey)
            format = value;
        else if (key == kVerifierKey)
            layout.verifier = value;
        else
            layout.settings[key] = value;
    }
    if (format.empty())
        notATable("gatehold_meta does not list it");
    if (format != std::to_string(kFormatVersion))
        notATable("format version " + format + ", where this program reads "
                  + std::to_string(kFormatVersion));
    for (int i = 0; i < count; ++i) {
        const std::string name = std::get<std::string>(readValue(columns.get(), i, 0));
        const Oid type = Oid(readInteger(columns.get(), i, 1));
        const bool identity = readInteger(columns.get(), i, 2) != 0;
        if (identity) {
            if (!layout.rowId.empty())
                notATable("more than one identity column");
            layout.rowId = name;
            if (name == kHiddenRowId)
                continue;
        }
        TFieldDef field;
        field.Name = name;
        switch (type) {
        case kInt8:
        case kInt4:
        case kInt2: field.DataType = identity ? ftAutoInc : ftInteger; break;
        case kText:
        case kVarchar: field.DataType = ftString; break;
        case kBytea: field.DataType = ftBlob; break;
        default: notATable("field '" + name + "' has a type this program does not read");
        }
        if (identity && field.DataType != ftAutoInc)
            notATable("identity column '" + name + "' is not an integer");
        const Value collation = readValue(columns.get(), i, 3);
        layout.collations.push_back(field.DataType == ftString
                                            && std::holds_alternative<std::string>(collation)
                                        ? std::get<std::string>(collation)
                                        : std::string());
        layout.unique.push_back(readInteger(columns.get(), i, 4) != 0);
        layout.fields.push_back(std::move(field));
    }
    if (layout.rowId.empty())
        notATable("it has no identity column");
    return layout;
}

std::unique_ptr<Table> openServerTable(const TableAddress &address, const OpenOptions &options)
{
    if (sodium_init() < 0)
        raise(TDBErrorCode::IOError, "Cannot start the password library (libsodium)");
    const std::string display = serverTableName(address.location, address.tableName);
    auto connection =
        std::make_unique<ServerConnection>(address.location, display, options.busyTimeoutMs);
    ServerLayout layout = readLayout(*connection, address.tableName);
    if (!layout.verifier.empty()) {
        bool open = false;
        for (const std::string &password : options.passwords)
            if ((open = Verifies(layout.verifier, password)))
                break;
        if (!open)
            raise(TDBErrorCode::InvalidPassword,
                  "Table '" + display + "' is protected, and no password of the session fits");
    }
    return std::make_unique<ServerTable>(std::move(connection), address.tableName, layout.rowId,
                                         std::move(layout.fields), std::move(layout.unique),
                                         std::move(layout.verifier), std::move(layout.settings));
}

std::string fieldSql(const TFieldDef &field)
{
    const std::string name = QuoteIdent(field.Name);
    switch (field.DataType) {
    case ftString: return name + " text COLLATE \"C\" NOT NULL DEFAULT ''";
    case ftBlob: return name + " bytea NOT NULL DEFAULT ''::bytea";
    case ftInteger: return name + " bigint NOT NULL DEFAULT " + std::to_string(field.Default);
    case ftAutoInc: return name + " bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    }
    return name;
}

void createServerTable(const TableAddress &address, const TTableDef &definition,
                       const std::string &verifier, const std::function<void(Table &)> &fill)
{
    const std::string &uri = address.location;
    const std::string &tableName = address.tableName;
    const std::string display = serverTableName(uri, tableName);
    CheckDefinition(display, definition);
    if (tableName.empty() || tableName.find('\0') != std::string::npos)
        throw EDatabaseError("Cannot create table '" + display + "': not a table name");
    for (const TFieldDef &f : definition.Fields)
        if (SameText(f.Name, kHiddenRowId))
            throw EDatabaseError("Cannot create table '" + display + "': '" + f.Name
                                 + "' cannot be a field name");

    auto connection = std::make_unique<ServerConnection>(uri, display, Session->BusyTimeout());
    ServerConnection &c = *connection;
    // Found out before anything is written; CREATE TABLE still refuses a
    // table that appears meanwhile.
    if (PQntuples(c.run(kColumnsSql, {Param{kText, tableName}}).get()) > 0)
        raise(TDBErrorCode::TableExists, "Cannot create table '" + display + "': it exists");

    const std::string table = QuoteIdent(tableName);
    std::string rowId = kHiddenRowId;
    std::string create;
    for (const TFieldDef &f : definition.Fields) {
        create += (create.empty() ? "" : ", ") + fieldSql(f);
        if (f.DataType == ftAutoInc)
            rowId = f.Name;
    }
    if (rowId == kHiddenRowId)
        create = QuoteIdent(kHiddenRowId) + " bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                 + create;
    // Holds the connection once the rows are written, until the end.
    std::unique_ptr<ServerTable> made;
    try {
        c.exec("BEGIN");
        c.exec("CREATE TABLE IF NOT EXISTS gatehold_meta (table_name text COLLATE \"C\" NOT NULL,"
               " key text COLLATE \"C\" NOT NULL, value text NOT NULL,"
               " PRIMARY KEY (table_name, key))");
        c.exec("CREATE TABLE " + table + " (" + create + ")");
        // Empty values first, as the queries order them. A row id after the
        // fields of an index that is not unique serves the order in full.
        for (const TIndexDef &index : definition.Indexes) {
            std::string columns;
            for (const std::string &field : data::SplitFieldNames(index.Fields)) {
                const int at = data::FindFieldDef(definition.Fields, field);
                columns += (columns.empty() ? "" : ", ")
                           + QuoteIdent(definition.Fields[std::size_t(at)].Name) + " NULLS FIRST";
            }
            if (!index.Unique)
                columns += ", " + QuoteIdent(rowId);
            c.exec(std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX ON " + table
                   + " (" + columns + ")");
        }
        // Facts left behind by a table dropped by other means give way.
        c.run("DELETE FROM gatehold_meta WHERE table_name = ?", {Param{kText, tableName}});
        const std::string insert =
            "INSERT INTO gatehold_meta (table_name, key, value) VALUES (?, ?, ?)";
        c.run(insert, {Param{kText, tableName}, Param{kText, kFormatKey},
                       Param{kText, std::to_string(kFormatVersion)}});
        if (!verifier.empty())
            c.run(insert, {Param{kText, tableName}, Param{kText, kVerifierKey},
                           Param{kText, verifier}});
        // The first rows go in with the table, in the same transaction.
        if (fill) {
            std::vector<bool> unique;
            for (const TFieldDef &f : definition.Fields) {
                bool alone = false;
                for (const TIndexDef &index : definition.Indexes)
                    alone = alone || (index.Unique && SameText(index.Fields, f.Name));
                unique.push_back(alone);
            }
            made = std::make_unique<ServerTable>(std::move(connection), tableName, rowId,
                                                 definition.Fields, std::move(unique), verifier,
                                                 std::map<std::string, std::string>());
            fill(*made);
        }
        c.exec("COMMIT");
    } catch (...) {
        c.rollback();
        throw;
    }
}

// At most this many rows are named for each kind of damage.
constexpr int kRowsNamed = 10;

// The fields of each index on the table, joined by ";", with its uniqueness.
std::vector<TIndexDef> readIndexes(ServerConnection &c, const std::string &tableName)
{
    Result r = c.run(
        "SELECT i.indisunique, (SELECT string_agg(a.attname::text, ';' ORDER BY k.n)"
        " FROM unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) JOIN pg_catalog.pg_attribute a"
        " ON a.attrelid = i.indrelid AND a.attnum = k.attnum)"
        " FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid"
        " WHERE c.relname = ? AND c.relnamespace = (SELECT n.oid FROM pg_catalog.pg_namespace n"
        " WHERE n.nspname = pg_catalog.current_schema())",
        {Param{kText, tableName}});
    std::vector<TIndexDef> indexes;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const engine::Value fields = readValue(r.get(), i, 1);
        if (const auto *names = std::get_if<std::string>(&fields))
            indexes.push_back({*names, readInteger(r.get(), i, 0) != 0});
    }
    return indexes;
}

std::vector<std::string> checkServerTable(const TableAddress &address, const TTableDef &needs)
{
    const std::string &uri = address.location;
    const std::string &tableName = address.tableName;
    const std::string display = serverTableName(uri, tableName);
    ServerConnection c(uri, display, Session->BusyTimeout());
    ServerLayout layout;
    try {
        layout = readLayout(c, tableName);
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() != TDBErrorCode::NotATable)
            throw;
        return {e.Message()};
    }
    std::vector<std::string> problems;
    const std::string table = QuoteIdent(tableName);
    const std::string rowId = QuoteIdent(layout.rowId);
    // Rows are named by their row id, which a users table shows as UserId.
    const auto report = [&](const Result &r, const std::string &problem, bool showValue) {
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            if (i == kRowsNamed) {
                problems.push_back("more rows where " + problem);
                return;
            }
            problems.push_back("row " + std::to_string(readInteger(r.get(), i, 0)) + ": " + problem
                               + (showValue ? ": " + std::to_string(readInteger(r.get(), i, 1))
                                            : ""));
        }
    };
    for (const TFieldDef &need : needs.Fields) {
        const int index = data::FindFieldDef(layout.fields, need.Name);
        if (index < 0)
            continue;
        const TFieldDef &field = layout.fields[std::size_t(index)];
        const std::string name = QuoteIdent(field.Name);
        report(c.run("SELECT " + rowId + " FROM " + table + " WHERE " + name + " IS NULL ORDER BY "
                         + rowId + " LIMIT ?",
                     {intParam(kRowsNamed + 1)}),
               data::EmptyValueProblem(need), false);
        if (data::HasRange(need) && field.DataType == ftInteger)
            report(c.run("SELECT " + rowId + ", " + name + " FROM " + table + " WHERE " + name
                             + " < ? OR " + name + " > ? ORDER BY " + rowId + " LIMIT ?",
                         {intParam(need.Min), intParam(need.Max), intParam(kRowsNamed + 1)}),
                   data::OutOfRangeProblem(need), true);
    }
    for (const TFieldDef &need : needs.Fields) {
        if (std::string problem = data::FieldProblem(layout.fields, need); !problem.empty()) {
            problems.push_back(std::move(problem));
            continue;
        }
        // Other collations order names as the server's language rules do,
        // not as a table file does.
        const std::size_t index = std::size_t(data::FindFieldDef(layout.fields, need.Name));
        const std::string &collation = layout.collations[index];
        if (!collation.empty() && collation != "C" && collation != "POSIX")
            problems.push_back("'" + need.Name + "' orders by the collation '" + collation
                               + "', not byte by byte (\"C\")");
    }
    // The indexes that serve an order end with the row id, which breaks ties.
    const std::vector<TIndexDef> indexes = readIndexes(c, tableName);
    for (const TIndexDef &need : needs.Indexes) {
        bool found = false;
        for (const TIndexDef &index : indexes)
            found = found
                    || ((SameText(index.Fields, need.Fields)
                         || SameText(index.Fields, need.Fields + ";" + layout.rowId))
                        && (index.Unique || !need.Unique));
        if (!found)
            problems.push_back(std::string("lacks ") + (need.Unique ? "a unique" : "an")
                               + " index on '" + need.Fields + "'");
    }
    return problems;
}

bool isServerTableProtected(const TableAddress &address)
{
    ServerConnection c(address.location, serverTableName(address.location, address.tableName),
                       Session->BusyTimeout());
    return !readLayout(c, address.tableName).verifier.empty();
}

class ServerDriver final : public Driver {
public:
    bool Serves(const std::string &location) const override
    {
        return location.starts_with("postgresql://") || location.starts_with("postgres://");
    }
    std::string DisplayName(const TableAddress &address) const override
    {
        return serverTableName(address.location, address.tableName);
    }
    std::string DisplayLocation(const std::string &location) const override
    {
        return withoutPassword(location);
    }
    std::unique_ptr<Table> Open(const TableAddress &address, const OpenOptions &options) override
    {
        return openServerTable(address, options);
    }
    void Create(const TableAddress &address, const TTableDef &definition,
                const std::string &verifier, const std::function<void(Table &)> &fill) override
    {
        createServerTable(address, definition, verifier, fill);
    }
    std::vector<std::string> Check(const TableAddress &address, const TTableDef &needs) override
    {
        return checkServerTable(address, needs);
    }
    bool IsProtected(const TableAddress &address) override
    {
        return isServerTableProtected(address);
    }
};

} // namespace

std::shared_ptr<Driver> MakeServerDriver()
{
    return std::make_shared<ServerDriver>();
}

} // namespace gatehold::engine
