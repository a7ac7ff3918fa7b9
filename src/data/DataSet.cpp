#include "DataSet.h"

#include "DataSource.h"
#include "DBErrors.h"
#include "Engine.h"
#include "Exceptions.h"
#include "Strings.h"

#include <QPointer>

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <optional>

namespace gatehold {

using engine::Row;
using engine::Value;

struct TDataSet::Private {
    TDataSet *q;
    std::unique_ptr<engine::Table> table;
    std::unique_ptr<engine::Query> query; // declared after `table`: released first
    std::vector<std::unique_ptr<TField>> fields;
    std::vector<int> order;
    TDataSetState state = dsInactive;

    std::string filterText;
    std::unique_ptr<data::FilterNode> filterTree;
    bool filtered = false;

    // The current row, or none in an empty dataset. Opening and filtering
    // only promise the first row; it is read when first needed, so opening
    // reads no rows.
    std::optional<Row> current;
    bool fetched = false;
    bool bof = false, eof = false;
    Row buffer;   // the row being edited or inserted
    Row original; // the row as an edit found it: a post writes only over that
    std::vector<bool> modified;

    // What is known of places in the order, until the rows change: the
    // current row's place, the count, and rows read at known places, from
    // which neighbouring places are reached without counting from an end.
    std::optional<std::int64_t> recNo; // from 0
    std::optional<std::int64_t> count;
    std::map<std::int64_t, Row> anchors;

    std::vector<TDataSource *> sources;
    TWriteObserver observer;

    explicit Private(TDataSet *owner) : q(owner) {}

    const data::FilterNode *activeFilter() const { return filtered ? filterTree.get() : nullptr; }

    void sync()
    {
        if (fetched)
            return;
        current = query->Step(nullptr, true);
        fetched = true;
        bof = true;
        eof = !current;
        recNo = current ? std::optional<std::int64_t>(0) : std::nullopt;
    }

    void moveTo(std::optional<Row> row, bool atStart, bool atEnd)
    {
        current = std::move(row);
        fetched = true;
        bof = atStart;
        eof = atEnd;
    }

    // To the first row (forward) or the last.
    void jump(bool forward)
    {
        auto row = query->Step(nullptr, forward);
        const bool empty = !row;
        moveTo(std::move(row), forward || empty, !forward || empty);
        if (empty)
            recNo.reset();
        else if (forward)
            recNo = 0;
        else
            recNo = count ? std::optional<std::int64_t>(*count - 1) : std::nullopt;
        notifyData(nullptr);
    }

    // One row on (forward) or back; at the end the cursor stays and Eof (or
    // Bof) turns true.
    void step(bool forward)
    {
        sync();
        std::optional<Row> row;
        if (current)
            row = query->Step(&*current, forward);
        if (!row) {
            (forward ? eof : bof) = true;
            return;
        }
        moveTo(std::move(row), false, false);
        if (recNo)
            *recNo += forward ? 1 : -1;
        notifyData(nullptr);
    }

    // Past a row that is gone: the next one, which takes its place, or else
    // the one before. Its place in the order is still known, so its
    // neighbours are.
    void moveBeyond(const Row &gone, std::optional<std::int64_t> place)
    {
        if (auto next = query->Step(&gone, true)) {
            moveTo(std::move(next), false, false);
            recNo = place;
        } else {
            auto prior = query->Step(&gone, false);
            const bool empty = !prior;
            moveTo(std::move(prior), empty, true);
            recNo = place && !empty ? std::optional<std::int64_t>(*place - 1) : std::nullopt;
        }
    }

    // The rows changed: nothing known of places holds any more.
    void rowsChanged()
    {
        recNo.reset();
        count.reset();
        anchors.clear();
        for (const QPointer<TDataSource> &source : listeners())
            if (source)
                emit source->DataSetChanged();
    }

    std::int64_t total()
    {
        if (!count)
            count = query->Count();
        return *count;
    }

    // Up to `n` rows from place `first` on, reached from whichever known
    // place (an end, or a row read before) has the fewest rows between.
    std::vector<Row> readAt(std::int64_t first, std::int64_t n)
    {
        const std::int64_t last = first + n - 1;
        // A row known inside the window (the current one, most often): the
        // rows before it and after it are its neighbours.
        if (auto inside = anchors.lower_bound(first);
            inside != anchors.end() && inside->first <= last) {
            const std::int64_t at = inside->first;
            const Row known = inside->second;
            std::vector<Row> rows = query->Range(&known, false, 0, at - first);
            std::reverse(rows.begin(), rows.end());
            rows.push_back(known);
            for (Row &row : query->Range(&known, true, 0, last - at))
                rows.push_back(std::move(row));
            // Fewer rows before it than its place says: places are not what
            // they were, and the ends are asked instead.
            if (std::int64_t(rows.size()) == n || at - first == 0)
                return remember(first, std::move(rows));
            anchors.clear();
        }
        const Row *from = nullptr;
        bool forward = true;
        std::int64_t skip = first;
        const auto consider = [&](const Row *row, bool ahead, std::int64_t passed) {
            if (passed < skip) {
                from = row;
                forward = ahead;
                skip = passed;
            }
        };
        consider(nullptr, false, total() - 1 - last);
        if (auto above = anchors.lower_bound(last + 1); above != anchors.end())
            consider(&above->second, false, above->first - last - 1);
        if (auto below = anchors.lower_bound(first); below != anchors.begin()) {
            --below;
            consider(&below->second, true, first - below->first - 1);
        }
        std::vector<Row> rows = query->Range(from, forward, skip, n);
        if (!forward)
            std::reverse(rows.begin(), rows.end());
        return remember(first, std::move(rows));
    }

