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

// Component descriptions: XML that names a registered class and the values of
// its stored properties in declaration order, e.g.
//
//   <component class="TGatehold" name="Gatehold1">
//     <property name="Tag">0</property>
//     <property name="TableDir">/srv/app/data</property>
//   </component>
//
// Strings keep every byte: a value that is not plain UTF-8 text is written
// with encoding="hex". A container (TDataModule) nests the components it owns.
//
// A string property may instead name an environment variable, so that a
// secret such as a table password never reaches the file; the value is taken
// from the variable each time the description is read (see
// TComponent::SetEnvironmentReference):
//
//   <property name="TablePassword" env="GATEHOLD_TABLE_PASSWORD"/>

using TComponentFactory = std::function<TComponent *(TComponent *owner)>;

// Makes a class constructible by name when descriptions are read.
GATEHOLD_EXPORT void RegisterComponentClass(const QMetaObject &meta, TComponentFactory factory);
template <class T>
void RegisterComponentClass()
{
    RegisterComponentClass(T::staticMetaObject, [](TComponent *owner) { return new T(owner); });
}
GATEHOLD_EXPORT bool IsComponentClassRegistered(std::string_view className);

// The published properties that a description holds, in declaration order
// from the base class down.
GATEHOLD_EXPORT std::vector<QMetaProperty> StoredProperties(const QMetaObject &meta);

// Reading, building, writing and freeing a description each go one call
// deeper per level; a bound keeps a hostile file from exhausting the stack.
// Real descriptions nest a few levels.
inline constexpr int kMaxComponentDepth = 64;

// A component whose stored components nest deeper than kMaxComponentDepth
// raises EComponentError: its description could not be read back.
GATEHOLD_EXPORT QByteArray WriteComponent(const TComponent &component);

// Constructs the described component owned by `owner` (the caller owns it when
// `owner` is null), applies each stored value through its setter in the order
// stored, then calls Loaded() on it and on every component nested in it.
// A description that is not well formed, declares a document type or uses an
// entity, names an unknown class or property, holds a value its property
// cannot take, names an environment variable that is not set, or nests
// components deeper than kMaxComponentDepth raises EReadError naming the
// line; nothing is constructed then. An exception from a setter or from Loaded()
// destroys what was built and reaches the caller unchanged.
GATEHOLD_EXPORT TComponent *ReadComponent(const QByteArray &description, TComponent *owner);

GATEHOLD_EXPORT void WriteComponentFile(const TComponent &component, const std::string &fileName);
GATEHOLD_EXPORT TComponent *ReadComponentFile(const std::string &fileName, TComponent *owner);

} // namespace gatehold
