// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "StringProperty.h"

#include "Component.h"
#include "Exceptions.h"

namespace gatehold {

namespace {

// The checks run in order: existence, then type exactly std::string, then readable and writable.
// The message names class and property, for example "TOpenDialog.Options is not a property", since
// Options is not a Q_PROPERTY there.
QMetaProperty StringPropertyOf(const TComponent &component, const std::string &name)
{
    const QMetaObject &meta = *component.metaObject();
    // indexOfProperty searches the class and all its bases.
    const int index = meta.indexOfProperty(name.c_str());
    const std::string what = component.ClassName() + "." + name;
    if (index < 0)
        throw EComponentError(what + " is not a property");
    const QMetaProperty property = meta.property(index);
    if (property.metaType() != QMetaType::fromType<std::string>())
        throw EComponentError(what + " is not a string property");
    if (!property.isReadable() || !property.isWritable())
        throw EComponentError(what + " cannot be both read and written");
    return property;
}

} // namespace

// The property is resolved once, here; a bad name throws before the editor exists.
TStringProperty::TStringProperty(TComponent &component, const std::string &propertyName)
    : component_(component), property_(StringPropertyOf(component, propertyName))
{
}

TStringProperty::~TStringProperty() = default;

std::string TStringProperty::GetValue() const
{
    return property_.read(&component_).value<std::string>();
}

void TStringProperty::SetValue(const std::string &value)
{
    // write returns false when the assignment is refused, and that is turned into an
    // EComponentError naming class and property.
    if (!property_.write(&component_, QVariant::fromValue(value)))
        throw EComponentError("Cannot assign " + component_.ClassName() + "."
                              + property_.name());
}

// The base has no dialog; editors that have one override Edit.
void TStringProperty::Edit() {}

TPropertyAttributes TStringProperty::GetAttributes() const
{
    return {};
}

} // namespace gatehold
