// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataSet.h"

#include "DataSetPrivate_p.h"
#include "DataSource.h"
#include "DataSource_p.h"
#include "DBErrors.h"
#include "Engine.h"
#include "Exceptions.h"
#include "Strings.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace gatehold {

using engine::Row;
using engine::Value;

// CheckActive comes first, so a closed dataset raises EDatabaseError instead of dereferencing a
// null table.
engine::Table &TDataSet::EngineTable() const
{
    CheckActive();
    return *d->table;
}

TDataSet::TDataSet(TComponent *owner) : TComponent(owner), d(std::make_unique<Private>(this)) {}

TDataSet::~TDataSet()
{
    // Close runs first, so the sources hear of the close while they are still bound; each source's
    // back-pointer is then cleared, so a source that outlives the dataset never reaches the freed
    // object.
    Close();
    for (TDataSource *source : d->sources)
        source->d->dataSet = nullptr;
}

bool TDataSet::Active() const noexcept { return d->state != dsInactive; }

TDataSetState TDataSet::State() const noexcept { return d->state; }

void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (!active) {
        Close();
        return;
    }
    // Table, fields, order and prepared query are built in that order; if any step throws, all of
    // them are dropped and TableClosed runs before rethrowing, so the state stays dsInactive with
    // nothing half open.
    try {
        d->table = OpenTable();
        const auto &defs = d->table->Fields();
        for (std::size_t i = 0; i < defs.size(); ++i)
            d->fields.push_back(std::unique_ptr<TField>(new TField(this, int(i), defs[i])));
        d->order = OrderFields(*d->table);
        d->query = d->table->Prepare(d->order, d->activeFilter());
    } catch (...) {
        d->query.reset();
        d->fields.clear();
        d->table.reset();
        TableClosed();
        throw;
    }
    // No row has been read yet; sync reads the first one when something first asks for it.
    d->fetched = false;
    d->setState(dsBrowse);
    d->rowsChanged();
    d->notifyData(nullptr);
}

void TDataSet::Close() noexcept
{
    if (!Active())
        return;
    d->query.reset();
    d->table.reset();
    d->current.reset();
    d->buffer = {};
    d->modified.clear();
    d->fetched = false;
    d->bof = d->eof = false;
    d->recNo.reset();
    d->count.reset();
    d->anchors.clear();
    TableClosed();
    // The state becomes inactive before listeners are told, and the fields are cleared only after
    // they have all heard.
    d->state = dsInactive;
    // Listeners hear of the close while the fields still exist: they are
    // found by name and read empty, as in an empty dataset.
    d->notifyClosed();
    d->fields.clear();
}

void TDataSet::CheckActive() const
{
    // Example: a dataset named "Users" gives "Cannot perform this operation on a closed dataset
    // (Users)"; an unnamed one gets no parentheses.
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset"
                             + (Name().empty() ? std::string() : " (" + Name() + ")"));
}

void TDataSet::First()
{
    // checkBrowseMode posts or cancels a pending edit before the move, as the header promises.
    d->checkBrowseMode();
    d->jump(true);
}

void TDataSet::Last()
{
    d->checkBrowseMode();
    d->jump(false);
}

void TDataSet::Next()
{
    d->checkBrowseMode();
    d->step(true);
}

void TDataSet::Prior()
{
    d->checkBrowseMode();
    d->step(false);
}

bool TDataSet::Eof()
{
    CheckActive();
    // Rows are read lazily, so sync makes the current row known before the flag is read.
    d->sync();
    return d->eof;
}

bool TDataSet::Bof()
{
    CheckActive();
    d->sync();
    return d->bof;
}

bool TDataSet::IsEmpty()
{
    CheckActive();
    d->sync();
    // After sync, no current row means the filter let nothing through.
    return !d->current;
}

