// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Components: what can be owned, named, stored in a description and loaded.

#include "gatehold_export.h"

#include <QFlags>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Everything of the library: the component, its tables and their data layer.
namespace gatehold {

/// An event handler, given the object that fired it, or null.
using TNotifyEvent = std::function<void(QObject *Sender)>;

/// What a component is going through.
enum TComponentStateFlag {
    csLoading = 0x1,   ///< stored property values are being applied
    csDesigning = 0x2, ///< the component sits in a form designer
};
/// A set of TComponentStateFlag.
Q_DECLARE_FLAGS(TComponentState, TComponentStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComponentState)

/// \brief The root of everything that can be owned, named, stored and loaded.
///
/// The owner is the QObject parent; a component destroys the components it owns
/// (last created first) before it goes. Published properties are the
/// Q_PROPERTYs of the class and its bases, in declaration order; every class in
/// the hierarchy carries Q_OBJECT so that ClassName() is its own.
class GATEHOLD_EXPORT TComponent : public QObject {
    Q_OBJECT
    /// A number the application keeps with the component; unused here.
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    /// A new component inherits the owner's csDesigning.
    /// \param owner The component that destroys this one, or null.
    explicit TComponent(TComponent *owner = nullptr);
    ~TComponent() override;

    /// \return The owner given at construction, or null.
    TComponent *Owner() const noexcept;
    /// \return How many components this one owns.
    int ComponentCount() const noexcept;
    /// \return The owned component at `index`, owned components counted in
    ///         creation order.
    TComponent *Components(int index) const;
    /// \return The owned component of that name, or null.
    TComponent *FindComponent(std::string_view name) const;

    /// \return The component's name; "" when it has none.
    std::string Name() const;
    /// A name is an identifier (IsValidIdent) unique among the components of
    /// one owner; "" is always allowed.
    /// \throws EComponentError for any other name.
    void SetName(const std::string &name);
    /// \return The #Tag property.
    int Tag() const noexcept;
    /// Sets the #Tag property.
    void SetTag(int tag) noexcept;

    /// \return The exact class name, without namespace: "TComponent", "TGatehold".
    std::string ClassName() const { return ClassNameOf(*metaObject()); }
    /// \return The class name of `meta` as ClassName() gives it.
    static std::string ClassNameOf(const QMetaObject &meta);
    /// \return Whether the component is loading, or in a designer.
    TComponentState ComponentState() const noexcept;
    /// Sets or clears csDesigning on this component and all it owns.
    void SetDesigning(bool designing);

    /// \brief Whether a class stores the components it owns with its own
    /// description.
    ///
    /// A container (a form, a data module) does; a plain component stores only
    /// itself. A class says so with Q_CLASSINFO("StoresOwnedComponents", "true"),
    /// which its subclasses inherit, so that a description can be checked
    /// before anything is built.
    static bool StoresOwnedComponents(const QMetaObject &meta);
    /// Whether this component's class stores the components it owns.
    bool StoresOwnedComponents() const { return StoresOwnedComponents(*metaObject()); }

    /// \brief The environment variable that gives a stored string property
    /// its value.
    ///
    /// A stored string property may take its value from an environment
    /// variable, so that a secret such as a table password stays out of the
    /// description: it is then written as the variable's name, never as the
    /// value, and read from the variable whenever the description is read.
    /// Reading such a description records the reference. The property's setter
    /// does not change the reference.
    ///
    /// \return The variable named for `property`, or "" when it has none.
    std::string EnvironmentReference(std::string_view property) const;
    /// Names the variable that `property` is read from; "" removes the
    /// reference.
    /// \throws EComponentError for a variable name that is not an identifier
    ///         (IsValidIdent), or a property that is not a stored std::string
    ///         property of this class.
    void SetEnvironmentReference(const std::string &property, const std::string &variable);

    /// \brief For a host that applies stored values itself rather than
    /// through a description (a form built by uic code): sets csLoading.
    void BeginLoading() noexcept;
    /// Once every value is applied, after BeginLoading(): runs Loaded().
    void EndLoading();

protected:
    /// Called once every stored value of a description has been applied. The
    /// base clears csLoading; overrides call it first.
    virtual void Loaded();

private:
    friend class ComponentLoader;

    struct Private;
    std::unique_ptr<Private> const d;
};

/// \brief A non-visual container: what a host form is to the components put
/// on it.
///
/// Its description holds the components it owns.
class GATEHOLD_EXPORT TDataModule : public TComponent {
    Q_OBJECT
    Q_CLASSINFO("StoresOwnedComponents", "true")

public:
    using TComponent::TComponent;
};

/// \return Whether `name` is an identifier: a letter or "_", then letters,
///         digits and "_" (ASCII).
GATEHOLD_EXPORT bool IsValidIdent(std::string_view name) noexcept;

} // namespace gatehold
