// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Gateholdreg.h"

#include "DesignIntf.h"
#include "DirProperty.h"
#include "FileProperty.h"
#include "Gatehold.h"

namespace gatehold {

void Register()
{
    // The palette page is "Hollowmere", and TGatehold's meta-object is its only component.
    RegisterComponents("Hollowmere", {&TGatehold::staticMetaObject});
    // Both editors are bound to properties of type std::string on TGatehold, by property name:
    // TDirProperty for TableDir and TFileProperty for TableName.
    RegisterPropertyEditor(QMetaType::fromType<std::string>(), TGatehold::staticMetaObject,
                           "TableDir", EditorClass<TDirProperty>());
    RegisterPropertyEditor(QMetaType::fromType<std::string>(), TGatehold::staticMetaObject,
                           "TableName", EditorClass<TFileProperty>());
}

} // namespace gatehold