    // Rows read from place `first` on: their first and last places are known.
    std::vector<Row> remember(std::int64_t first, std::vector<Row> rows)
    {
        if (anchors.size() > 1024)
            anchors.clear();
        if (!rows.empty()) {
            anchors.insert_or_assign(first, rows.front());
            anchors.insert_or_assign(first + std::int64_t(rows.size()) - 1, rows.back());
        }
        return rows;
    }

    // In edit or insert state: post what changed, or cancel when nothing did.
    void checkBrowseMode()
    {
        q->CheckActive();
        if (state != dsEdit && state != dsInsert)
            return;
        notifyUpdate();
        if (std::find(modified.begin(), modified.end(), true) != modified.end())
            q->Post();
        else
            q->Cancel();
    }

    const Value &value(int index)
    {
        static const Value empty;
        if (state == dsEdit || state == dsInsert)
            return buffer.values[std::size_t(index)];
        if (state == dsInactive)
            return empty;
        sync();
        return current ? current->values[std::size_t(index)] : empty;
    }

    // A copy that notices a source destroyed by another's handler meanwhile.
    std::vector<QPointer<TDataSource>> listeners() const
    {
        return {sources.begin(), sources.end()};
    }

    void setState(TDataSetState s)
    {
        if (state == s)
            return;
        state = s;
        for (const QPointer<TDataSource> &source : listeners())
            if (source)
                emit source->StateChanged();
    }

    // Word of a close: each listener hears it whatever another one does, and
    // nothing a listener throws leaves the close.
    void notifyClosed() noexcept
    {
        for (const QPointer<TDataSource> &source : listeners()) {
            try {
                if (source)
                    emit source->StateChanged();
                if (source)
                    emit source->DataSetChanged();
                if (source)
                    emit source->DataChanged(nullptr);
            } catch (...) {
                // The dataset is closed either way; a control that failed to
                // repaint an empty row has nothing to tell its caller.
            }
        }
    }

    void notifyData(TField *field)
    {
        for (const QPointer<TDataSource> &source : listeners())
            if (source)
                emit source->DataChanged(field);
    }

    void notifyUpdate()
    {
        for (const QPointer<TDataSource> &source : listeners())
            if (source)
                emit source->UpdateData();
    }
};

// TField

TField::TField(TDataSet *dataSet, int index, TFieldDef def)
    : dataSet_(dataSet), index_(index), def_(std::move(def))
{
}

std::string TField::AsString() const
{
    const Value &v = dataSet_->d->value(index_);
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (const auto *s = std::get_if<std::string>(&v))
        return *s;
    return {};
}

namespace {

std::int64_t parseWhole(const std::string &text, const std::string &field)
{
    if (text.empty())
        return 0;
    std::int64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw EConvertError("'" + text + "' is not a valid integer value for field '" + field
                            + "'");
    return value;
}

} // namespace

long long TField::AsLargeInt() const
{
    const Value &v = dataSet_->d->value(index_);
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto *s = std::get_if<std::string>(&v))
        return parseWhole(*s, FieldName());
    return 0;
}

int TField::AsInteger() const
{
    const long long value = AsLargeInt();
    if (value < INT_MIN || value > INT_MAX)
        throw EConvertError("The value of field '" + FieldName() + "' (" + std::to_string(value)
                            + ") does not fit an integer");
    return int(value);
}

bool TField::IsNull() const
{
    return std::holds_alternative<std::monostate>(dataSet_->d->value(index_));
}

void TField::SetAsString(const std::string &value)
{
    TDataSet::Private &p = *dataSet_->d;
    dataSet_->CheckActive();
    if (p.state != dsEdit && p.state != dsInsert)
        throw EDatabaseError("Cannot write field '" + FieldName()
                             + "': the dataset is not in edit or insert mode");
    if (ReadOnly())
        throw EDatabaseError("Field '" + FieldName() + "' cannot be modified");
    Value stored;
    if (DataType() == ftInteger)
        stored = parseWhole(value, FieldName());
    else
        stored = value;
    p.buffer.values[std::size_t(index_)] = std::move(stored);
    p.modified[std::size_t(index_)] = true;
    p.notifyData(this);
}

