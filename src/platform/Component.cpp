// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Component.h"
#include "Component_p.h"

#include "ComponentStream.h"
#include "Exceptions.h"

#include <QMetaClassInfo>

#include <algorithm>

namespace gatehold {

// Keeps the component ownership tree. Each component adds itself to its owner's list when built
// and removes itself when destroyed, deleting the components it owns first. It checks names, so
// each is an identifier unique among one owner's components. It passes csDesigning down the tree,
// and csLoading is cleared again by Loaded(). It also maps stored std::string properties to the
// environment variables they are read from.
TComponent::TComponent(TComponent *owner) : QObject(owner), d(std::make_unique<Private>())
{
    d->owner = owner;
    if (d->owner) {
        d->owner->d->components.push_back(this);
        if (d->owner->d->state.testFlag(csDesigning))
            d->state |= csDesigning;
    }
}

TComponent::~TComponent()
{
    // Owned components go first, while this object is still whole: each one
    // takes itself off d->components as it is destroyed.
    while (!d->components.empty())
        delete d->components.back();
    // The owner's destructor keeps deleting d->components.back() until the list is empty, so
    // without this erase it would reach this pointer again.
    if (d->owner) {
        auto &siblings = d->owner->d->components;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TComponent *TComponent::FindComponent(std::string_view name) const
{
    // Unnamed components never match, so any number of them can share the "" name under one owner.
    if (name.empty())
        return nullptr;
    for (TComponent *c : d->components)
        if (c->Name() == name)
            return c;
    return nullptr;
}

std::string TComponent::Name() const { return objectName().toStdString(); }

void TComponent::SetName(const std::string &name)
{
    // Returning early keeps a rename to the current name from matching this component in the
    // uniqueness check below.
    if (name == Name())
        return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    // Uniqueness is checked only among the owner's components; a component without an owner
    // accepts any valid name.
    if (d->owner && d->owner->FindComponent(name))
        throw EComponentError("A component named " + name + " already exists");
    setObjectName(QString::fromStdString(name));
}

std::string TComponent::ClassNameOf(const QMetaObject &meta)
{
    const std::string_view qualified = meta.className();
    // "gatehold::TGatehold" gives pos 8, so the result is the substring from 10, "TGatehold"; a
    // name without "::" is returned whole.
    const auto pos = qualified.rfind("::");
    return std::string(pos == std::string_view::npos ? qualified : qualified.substr(pos + 2));
}

void TComponent::SetDesigning(bool designing)
{
    d->state.setFlag(csDesigning, designing);
    // The recursion reaches every component in the owned subtree, not just direct children.
    for (TComponent *c : d->components)
        c->SetDesigning(designing);
}

bool TComponent::StoresOwnedComponents(const QMetaObject &meta)
{
    const int i = meta.indexOfClassInfo("StoresOwnedComponents");
    // Only the exact value "true" counts; any other value, or no entry at all, means false.
    return i >= 0 && std::string_view(meta.classInfo(i).value()) == "true";
}

std::string TComponent::EnvironmentReference(std::string_view property) const
{
    const auto it = d->environmentReferences.find(property);
    return it == d->environmentReferences.end() ? std::string() : it->second;
}

void TComponent::SetEnvironmentReference(const std::string &property, const std::string &variable)
{
    // An empty variable removes the reference without checking that the property exists.
    if (variable.empty()) {
        d->environmentReferences.erase(property);
        return;
    }
    if (!IsValidIdent(variable))
        throw EComponentError("\"" + variable + "\" is not a valid environment variable name");
    // Checked here rather than when writing, so that a description can never
    // be asked to drop a value it has no way to get back.
    const auto stored = StoredProperties(*metaObject());
    const bool storedString =
        std::any_of(stored.begin(), stored.end(), [&](const QMetaProperty &p) {
            return property == p.name() && p.metaType() == QMetaType::fromType<std::string>();
        });
    if (!storedString)
        throw EComponentError(ClassName() + " has no stored string property \"" + property
                              + "\" to take from environment variable " + variable);
    d->environmentReferences.insert_or_assign(property, variable);
}

TComponent *TComponent::Owner() const noexcept { return d->owner; }
int TComponent::ComponentCount() const noexcept { return int(d->components.size()); }
// at() throws std::out_of_range for a bad index; a negative index converts to a huge size_t, so it
// throws too.
TComponent *TComponent::Components(int index) const { return d->components.at(std::size_t(index)); }
int TComponent::Tag() const noexcept { return d->tag; }
void TComponent::SetTag(int tag) noexcept { d->tag = tag; }
TComponentState TComponent::ComponentState() const noexcept { return d->state; }
void TComponent::BeginLoading() noexcept { d->state |= csLoading; }

void TComponent::Loaded() { d->state.setFlag(csLoading, false); }

void TComponent::EndLoading()
{
    Loaded();
    // Clearing again after Loaded() leaves csLoading off even when an override skips the base
    // call.
    d->state.setFlag(csLoading, false);
}

bool IsValidIdent(std::string_view name) noexcept
{
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    // "_a1" is valid, while "1a" and "" are not; bytes outside ASCII letters, digits and "_" are
    // never allowed.
    if (name.empty() || !letter(name[0]))
        return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

} // namespace gatehold
