// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "DesignIntf.h"

#include <QMetaProperty>

#include <string>

namespace gatehold {

class TComponent;

// The editor of one std::string property of one component, as a form
// designer's property inspector uses it. The value is read and assigned
// through the property, so an assignment does all that the component's
// setter does. An editor lives no longer than its component.
class TStringProperty {
public:
    // `propertyName` must name a readable and writable std::string
    // Q_PROPERTY of the component's class; anything else raises
    // EComponentError.
    TStringProperty(TComponent &component, const std::string &propertyName);
    virtual ~TStringProperty();
    TStringProperty(const TStringProperty &) = delete;
    TStringProperty &operator=(const TStringProperty &) = delete;

    TComponent &Component() const noexcept { return component_; }
    std::string PropertyName() const { return property_.name(); }

    std::string GetValue() const;
    // An exception from the setter reaches the caller unchanged.
    void SetValue(const std::string &value);

    // Runs the property's editing dialog; the base has none and does nothing.
    virtual void Edit();
    // The base's value is typed in the inspector: no attributes.
    virtual TPropertyAttributes GetAttributes() const;

private:
    TComponent &component_;
    QMetaProperty property_;
};

} // namespace gatehold