void TField::SetAsInteger(int value)
{
    SetAsString(std::to_string(value));
}

// TDataSet

engine::Table &TDataSet::EngineTable() const
{
    CheckActive();
    return *d->table;
}

TDataSet::TDataSet(TComponent *owner) : TComponent(owner), d(std::make_unique<Private>(this)) {}

TDataSet::~TDataSet()
{
    Close();
    for (TDataSource *source : d->sources)
        source->dataSet_ = nullptr;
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
    d->state = dsInactive;
    // Listeners hear of the close while the fields still exist: they are
    // found by name and read empty, as in an empty dataset.
    d->notifyClosed();
    d->fields.clear();
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset"
                             + (Name().empty() ? std::string() : " (" + Name() + ")"));
}

void TDataSet::First()
{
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
    d->buffer = Row{0, std::vector<Value>(d->fields.size())};
    d->modified.assign(d->fields.size(), false);
    d->setState(dsInsert);
    d->notifyData(nullptr);
}

namespace {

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
    d->notifyUpdate();
    std::vector<Value> changes(d->fields.size());
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (d->modified[i])
            changes[i] = d->buffer.values[i];
    const bool inserting = d->state == dsInsert;
    const bool writes =
        inserting || std::find(d->modified.begin(), d->modified.end(), true) != d->modified.end();
    std::int64_t rowId = d->buffer.rowId;
    const auto write = [&] {
        if (inserting)
            rowId = d->table->Insert(changes);
        else
            d->table->Update(rowId, d->original, changes);
    };
    if (!d->observer) {
        write();
    } else {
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
    d->buffer = {};
    d->modified.clear();
    d->setState(dsBrowse);
    d->notifyData(nullptr);
}

void TDataSet::Delete()
{
    CheckActive();
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    d->sync();
    if (!d->current)
        throw EDatabaseError("Cannot delete from an empty dataset");
    const Row removed = *d->current;
    if (!d->observer) {
        d->table->Delete(removed.rowId);
    } else {
        d->table->Transaction([&] {
            d->table->Delete(removed.rowId);
            d->observer(TRowWrite{texts(removed.values), std::nullopt});
        });
    }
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
    auto tree = data::ParseFilter(filter);
    if (Active() && d->filtered) {
        d->checkBrowseMode();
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
    if (Active()) {
        d->checkBrowseMode();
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
    if (!d->recNo) {
        d->recNo = d->query->Position(*d->current);
        d->anchors.insert_or_assign(*d->recNo, *d->current);
    }
    return int(std::min<std::int64_t>(*d->recNo + 1, INT_MAX));
}

void TDataSet::SetRecNo(int recNo)
{
    d->checkBrowseMode();
    const std::int64_t place = std::int64_t(recNo) - 1;
    std::vector<Row> rows;
    if (place >= 0 && place < d->total())
        rows = d->readAt(place, 1);
    if (rows.empty())
        throw EDatabaseError("There is no row at place " + std::to_string(recNo) + " (of "
                             + std::to_string(d->total()) + ")");
    d->moveTo(std::move(rows.front()), false, false);
    d->recNo = place;
    d->notifyData(nullptr);
}

bool TDataSet::CanMove(bool forward)
{
    CheckActive();
    d->sync();
    return d->current && d->query->Step(&*d->current, forward);
}

std::vector<TRowText> TDataSet::ReadRows(int first, int count)
{
    CheckActive();
    std::vector<TRowText> out;
    if (first < 0 || count <= 0 || first >= d->total())
        return out;
    for (Row &row : d->readAt(first, std::min<std::int64_t>(count, d->total() - first))) {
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

TDataSource *TDataSet::DataSources(int index) const { return d->sources.at(std::size_t(index)); }

void TDataSet::OrderChanged()
{
    if (!Active())
        return;
    d->checkBrowseMode();
    auto order = OrderFields(*d->table);
    d->query = d->table->Prepare(order, d->activeFilter());
    d->order = std::move(order);
    d->rowsChanged();
    d->notifyData(nullptr);
}

bool TDataSet::Seek(const std::string *text, const long long *number)
{
    d->checkBrowseMode();
    const Value key = text ? Value(*text) : Value(std::int64_t(*number));
    auto row = d->query->Seek(key);
    if (!row)
        return false;
    d->moveTo(std::move(row), false, false);
    d->recNo.reset();
    d->notifyData(nullptr);
    return true;
}

void TDataSet::DetachSource(TDataSource *source) noexcept
{
    auto &sources = d->sources;
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

// TDataSource's binding lives here, beside the list it joins.
void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->DetachSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->d->sources.push_back(this);
    emit StateChanged();
    emit DataChanged(nullptr);
}

} // namespace gatehold
