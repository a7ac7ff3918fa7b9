// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "gatehold_export.h"

#include <QFlags>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold {

// An event handler: the object that fired it, or null.
using TNotifyEvent = std::function<void(QObject *Sender)>;

enum TComponentStateFlag {
    csLoading = 0x1,   // stored property values are being applied
    csDesigning = 0x2, // the component sits in a form designer
};
Q_DECLARE_FLAGS(TComponentState, TComponentStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComponentState)

// The root of everything that can be owned, named, stored and loaded.
//
// The owner is the QObject parent; a component destroys the components it owns
// (last created first) before it goes. Published properties are the
// Q_PROPERTYs of the class and its bases, in declaration order; every class in
// the hierarchy carries Q_OBJECT so that ClassName() is its own.
class GATEHOLD_EXPORT TComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    // A new component inherits the owner's csDesigning.
    explicit TComponent(TComponent *owner = nullptr);
    ~TComponent() override;

    TComponent *Owner() const noexcept;
    int ComponentCount() const noexcept;
    // Owned components in creation order.
    TComponent *Components(int index) const;
    TComponent *FindComponent(std::string_view name) const;

    std::string Name() const;
    // A name is an identifier (IsValidIdent) unique among the components of
    // one owner; "" is always allowed. Anything else raises EComponentError.
    void SetName(const std::string &name);
    int Tag() const noexcept;
    void SetTag(int tag) noexcept;

    // The exact class name, without namespace: "TComponent", "TGatehold".
    std::string ClassName() const { return ClassNameOf(*metaObject()); }
    static std::string ClassNameOf(const QMetaObject &meta);
    TComponentState ComponentState() const noexcept;
    // Sets or clears csDesigning on this component and all it owns.
    void SetDesigning(bool designing);

    // A container (a form, a data module) stores the components it owns with
    // its own description; a plain component stores only itself. A class says
    // so with Q_CLASSINFO("StoresOwnedComponents", "true"), which its
    // subclasses inherit, so that a description can be checked before anything
    // is built.
    static bool StoresOwnedComponents(const QMetaObject &meta);
    bool StoresOwnedComponents() const { return StoresOwnedComponents(*metaObject()); }

    // A stored string property may take its value from an environment
    // variable, so that a secret such as a table password stays out of the
    // description: it is then written as the variable's name, never as the
    // value, and read from the variable whenever the description is read.
    // Reading such a description records the reference. The property's setter
    // does not change the reference.
    //
    // The variable named for `property`, or "" when it has none.
    std::string EnvironmentReference(std::string_view property) const;
    // "" removes the reference. A variable name that is not an identifier
    // (IsValidIdent), or a property that is not a stored std::string property
    // of this class, raises EComponentError.
    void SetEnvironmentReference(const std::string &property, const std::string &variable);

    // For a host that applies stored values itself rather than through a
    // description (a form built by uic code): BeginLoading sets csLoading,
    // and EndLoading, once every value is applied, runs Loaded.
    void BeginLoading() noexcept;
    void EndLoading();

protected:
    // Called once every stored value of a description has been applied. The
    // base clears csLoading; overrides call it first.
    virtual void Loaded();

private:
    friend class ComponentLoader;

    struct Private;
    std::unique_ptr<Private> const d;
};

// A non-visual container: what a host form is to the components put on it.
class GATEHOLD_EXPORT TDataModule : public TComponent {
    Q_OBJECT
    Q_CLASSINFO("StoresOwnedComponents", "true")

public:
    using TComponent::TComponent;
};

// A letter or "_", then letters, digits and "_" (ASCII).
GATEHOLD_EXPORT bool IsValidIdent(std::string_view name) noexcept;

} // namespace gatehold
