// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What a form designer offers the component, and what the component gives it:
// classes for its palette and editors for their properties. The designer
// (the host) implements TDesignerHost and sets itself with SetDesignerHost
// before it calls Register(). Part of the designer plugin, not of the
// libraries that applications load.

#include <QFlags>
#include <QMetaType>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gatehold {

class TComponent;
class TStringProperty;

enum TPropertyAttribute {
    // The property has an editing dialog, which the property inspector opens
    // through the editor's Edit().
    paDialog = 0x1,
};
Q_DECLARE_FLAGS(TPropertyAttributes, TPropertyAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPropertyAttributes)

// A class of property editors: makes the editor of the named property of one
// component. EditorClass<TDirProperty>() is the class TDirProperty.
using TPropertyEditorClass = std::function<std::unique_ptr<TStringProperty>(
    TComponent &component, const std::string &propertyName)>;

template <class Editor>
TPropertyEditorClass EditorClass()
{
    return [](TComponent &component, const std::string &propertyName) {
        return std::unique_ptr<TStringProperty>(new Editor(component, propertyName));
    };
}

class TDesignerHost {
public:
    virtual ~TDesignerHost();

    // Puts the component classes on the named page of the palette.
    virtual void RegisterComponents(const std::string &page,
                                    const std::vector<const QMetaObject *> &classes) = 0;
    // From now on, the property `propertyName` of type `propertyType` of
    // components of exactly `componentClass` is edited with editors of
    // `editorClass`.
    virtual void RegisterPropertyEditor(QMetaType propertyType, const QMetaObject &componentClass,
                                        const std::string &propertyName,
                                        TPropertyEditorClass editorClass) = 0;
};

// The host that registrations go to, or null; returns the one it replaces.
TDesignerHost *SetDesignerHost(TDesignerHost *host) noexcept;
TDesignerHost *DesignerHost() noexcept;

// Hand the registration to the host; without one, EComponentError.
void RegisterComponents(const std::string &page, const std::vector<const QMetaObject *> &classes);
void RegisterPropertyEditor(QMetaType propertyType, const QMetaObject &componentClass,
                            const std::string &propertyName, TPropertyEditorClass editorClass);

} // namespace gatehold