void TDataSet::Edit()
{
    CheckActive();
    if (d->state == dsEdit || d->state == dsInsert)
        return;
    d->sync();
    if (!d->current) {
        Insert();
        return;
    }
    // Edit what the file holds now, not what was read a while ago.
    auto fresh = d->table->Fetch(d->current->rowId);
    if (!fresh)
        throw EDBEngineError(TDBErrorCode::RecordDeleted,
                             "Table '" + d->table->FileName()
                                 + "': the row was deleted by someone else");
    d->current = fresh;
    d->original = *fresh;
    d->buffer = std::move(*fresh);
    d->modified.assign(d->fields.size(), false);
    d->setState(dsEdit);
    d->notifyData(nullptr);
}

void TDataSet::Insert()
{
    d->checkBrowseMode();
    // The new row has id 0 until Insert gives it one, and each value is default-constructed; no
    // flag is set, so fields never assigned are left out of the write.
    d->buffer = Row{0, std::vector<Value>(d->fields.size())};
    d->modified.assign(d->fields.size(), false);
    d->setState(dsInsert);
    d->notifyData(nullptr);
}

namespace {

// Example: values {42, "ann", another alternative} become {"42", "ann", ""}: integers in decimal,
// strings as they are, anything else empty.
std::vector<std::string> texts(const std::vector<Value> &values)
{
    std::vector<std::string> out;
    out.reserve(values.size());
    for (const Value &v : values) {
        if (const auto *i = std::get_if<std::int64_t>(&v))
            out.push_back(std::to_string(*i));
        else if (const auto *s = std::get_if<std::string>(&v))
            out.push_back(*s);
        else
            out.emplace_back();
    }
    return out;
}

} // namespace

void TDataSet::SetWriteObserver(TWriteObserver observer)
{
    d->observer = std::move(observer);
}

void TDataSet::Post()
{
    CheckActive();
    if (d->state != dsEdit && d->state != dsInsert)
        throw EDatabaseError("Cannot post: the dataset is not in edit or insert mode");
    // Sources are told first, so controls can put what they hold into the buffer before the
    // changes are gathered.
    d->notifyUpdate();
    std::vector<Value> changes(d->fields.size());
    // Only assigned fields carry a value into `changes`; the rest keep their default.
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (d->modified[i])
            changes[i] = d->buffer.values[i];
    const bool inserting = d->state == dsInsert;
    const bool writes =
        inserting || std::find(d->modified.begin(), d->modified.end(), true) != d->modified.end();
    std::int64_t rowId = d->buffer.rowId;
    // rowId is captured by reference, so an insert's new id reaches the re-read below.
    const auto write = [&] {
        if (inserting)
            rowId = d->table->Insert(changes);
        else
            d->table->Update(rowId, d->original, changes);
    };
    if (!d->observer) {
        write();
    } else {
        // With an observer, the write and the observer's call share one transaction. For an edit,
        // `after` is the original row with the changes laid over it; for an insert, it is the
        // changes alone, with unassigned fields read as empty.
        d->table->Transaction([&] {
            write();
            TRowWrite told;
            std::vector<Value> after = inserting ? std::vector<Value>(changes.size())
                                                 : d->original.values;
            for (std::size_t i = 0; i < changes.size(); ++i)
                if (d->modified[i])
                    after[i] = changes[i];
            if (!inserting)
                told.Before = texts(d->original.values);
            told.After = texts(after);
            d->observer(told);
        });
    }
    // The write is committed: whatever the re-read does, the dataset must
    // leave edit or insert state, or a second Post would write it again.
    std::optional<Row> fresh;
    bool reread = true;
    try {
        // A failed re-read is swallowed here, because the write has already committed.
        fresh = d->table->Fetch(rowId);
    } catch (const EDatabaseError &) {
        reread = false;
    }
    // An edit that changed nothing wrote nothing, so nothing noticed the row
    // was gone; refuse it as a write would be refused.
    if (reread && !fresh && !writes)
        throw EDBEngineError(TDBErrorCode::RecordDeleted,
                             "Table '" + d->table->FileName()
                                 + "': the row was deleted by someone else");
    if (!reread) {
        // What was written is what is known of the row until it is read
        // again; an auto-increment field is the row id.
        fresh = std::move(d->buffer);
        fresh->rowId = rowId;
        for (std::size_t i = 0; i < d->fields.size(); ++i)
            if (d->fields[i]->DataType() == ftAutoInc)
                fresh->values[i] = rowId;
    }
    d->moveTo(std::move(fresh), false, false);
    if (!d->current)
        d->fetched = false; // the new row is gone already: the first row is current
    d->buffer = {};
    d->modified.clear();
    d->setState(dsBrowse);
    d->rowsChanged();
    d->notifyData(nullptr);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    // The current row is untouched; only the pending values and flags are dropped.
    d->buffer = {};
    d->modified.clear();
    d->setState(dsBrowse);
    d->notifyData(nullptr);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting during an insert only discards the new row; nothing is written.
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the row is deleted.
    Cancel();
    d->sync();
    if (!d->current)
        throw EDatabaseError("Cannot delete from an empty dataset");
    // The row is copied before the delete, because moveBeyond needs it to find the neighbour to
    // move to.
    const Row removed = *d->current;
    if (!d->observer) {
        d->table->Delete(removed.rowId);
    } else {
        d->table->Transaction([&] {
            d->table->Delete(removed.rowId);
            d->observer(TRowWrite{texts(removed.values), std::nullopt});
        });
    }
    // The place is taken before rowsChanged runs, so moveBeyond gets the removed row's place.
    const std::optional<std::int64_t> place = d->recNo;
    d->rowsChanged();
    d->moveBeyond(removed, place);
    d->notifyData(nullptr);
}

