// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The frame each form asks the window system for: a fixed-size dialog with a
// title and a close box, and no minimise, maximise or help box. The size is
// the designed one at least (more when the design texts need it).

#include <Chngpwd.h>
#include <Login.h>
#include <Newuser.h>
#include <Usersadm.h>

#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace gatehold::testing {
namespace {

struct Frame {
    const char *form;
    std::function<std::unique_ptr<TForm>()> make;
    QSize client;
};

TEST(FormFrame, EachFormIsAFixedDialogWithACloseBoxOnly)
{
    const Frame frames[] = {
        {"Login", [] { return std::make_unique<TLogin>(); }, {234, 139}},
        {"MudaPwd", [] { return std::make_unique<TMudaPwd>(); }, {246, 184}},
        {"NewUser", [] { return std::make_unique<TNewUser>(); }, {238, 228}},
        {"UsersAdministration", [] { return std::make_unique<TUsersAdministration>(); }, {624, 448}},
    };
    for (const Frame &f : frames) {
        SCOPED_TRACE(f.form);
        const auto form = f.make();
        ASSERT_EQ(form->objectName(), f.form);
        // The flags the platform window gets, not only those the widget keeps.
        form->winId();
        ASSERT_NE(form->windowHandle(), nullptr);
        for (const Qt::WindowFlags flags : {form->windowFlags(), form->windowHandle()->flags()}) {
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
            for (Qt::WindowType wanted : {Qt::CustomizeWindowHint, Qt::WindowTitleHint,
                                          Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                          Qt::MSWindowsFixedSizeDialogHint})
                EXPECT_TRUE(flags.testFlag(wanted)) << std::hex << wanted;
            for (Qt::WindowType unwanted :
                 {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                  Qt::WindowContextHelpButtonHint, Qt::WindowFullscreenButtonHint,
                  Qt::FramelessWindowHint})
                EXPECT_FALSE(flags.testFlag(unwanted)) << std::hex << unwanted;
        }
        EXPECT_GE(form->width(), f.client.width());
        EXPECT_GE(form->height(), f.client.height());
        for (const QSize &fixed : {form->minimumSize(), form->maximumSize(),
                                   form->windowHandle()->minimumSize(),
                                   form->windowHandle()->maximumSize()})
            EXPECT_EQ(fixed, form->size());
    }
}

} // namespace
} // namespace gatehold::testing
