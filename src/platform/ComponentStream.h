// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "gatehold_export.h"

#include <QByteArray>
#include <QMetaProperty>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold {

class TComponent;

/// \file
/// Component descriptions: XML that names a registered class and the values of
/// its stored properties in declaration order, e.g.
///
/// \code{.xml}
///   <component class="TGatehold" name="Gatehold1">
///     <property name="Tag">0</property>
///     <property name="TableDir">/srv/app/data</property>
///   </component>
/// \endcode
///
/// Strings keep every byte: a value that is not plain UTF-8 text is written
/// with encoding="hex". A container (TDataModule) nests the components it owns.
///
/// A string property may instead name an environment variable, so that a
/// secret such as a table password never reaches the file; the value is taken
/// from the variable each time the description is read (see
/// TComponent::SetEnvironmentReference):
///
/// \code{.xml}
///   <property name="TablePassword" env="GATEHOLD_TABLE_PASSWORD"/>
/// \endcode

/// Makes a component of one class, owned by `owner`.
using TComponentFactory = std::function<TComponent *(TComponent *owner)>;

/// Makes a class constructible by name when descriptions are read.
/// \param meta The class, whose ClassNameOf a description names.
/// \param factory What makes one.
GATEHOLD_EXPORT void RegisterComponentClass(const QMetaObject &meta, TComponentFactory factory);
/// Makes `T` constructible by name, through its constructor from an owner.
template <class T>
void RegisterComponentClass()
{
    RegisterComponentClass(T::staticMetaObject, [](TComponent *owner) { return new T(owner); });
}
/// \return Whether descriptions may name `className` (as ClassNameOf gives it).
GATEHOLD_EXPORT bool IsComponentClassRegistered(std::string_view className);

/// \return The published properties that a description holds, in declaration
///         order from the base class down.
GATEHOLD_EXPORT std::vector<QMetaProperty> StoredProperties(const QMetaObject &meta);

/// \brief How deep stored components may nest.
///
/// Reading, building, writing and freeing a description each go one call
/// deeper per level; a bound keeps a hostile file from exhausting the stack.
/// Real descriptions nest a few levels.
inline constexpr int kMaxComponentDepth = 64;

/// \return The description of `component`, and of the components it stores.
/// \throws EComponentError when its stored components nest deeper than
///         kMaxComponentDepth: its description could not be read back.
GATEHOLD_EXPORT QByteArray WriteComponent(const TComponent &component);

/// \brief Constructs the described component.
///
/// Applies each stored value through its setter in the order stored, then
/// calls Loaded() on it and on every component nested in it.
/// \param description What WriteComponent writes.
/// \param owner The new component's owner; the caller owns it when null.
/// \return The component made.
/// \throws EReadError, naming the line, for a description that is not well
///         formed, declares a document type or uses an entity, names an
///         unknown class or property, holds a value its property cannot take,
///         names an environment variable that is not set, or nests components
///         deeper than kMaxComponentDepth; nothing is constructed then.
/// \throws std::exception whatever a setter or Loaded() raises: what was
///         built is destroyed and the exception reaches the caller unchanged.
GATEHOLD_EXPORT TComponent *ReadComponent(const QByteArray &description, TComponent *owner);

/// Writes WriteComponent's description of `component` to `fileName`, whole
/// or not at all.
/// \throws EComponentError as WriteComponent does.
/// \throws Exception when the file cannot be written.
GATEHOLD_EXPORT void WriteComponentFile(const TComponent &component, const std::string &fileName);
/// Reads a description from `fileName`, as ReadComponent does.
/// \throws EReadError as ReadComponent does.
/// \throws Exception when the file cannot be read.
GATEHOLD_EXPORT TComponent *ReadComponentFile(const std::string &fileName, TComponent *owner);

} // namespace gatehold
