// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "DataSource.h"

namespace gatehold {

struct GATEHOLD_NO_EXPORT TDataSource::Private {
    TDataSet *dataSet = nullptr; // told by the dataset when it goes away
    bool autoEdit = true;
};

} // namespace gatehold
