#include "DataSource.h"

#include "DataSetPrivate_p.h"

namespace gatehold {

TDataSource::TDataSource(TComponent *owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    if (dataSet_)
        dataSet_->DetachSource(this);
}

// Joins the dataset's list of sources, which it keeps as its friend.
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

TDataSetState TDataSource::State() const noexcept
{
    return dataSet_ ? dataSet_->State() : dsInactive;
}

bool TDataSource::Edit()
{
    if (autoEdit_ && State() == dsBrowse)
        dataSet_->Edit();
    const TDataSetState state = State();
    return state == dsEdit || state == dsInsert;
}

} // namespace gatehold
