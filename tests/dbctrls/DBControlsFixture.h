// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A window holding data-aware controls over a real users table, shown on the
// test's platform so that keys and clicks reach the controls as a person's
// would. Exceptions that the controls hand to the application are recorded.

#include "DataFixture.h"

#include <Application.h>
#include <DataSource.h>

#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace gatehold::testing {

class DBControlsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        previous_ = Application->SetExceptionHandler(
            [this](const std::exception &e) { errors_.push_back(e.what()); });
    }
    void TearDown() override
    {
        Application->SetExceptionHandler(previous_);
        window_.reset();
        table_.reset();
        DataTest::TearDown();
    }

    void open(const std::vector<UserRow> &rows, const std::string &index = "User Name")
    {
        makeUsers("users.db", rows);
        table_ = openUsers("users.db", index);
        source_.SetDataSet(table_.get());
    }

    void show()
    {
        window_->resize(640, 400);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    std::string current(const char *field = "User Name") const
    {
        return table_->FieldByName(field).AsString();
    }

    std::unique_ptr<TTable> table_;
    TDataSource source_;
    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
    std::vector<std::string> errors_;
    TApplication::ExceptionHandler previous_;
};

} // namespace gatehold::testing
