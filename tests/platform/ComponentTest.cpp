// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Probe.h"


#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace gatehold {
namespace {

using test::TProbe;
using test::TProbeChild;

// Children join the owner's list in creation order. Deleting one removes it from the list.
// Destroying the owner destroys the rest last-created first, and each one's own children go before
// it.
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
    // With b gone, c moves down from index 2 to index 1.
    EXPECT_EQ(owner->Components(1), c);

    // c owns a child of its own, so the order can show that what c owns is destroyed before c.
    auto *grandchild = new TComponent(c);
    std::vector<QObject *> destroyed;
    // The casts give the initializer list a single element type; b is already deleted and so is
    // not watched.
    for (QObject *o : {static_cast<QObject *>(a), static_cast<QObject *>(c),
                       static_cast<QObject *>(grandchild)})
        QObject::connect(o, &QObject::destroyed, [&](QObject *gone) { destroyed.push_back(gone); });
    // The reset is explicit because destroyed is declared after owner: left to scope end, owner
    // would die after the vector its lambdas write into.
    owner.reset();
    // Last created first, and each with what it owns.
    EXPECT_EQ(destroyed, (std::vector<QObject *>{grandchild, c, a}));
}

// The name is the bare class name, without the gatehold::test prefix, even for a subclass that
// adds nothing.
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

// Names are looked up case-sensitively and must be unique among one owner's components. A refused
// name leaves the old one in place.
TEST(Component, NamesAreUniqueAmongSiblings)
{
    TComponent owner;
    auto *a = new TComponent(&owner);
    auto *b = new TComponent(&owner);
    a->SetName("Gatehold1");
    EXPECT_EQ(owner.FindComponent("Gatehold1"), a);
    EXPECT_EQ(owner.FindComponent("gatehold1"), nullptr);
    // The clash throws and b keeps its previous empty name.
    EXPECT_THROW(b->SetName("Gatehold1"), EComponentError);
    EXPECT_EQ(b->Name(), "");
    b->SetName("Gatehold2");
    a->SetName("Gatehold1"); // its own name again is no clash
    EXPECT_EQ(owner.FindComponent("Gatehold2"), b);
    EXPECT_EQ(owner.FindComponent(""), nullptr);

    // Refused names include one with a leading digit, a space, a hyphen, non-ASCII bytes and a
    // control byte.
    for (const char *bad : {"1st", "two words", "Gate-hold", "\xc3\xa9", "a\x01"})
        EXPECT_THROW(a->SetName(bad), EComponentError) << bad;
    EXPECT_EQ(a->Name(), "Gatehold1");
    // An empty name is accepted and clears the name.
    a->SetName("");
    EXPECT_EQ(a->Name(), "");
}

// csDesigning on the owner reaches components created before and after it was set, and is cleared
// from them again. Creation in design mode does not set csLoading.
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
