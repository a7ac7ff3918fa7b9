// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "sqlite/SqliteLayout_p.h"

#include "Strings.h"
#include "TableRules_p.h"
#include "Verifier_p.h"

#include <sodium.h>

namespace gatehold::sqlite {

using engine::ArgonParametersProblem;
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
    // Plain PRAGMA statements, not the pragma_* table functions: each of
    // those declares a virtual table on the new connection, which cost more
    // than the rest of the look together. Every statement here runs once.
    //
    // The first statement stays on its row until the end, which keeps one
    // read transaction open: every read below sees the same state of the
    // file, and the file's lock is taken once rather than for each read.
    Statement header(c, "PRAGMA application_id", Statement::Once);
    if (!header.step() || header.columnInt(0) != kApplicationId)
        notATable(c, "is not a Gatehold table file");
    {
        Statement format(c, "PRAGMA user_version", Statement::Once);
        const auto version = format.step() ? format.columnInt(0) : 0;
        if (version != kFormatVersion)
            notATable(c, "has format version " + std::to_string(version)
                             + ", which this version of Gatehold does not read (it reads "
                             + std::to_string(kFormatVersion) + ")");
    }
    {
        // Names compared exactly, as SQLite keeps them: schema, name, type,
        // ncol, wr, strict.
        Statement tables(c, "PRAGMA main.table_list", Statement::Once);
        bool meta = false, data = false, withoutRowId = false, strict = false;
        while (tables.step()) {
            if (tables.columnBytes(2) != "table")
                continue;
            const std::string name = tables.columnBytes(1);
            if (name == kMetaTable) {
                meta = true;
            } else if (name == kDataTable) {
                data = true;
                withoutRowId = tables.columnInt(4) != 0;
                strict = tables.columnInt(5) != 0;
            }
        }
        if (!meta || !data)
            notATable(c, "is not a Gatehold table: its data or metadata is missing");
        // A cursor finds rows by their row id, which a WITHOUT ROWID table lacks.
        if (withoutRowId)
            notATable(c, "is not a Gatehold table: its rows have no row id");
        // A cursor walks rows in the order of their values as they read; a
        // field holding another type (a fraction, bytes for text) would break it.
        if (!strict)
            notATable(c, "is not a Gatehold table: its fields do not keep to their types");
    }
    {
        // cid, name, type, notnull, dflt_value, pk; in field order.
        Statement fields(c, "PRAGMA main.table_info(data)", Statement::Once);
        int primaryKeys = 0;
        while (fields.step()) {
            TFieldDef field;
            field.Name = fields.columnBytes(1);
            if (IsReservedName(field.Name))
                notATable(c, "is not a Gatehold table: field name '" + field.Name
                                 + "' is reserved");
            const bool primaryKey = fields.columnInt(5) != 0;
            primaryKeys += primaryKey;
            field.DataType = fieldType(c, field.Name, fields.columnBytes(2), primaryKey,
                                       fields.columnInt(3) != 0);
            layout.fields.push_back(std::move(field));
        }
        if (primaryKeys > 1)
            for (TFieldDef &field : layout.fields)
                if (field.DataType == ftAutoInc)
                    notATable(c, "is not a Gatehold table: its key has more than one field");
        if (layout.fields.empty())
            notATable(c, "is not a Gatehold table: it has no fields");
    }

    // The verifier, the protection mark and the settings in one read. Only
    // a text key names the verifier or the mark, as a comparison in SQL with
    // a text value would have it.
    Statement meta(c, "SELECT key, value FROM gatehold_meta", Statement::Once);
    while (meta.step()) {
        std::string key = meta.columnBytes(0);
        const bool text = sqlite3_column_type(meta.get(), 0) == SQLITE_TEXT;
        if (text && key == kVerifierKey) {
            layout.verifier = meta.columnBytes(1);
            if (layout.verifier.size() >= crypto_pwhash_STRBYTES
                || layout.verifier.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) != 0)
                notATable(c, "is damaged: its password verifier is unreadable");
            if (const std::string problem = ArgonParametersProblem(layout.verifier);
                !problem.empty())
                notATable(c, "is damaged: its password verifier " + problem);
        } else if (key == engine::kProtectedMarkKey) {
            layout.markedProtected = true;
        } else {
            layout.settings[std::move(key)] = meta.columnBytes(1);
        }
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