void TDataSet::Refresh()
{
    d->checkBrowseMode();
    d->sync();
    d->rowsChanged();
    if (d->current) {
        // The row is re-read by its id; when it is gone, moveBeyond moves on from a copy of it
        // with no known place.
        if (auto fresh = d->table->Fetch(d->current->rowId))
            d->current = std::move(fresh);
        else
            d->moveBeyond(Row(*d->current), std::nullopt);
    } else {
        d->fetched = false; // rows may have come since
    }
    d->notifyData(nullptr);
}

std::string TDataSet::Filter() const { return d->filterText; }

bool TDataSet::Filtered() const noexcept { return d->filtered; }

void TDataSet::SetFilter(const std::string &filter)
{
    if (filter == d->filterText)
        return;
    // Parsing comes first, so a malformed text throws before anything changes.
    auto tree = data::ParseFilter(filter);
    if (Active() && d->filtered) {
        d->checkBrowseMode();
        // The query is prepared before the text is stored, so unknown field names throw and the
        // old filter stays in force. While closed or unfiltered, the text is only stored.
        d->query = d->table->Prepare(d->order, tree.get());
        d->fetched = false;
    }
    d->filterText = filter;
    d->filterTree = std::move(tree);
    if (Active() && d->filtered) {
        d->rowsChanged();
        d->notifyData(nullptr);
    }
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == d->filtered)
        return;
    if (Active())
        d->checkBrowseMode();
    // Without a filter text the rows seen stay the same: nothing to read
    // again, nothing to tell.
    if (!d->filterTree) {
        d->filtered = filtered;
        return;
    }
    if (Active()) {
        d->query = d->table->Prepare(d->order, filtered ? d->filterTree.get() : nullptr);
        d->fetched = false;
    }
    d->filtered = filtered;
    if (Active()) {
        d->rowsChanged();
        d->notifyData(nullptr);
    }
}

int TDataSet::RecordCount()
{
    CheckActive();
    // The engine's 64-bit total is capped at INT_MAX.
    return int(std::min<std::int64_t>(d->total(), INT_MAX));
}

int TDataSet::RecNo()
{
    CheckActive();
    if (d->state == dsInsert)
        return 0;
    d->sync();
    if (!d->current)
        return 0;
    // The place is computed once and cached, and it is also kept as an anchor so that reads near
    // it are cheap. Example: a cached place of 0 gives RecNo 1.
    if (!d->recNo) {
        d->recNo = d->query->Position(*d->current);
        d->anchors.insert_or_assign(*d->recNo, *d->current);
    }
    return int(std::min<std::int64_t>(*d->recNo + 1, INT_MAX));
}

