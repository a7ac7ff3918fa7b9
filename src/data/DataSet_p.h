// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The engine's side of a dataset, for this library's code outside the
// dataset classes. The installed DataSet.h names TDataSetAccess as a friend
// and nothing more, so an application cannot reach it.

#include "DataSet.h"
#include "Engine.h"

namespace gatehold {

class TDataSetAccess {
public:
    // The open engine table; raises EDatabaseError when the dataset is closed.
    static engine::Table &EngineTable(const TDataSet &dataSet) { return dataSet.EngineTable(); }
};

} // namespace gatehold
