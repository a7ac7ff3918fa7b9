// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The editor of a string property, as a property inspector uses it.

#include "DesignFixture.h"

#include <Exceptions.h>
#include <StringProperty.h>

namespace gatehold::testing {
namespace {

using StringPropertyTest = DesignTest;

TEST_F(StringPropertyTest, ReadsAndAssignsThroughThePropertysAccessors)
{
    TStringProperty tableDir(*gatehold_, "TableDir");
    EXPECT_EQ(tableDir.GetValue(), "");
    EXPECT_EQ(tableDir.GetAttributes(), TPropertyAttributes()); // typed in the inspector
    tableDir.SetValue(dir("d2"));
    EXPECT_EQ(gatehold_->TableDir(), dir("d2"));
    EXPECT_EQ(LastTableDir, dir("d2")); // the setter ran, not just the field
    EXPECT_EQ(tableDir.GetValue(), dir("d2"));
    TStringProperty(*gatehold_, "TableName").SetValue("staff.db");
    EXPECT_EQ(openTable(), "d2 staff");

    // The accessor reads the plain password back from its enciphered form.
    TStringProperty password(*gatehold_, "TablePassword");
    EXPECT_EQ(password.GetValue(), "s3cret");
    EXPECT_NE(gatehold_->EncryptedTablePassword().Bytes(), "s3cret");
    // What the setter refuses reaches the inspector.
    EXPECT_THROW(password.SetValue(std::string(256, 'p')), EGateholdError);
    EXPECT_EQ(password.GetValue(), "s3cret");
}

TEST_F(StringPropertyTest, OnlyAStdStringPropertyHasOne)
{
    for (const char *name : {"UseAppDir", "Tag", "objectName", "NoSuchProperty", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(TStringProperty(*gatehold_, name), EComponentError);
    }
}

} // namespace
} // namespace gatehold::testing
