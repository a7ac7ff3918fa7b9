#include "Probe.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace gatehold {
namespace {

using test::TProbe;
using test::TProbeChild;

TEST(Component, OwnsComponentsInCreationOrderAndDestroysThem)
{
    auto owner = std::make_unique<TComponent>();
    auto *a = new TComponent(owner.get());
    auto *b = new TProbe(owner.get());
    auto *c = new TComponent(owner.get());
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(owner->Components(1), b);
    EXPECT_EQ(owner->Components(2), c);
    EXPECT_EQ(b->Owner(), owner.get());

    delete b; // leaves the owner's list at once
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1), c);

    auto *grandchild = new TComponent(c);
    QPointer<TComponent> watchA(a), watchC(c), watchGrandchild(grandchild);
    owner.reset();
    EXPECT_TRUE(watchA.isNull());
    EXPECT_TRUE(watchC.isNull());
    EXPECT_TRUE(watchGrandchild.isNull());
}

TEST(Component, ClassNameIsExactAndWithoutNamespace)
{
    TComponent plain;
    TDataModule module;
    TProbe probe;
    TProbeChild derived;
    EXPECT_EQ(plain.ClassName(), "TComponent");
    EXPECT_EQ(module.ClassName(), "TDataModule");
    EXPECT_EQ(probe.ClassName(), "TProbe");
    EXPECT_EQ(derived.ClassName(), "TProbeChild");
}

TEST(Component, NamesAreUniqueAmongSiblings)
{
    TComponent owner;
    auto *a = new TComponent(&owner);
    auto *b = new TComponent(&owner);
    a->SetName("Gatehold1");
    EXPECT_EQ(owner.FindComponent("Gatehold1"), a);
    EXPECT_EQ(owner.FindComponent("gatehold1"), nullptr);
    EXPECT_THROW(b->SetName("Gatehold1"), EComponentError);
    EXPECT_EQ(b->Name(), "");
    b->SetName("Gatehold2");
    a->SetName("Gatehold1"); // its own name again is no clash
    EXPECT_EQ(owner.FindComponent("Gatehold2"), b);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
}

TEST(Component, DesigningFollowsTheOwner)
{
    TComponent form;
    EXPECT_FALSE(form.ComponentState().testFlag(csDesigning));
    auto *before = new TComponent(&form);
    form.SetDesigning(true);
    EXPECT_TRUE(before->ComponentState().testFlag(csDesigning));
    auto *dropped = new TComponent(&form); // created on a form in a designer
    EXPECT_TRUE(dropped->ComponentState().testFlag(csDesigning));
    EXPECT_FALSE(dropped->ComponentState().testFlag(csLoading));
    form.SetDesigning(false);
    EXPECT_FALSE(dropped->ComponentState().testFlag(csDesigning));
}

} // namespace
} // namespace gatehold
