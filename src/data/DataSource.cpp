// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataSource.h"

#include "DataSetPrivate_p.h"
#include "DataSource_p.h"

namespace gatehold {

TDataSource::TDataSource(TComponent *owner) : TComponent(owner), d(std::make_unique<Private>())
{
}

TDataSet *TDataSource::DataSet() const noexcept { return d->dataSet; }
bool TDataSource::AutoEdit() const noexcept { return d->autoEdit; }
void TDataSource::SetAutoEdit(bool autoEdit) noexcept { d->autoEdit = autoEdit; }

TDataSource::~TDataSource()
{
    // A dataset still bound is told to take this source off its list of sources before the source
    // goes away.
    if (d->dataSet)
        d->dataSet->DetachSource(this);
}

// Joins the dataset's list of sources, which it keeps as its friend.
void TDataSource::SetDataSet(TDataSet *dataSet)
{
    // Binding again to the same dataset does nothing: no second entry in its sources and no
    // signals.
    if (dataSet == d->dataSet)
        return;
    if (d->dataSet)
        d->dataSet->DetachSource(this);
    d->dataSet = dataSet;
    if (d->dataSet)
        d->dataSet->d->sources.push_back(this);
    // Both signals go out on every real change, unbinding included, so bound controls read the
    // state and the whole row again.
    emit StateChanged();
    emit DataChanged(nullptr);
}

TDataSetState TDataSource::State() const noexcept
{
    return d->dataSet ? d->dataSet->State() : dsInactive;
}

bool TDataSource::Edit()
{
    if (d->autoEdit && State() == dsBrowse)
        d->dataSet->Edit();
    // State is read again after the call, so the result is whatever state the dataset's Edit()
    // left, including a dataset already in insert state.
    const TDataSetState state = State();
    return state == dsEdit || state == dsInsert;
}

} // namespace gatehold
