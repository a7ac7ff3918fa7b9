// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataSetPrivate_p.h"

#include "DataSource.h"

#include <algorithm>

namespace gatehold {

using engine::Row;
using engine::Value;

void TDataSet::Private::sync()
{
    if (fetched)
        return;
    current = query->Step(nullptr, true);
    fetched = true;
    bof = true;
    eof = !current;
    recNo = current ? std::optional<std::int64_t>(0) : std::nullopt;
}

void TDataSet::Private::moveTo(std::optional<Row> row, bool atStart, bool atEnd)
{
    current = std::move(row);
    fetched = true;
    bof = atStart;
    eof = atEnd;
}

// To the first row (forward) or the last.
void TDataSet::Private::jump(bool forward)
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
void TDataSet::Private::step(bool forward)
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
void TDataSet::Private::moveBeyond(const Row &gone, std::optional<std::int64_t> place)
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
void TDataSet::Private::rowsChanged()
{
    recNo.reset();
    count.reset();
    anchors.clear();
    for (const QPointer<TDataSource> &source : listeners())
        if (source)
            emit source->DataSetChanged();
}

std::int64_t TDataSet::Private::total()
{
    if (!count)
        count = query->Count();
    return *count;
}

// Up to `n` rows from place `first` on, reached from whichever known
// place (an end, or a row read before) has the fewest rows between. The
// rows are counted only when the window is far from every known row: the
// first rows, and those next to rows read before, are read without.
std::vector<Row> TDataSet::Private::readAt(std::int64_t first, std::int64_t n)
{
    if (count) {
        if (first >= *count)
            return {};
        n = std::min(n, *count - first);
    }
    std::int64_t last = first + n - 1;
    // A row known inside the window (the current one, most often): the
    // rows before it and after it are its neighbours.
    if (auto inside = anchors.lower_bound(first);
        inside != anchors.end() && inside->first <= last) {
        const std::int64_t at = inside->first;
        const Row known = inside->second;
        std::vector<Row> rows = query->Range(&known, false, 0, at - first);
        // Fewer rows before it than its place says: places are not what
        // they were, and the ends are asked instead. Fewer after it is the
        // end of the rows.
        if (std::int64_t(rows.size()) == at - first) {
            std::reverse(rows.begin(), rows.end());
            rows.push_back(known);
            for (Row &row : query->Range(&known, true, 0, last - at))
                rows.push_back(std::move(row));
            return remember(first, std::move(rows));
        }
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
    const auto nearRows = [&] {
        if (auto above = anchors.lower_bound(last + 1); above != anchors.end())
            consider(&above->second, false, above->first - last - 1);
        if (auto below = anchors.lower_bound(first); below != anchors.begin()) {
            --below;
            consider(&below->second, true, first - below->first - 1);
        }
    };
    nearRows();
    if (skip > 0) {
        const std::int64_t all = total();
        if (first >= all)
            return {};
        n = std::min(n, all - first);
        last = first + n - 1;
        from = nullptr;
        forward = true;
        skip = first;
        consider(nullptr, false, all - 1 - last);
        nearRows();
    }
    std::vector<Row> rows = query->Range(from, forward, skip, n);
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return remember(first, std::move(rows));
}

// Rows read from place `first` on: their first and last places are known.
std::vector<Row> TDataSet::Private::remember(std::int64_t first, std::vector<Row> rows)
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
void TDataSet::Private::checkBrowseMode()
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

const Value &TDataSet::Private::value(int index)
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
std::vector<QPointer<TDataSource>> TDataSet::Private::listeners() const
{
    return {sources.begin(), sources.end()};
}

void TDataSet::Private::setState(TDataSetState s)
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
void TDataSet::Private::notifyClosed() noexcept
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

void TDataSet::Private::notifyData(TField *field)
{
    for (const QPointer<TDataSource> &source : listeners())
        if (source)
            emit source->DataChanged(field);
}

void TDataSet::Private::notifyUpdate()
{
    for (const QPointer<TDataSource> &source : listeners())
        if (source)
            emit source->UpdateData();
}

} // namespace gatehold
