// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "DataSource.h"

#include <QPointer>

namespace gatehold::dbctrls {

// The open dataset behind a control's data source, or null.
inline TDataSet *ActiveDataSet(const TDataSource *source)
{
    TDataSet *set = source ? source->DataSet() : nullptr;
    return set && set->Active() ? set : nullptr;
}

// Binds a control to a data source: lets go of the one before, keeps the new
// one in `link` and lets `listen` connect what the control hears of it.
// False when the control was bound to it already.
template <class Listen>
bool Bind(QObject *control, QPointer<TDataSource> &link, TDataSource *source, Listen &&listen)
{
    if (source == link)
        return false;
    if (link)
        QObject::disconnect(link, nullptr, control, nullptr);
    link = source;
    if (link)
        listen(link.data());
    return true;
}

} // namespace gatehold::dbctrls
