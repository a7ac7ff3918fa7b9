// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A dataset's state behind its d-pointer: the engine table and query, the
// fields, the current row and what is known of places in the order (the
// cursor and its cache of rows read by place), and the data sources told of
// changes. TField and TDataSource reach it as the dataset's friends.

#include "DataSet.h"
#include "Engine.h"
#include "FilterExpression.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gatehold {

struct GATEHOLD_NO_EXPORT TDataSet::Private {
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
    std::optional<engine::Row> current;
    bool fetched = false;
    bool bof = false, eof = false;
    engine::Row buffer;   // the row being edited or inserted
    engine::Row original; // the row as an edit found it: a post writes only over that
    std::vector<bool> modified;

    // What is known of places in the order, until the rows change: the
    // current row's place, the count, and rows read at known places, from
    // which neighbouring places are reached without counting from an end.
    std::optional<std::int64_t> recNo; // from 0
    std::optional<std::int64_t> count;
    std::map<std::int64_t, engine::Row> anchors;

    std::vector<TDataSource *> sources;
    TWriteObserver observer;

    explicit Private(TDataSet *owner) : q(owner) {}

    const data::FilterNode *activeFilter() const { return filtered ? filterTree.get() : nullptr; }

    // The cursor (DataSetPrivate.cpp).
    void sync();
    void moveTo(std::optional<engine::Row> row, bool atStart, bool atEnd);
    void jump(bool forward);
    void step(bool forward);
    void moveBeyond(const engine::Row &gone, std::optional<std::int64_t> place);
    void rowsChanged();
    std::int64_t total();
    std::vector<engine::Row> readAt(std::int64_t first, std::int64_t n);
    std::vector<engine::Row> remember(std::int64_t first, std::vector<engine::Row> rows);
    void checkBrowseMode();
    const engine::Value &value(int index);

    // Word to the data sources.
    std::vector<QPointer<TDataSource>> listeners() const;
    void setState(TDataSetState s);
    void notifyClosed() noexcept;
    void notifyData(TField *field);
    void notifyUpdate();
};

} // namespace gatehold