void TDataSet::SetRecNo(int recNo)
{
    d->checkBrowseMode();
    // This is done in 64 bits so that INT_MIN - 1 cannot overflow. Example: recNo 0 gives place
    // -1, nothing is read, and the error says "no row at place 0 (of N)".
    const std::int64_t place = std::int64_t(recNo) - 1;
    std::vector<Row> rows;
    if (place >= 0)
        rows = d->readAt(place, 1);
    if (rows.empty())
        throw EDatabaseError("There is no row at place " + std::to_string(recNo) + " (of "
                             + std::to_string(d->total()) + ")");
    d->moveTo(std::move(rows.front()), false, false);
    // The place is known here, so it is cached without calling Position.
    d->recNo = place;
    d->notifyData(nullptr);
}

bool TDataSet::CanMove(bool forward)
{
    CheckActive();
    d->sync();
    // With no current row, there is nowhere to step from, so the result is false.
    return d->current && d->query->Step(&*d->current, forward);
}

std::vector<TRowText> TDataSet::ReadRows(int first, int count)
{
    CheckActive();
    std::vector<TRowText> out;
    // A negative start or a non-positive count gives an empty result without touching the engine.
    if (first < 0 || count <= 0)
        return out;
    for (Row &row : d->readAt(first, count)) {
        TRowText text;
        text.RowId = row.rowId;
        text.Values.reserve(row.values.size());
        for (Value &v : row.values) {
            if (const auto *i = std::get_if<std::int64_t>(&v))
                text.Values.push_back(std::to_string(*i));
            else if (auto *bytes = std::get_if<std::string>(&v))
                text.Values.push_back(std::move(*bytes));
            else
                text.Values.emplace_back();
        }
        out.push_back(std::move(text));
    }
    return out;
}

int TDataSet::FieldCount() const { return int(d->fields.size()); }

// While a close is told, the fields are still there to be found, reading
// empty; a closed dataset has none.
void TDataSet::CheckFields() const
{
    // Only when no field exists does closedness raise, so fields stay reachable while a close is
    // being told.
    if (d->fields.empty())
        CheckActive();
}

TField &TDataSet::Fields(int index) const
{
    CheckFields();
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError("Field index " + std::to_string(index) + " out of range");
    return *d->fields[std::size_t(index)];
}

TField *TDataSet::FindField(const std::string &name) const
{
    // The search is linear, and the first match in field order wins.
    for (const auto &field : d->fields)
        if (SameText(field->FieldName(), name))
            return field.get();
    return nullptr;
}

TField &TDataSet::FieldByName(const std::string &name) const
{
    CheckFields();
    if (TField *field = FindField(name))
        return *field;
    throw EDatabaseError("Field '" + name + "' not found");
}

int TDataSet::DataSourceCount() const { return int(d->sources.size()); }

// std::vector::at throws std::out_of_range for an index outside the bound sources.
TDataSource *TDataSet::DataSources(int index) const { return d->sources.at(std::size_t(index)); }

void TDataSet::OrderChanged()
{
    if (!Active())
        return;
    d->checkBrowseMode();
    // The new order is prepared before it is stored, so a failed Prepare leaves the old order and
    // query in force.
    auto order = OrderFields(*d->table);
    d->query = d->table->Prepare(order, d->activeFilter());
    d->order = std::move(order);
    d->rowsChanged();
    d->notifyData(nullptr);
}

bool TDataSet::Seek(const std::string *text, const long long *number)
{
    d->checkBrowseMode();
    // `number` is dereferenced whenever `text` is null, so one of them must be non-null.
    const Value key = text ? Value(*text) : Value(std::int64_t(*number));
    auto row = d->query->Seek(key);
    if (!row)
        return false;
    d->moveTo(std::move(row), false, false);
    // After a seek the place is unknown, so RecNo computes it again when asked.
    d->recNo.reset();
    d->notifyData(nullptr);
    return true;
}

void TDataSet::DetachSource(TDataSource *source) noexcept
{
    auto &sources = d->sources;
    // Every occurrence of `source` is removed; a source that is not bound leaves the list
    // unchanged.
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

} // namespace gatehold
