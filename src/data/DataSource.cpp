#include "DataSource.h"

namespace gatehold {

TDataSource::TDataSource(TComponent *owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    if (dataSet_)
        dataSet_->DetachSource(this);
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
