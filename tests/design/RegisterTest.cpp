// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// What the library hands a form designer when it is loaded.

#include "DesignFixture.h"

#include <DesignIntf.h>
#include <DirProperty.h>
#include <Exceptions.h>
#include <FileProperty.h>
#include <Gateholdreg.h>

#include <functional>

namespace gatehold::testing {
namespace {

// A form designer that writes down what it is asked to do.
class RecordingHost : public TDesignerHost {
public:
    // One recorded RegisterPropertyEditor call. componentClass points at a class's static
    // meta-object, which lives as long as the program.
    struct Editor {
        QMetaType propertyType;
        const QMetaObject *componentClass;
        std::string propertyName;
        TPropertyEditorClass editorClass;
    };

    // Records the call's kind in calls, in order, and the page with its classes in pages.
    void RegisterComponents(const std::string &page,
                            const std::vector<const QMetaObject *> &classes) override
    {
        calls.push_back("RegisterComponents");
        pages.emplace_back(page, classes);
    }
    // Keeps the factory, which the test later calls with a component and a property name to get an
    // editor.
    void RegisterPropertyEditor(QMetaType propertyType, const QMetaObject &componentClass,
                                const std::string &propertyName,
                                TPropertyEditorClass editorClass) override
    {
        calls.push_back("RegisterPropertyEditor");
        editors.push_back({propertyType, &componentClass, propertyName, std::move(editorClass)});
    }

    // Holds the kinds of both calls in the order they arrived, and the test compares the whole
    // sequence.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::vector<const QMetaObject *>>> pages;
    std::vector<Editor> editors;
};

// The host for the life of the object.
class HostedBy {
public:
    // SetDesignerHost returns the host it replaces, which the destructor puts back. Copying is
    // deleted so that this restore happens only once.
    explicit HostedBy(TDesignerHost &host) : previous_(SetDesignerHost(&host)) {}
    ~HostedBy() { SetDesignerHost(previous_); }
    HostedBy(const HostedBy &) = delete;
    HostedBy &operator=(const HostedBy &) = delete;

private:
    TDesignerHost *previous_;
};

using RegisterTest = DesignTest;

TEST_F(RegisterTest, PutsTGateholdOnItsPageAndGivesTableDirAndTableNameTheirEditors)
{
    RecordingHost host;
    {
        HostedBy hosted(host);
        EXPECT_EQ(DesignerHost(), &host);
        // Register runs only while the recording host is installed; it throws without one, as the
        // last test shows.
        Register();
    }
    // Leaving the scope restores the null host that the other test asserts.
    EXPECT_EQ(DesignerHost(), nullptr);

    // Components are registered before the two property editors.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"RegisterComponents", "RegisterPropertyEditor",
                                                    "RegisterPropertyEditor"}));
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(host.pages[0].first, "Hollowmere");
    // Only TGatehold, and on the page "Hollowmere".
    EXPECT_EQ(host.pages[0].second, std::vector<const QMetaObject *>{&TGatehold::staticMetaObject});

    // Each editor class, asked for an editor of its property, makes one of
    // its own class that edits that property of that component.
    gatehold_->SetTableDir(dir("d1"));
    gatehold_->SetTableName("users.db");
    struct Expected {
        const char *property;
        // The factory returns a TStringProperty pointer, so dynamic_cast checks the concrete
        // editor class.
        std::function<bool(TStringProperty *)> isOfClass;
        std::string value;
    };
    const Expected expected[] = {
        {"TableDir", [](TStringProperty *e) { return dynamic_cast<TDirProperty *>(e) != nullptr; },
         dir("d1")},
        {"TableName",
         [](TStringProperty *e) { return dynamic_cast<TFileProperty *>(e) != nullptr; },
         "users.db"},
    };
    // Editors are compared by position, so TableDir must be registered before TableName.
    ASSERT_EQ(host.editors.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].property);
        const RecordingHost::Editor &registered = host.editors[i];
        EXPECT_EQ(registered.propertyName, expected[i].property);
        EXPECT_EQ(registered.propertyType, QMetaType::fromType<std::string>());
        EXPECT_EQ(registered.componentClass, &TGatehold::staticMetaObject);
        // Calling the factory gives an owning pointer to an editor bound to this component and
        // property.
        const auto editor = registered.editorClass(*gatehold_, registered.propertyName);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(expected[i].isOfClass(editor.get()));
        // The editor refers to the fixture's own component, not to a copy.
        EXPECT_EQ(&editor->Component(), gatehold_);
        EXPECT_EQ(editor->PropertyName(), expected[i].property);
        EXPECT_EQ(editor->GetValue(), expected[i].value);
        // Both use a dialog, unlike a plain TStringProperty, whose attributes are empty.
        EXPECT_EQ(editor->GetAttributes(), TPropertyAttributes(paDialog));
    }
}

// With no host, registering throws EComponentError instead of being silently dropped, both through
// Register and when called directly.
TEST_F(RegisterTest, WithoutADesignerHostNothingCanBeRegistered)
{
    ASSERT_EQ(DesignerHost(), nullptr);
    EXPECT_THROW(Register(), EComponentError);
    EXPECT_THROW(RegisterPropertyEditor(QMetaType::fromType<std::string>(),
                                        TGatehold::staticMetaObject, "TableDir",
                                        EditorClass<TDirProperty>()),
                 EComponentError);
}

} // namespace
} // namespace gatehold::testing
