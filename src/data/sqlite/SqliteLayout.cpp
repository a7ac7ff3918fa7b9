#include "sqlite/SqliteLayout_p.h"

#include "Strings.h"
#include "TableRules_p.h"

#include <sodium.h>

namespace gatehold::sqlite {

using engine::IsReservedName;

namespace {

[[noreturn]] void notATable(const Connection &c, const std::string &what)
{
    Raise(TDBErrorCode::NotATable, "Table '" + c.fileName() + "' " + what);
}

TFieldType fieldType(const Connection &c, const std::string &name, const std::string &declared,
                     bool primaryKey, bool notNull)
{
    // Empty values would break the order a cursor relies on, so every field
    // of our tables is NOT NULL; the row id alias cannot be NULL anyway.
    if (SameText(declared, "INTEGER") && primaryKey)
        return ftAutoInc;
    if (!notNull)
        notATable(c, "is not a Gatehold table: field '" + name + "' allows empty (NULL) values");
    if (SameText(declared, "TEXT"))
        return ftString;
    if (SameText(declared, "INTEGER"))
        return ftInteger;
    if (SameText(declared, "BLOB"))
        return ftBlob;
    notATable(c, "is not a Gatehold table: field '" + name + "' has the unknown type '" + declared
                     + "'");
}

} // namespace

FileLayout ReadLayout(const Connection &c)
{
    FileLayout layout;
    {
        Statement header(c, "SELECT application_id, user_version"
                            " FROM pragma_application_id, pragma_user_version");
        if (!header.step() || header.columnInt(0) != kApplicationId)
            notATable(c, "is not a Gatehold table file");
        const auto version = header.columnInt(1);
        if (version != kFormatVersion)
            notATable(c, "has format version " + std::to_string(version)
                             + ", which this version of Gatehold does not read (it reads "
                             + std::to_string(kFormatVersion) + ")");
    }
    {
        Statement meta(c, "SELECT count(*) FROM sqlite_schema"
                          " WHERE type = 'table' AND name = 'gatehold_meta'");
        Statement data(c, "SELECT wr, strict FROM pragma_table_list"
                          " WHERE schema = 'main' AND name = 'data' AND type = 'table'");
        if (!meta.step() || meta.columnInt(0) != 1 || !data.step())
            notATable(c, "is not a Gatehold table: its data or metadata is missing");
        // A cursor finds rows by their row id, which a WITHOUT ROWID table lacks.
        if (data.columnInt(0) != 0)
            notATable(c, "is not a Gatehold table: its rows have no row id");
        // A cursor walks rows in the order of their values as they read; a
        // field holding another type (a fraction, bytes for text) would break it.
        if (data.columnInt(1) == 0)
            notATable(c, "is not a Gatehold table: its fields do not keep to their types");
    }
    Statement fields(c, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('data')"
                        " ORDER BY cid");
    int primaryKeys = 0;
    while (fields.step()) {
        TFieldDef field;
        field.Name = fields.columnBytes(0);
        if (IsReservedName(field.Name))
            notATable(c, "is not a Gatehold table: field name '" + field.Name + "' is reserved");
        const bool primaryKey = fields.columnInt(3) != 0;
        primaryKeys += primaryKey;
        field.DataType = fieldType(c, field.Name, fields.columnBytes(1), primaryKey,
                                   fields.columnInt(2) != 0);
        layout.fields.push_back(std::move(field));
    }
    if (primaryKeys > 1)
        for (TFieldDef &field : layout.fields)
            if (field.DataType == ftAutoInc)
                notATable(c, "is not a Gatehold table: its key has more than one field");
    if (layout.fields.empty())
        notATable(c, "is not a Gatehold table: it has no fields");

    Statement verifier(c, "SELECT value FROM gatehold_meta WHERE key = ?");
    verifier.bindText(kVerifierKey);
    if (verifier.step()) {
        layout.verifier = verifier.columnBytes(0);
        if (layout.verifier.size() >= crypto_pwhash_STRBYTES
            || layout.verifier.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) != 0)
            notATable(c, "is damaged: its password verifier is unreadable");
    }
    Statement settings(c, "SELECT key, value FROM gatehold_meta WHERE key <> ?");
    settings.bindText(kVerifierKey);
    while (settings.step()) {
        std::string key = settings.columnBytes(0);
        if (key == engine::kProtectedMarkKey)
            layout.markedProtected = true;
        else
            layout.settings[std::move(key)] = settings.columnBytes(1);
    }
    return layout;
}

std::vector<TIndexDef> ReadIndexes(const Connection &c)
{
    std::vector<TIndexDef> indexes;
    Statement list(c, "SELECT name, \"unique\" FROM pragma_index_list('data')");
    Statement columns(c, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
    while (list.step()) {
        TIndexDef index;
        index.Unique = list.columnInt(1) != 0;
        const std::string name = list.columnBytes(0);
        ResetGuard guard(columns);
        columns.bindText(name);
        while (columns.step())
            index.Fields += (index.Fields.empty() ? "" : ";") + columns.columnBytes(0);
        indexes.push_back(std::move(index));
    }
    return indexes;
}

} // namespace gatehold::sqlite
