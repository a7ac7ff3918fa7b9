// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DesignIntf.h"

#include "Exceptions.h"

namespace gatehold {

namespace {

// The single host for the whole process. It is null until SetDesignerHost is called.
TDesignerHost *theHost = nullptr;

// `what` appears only in the error text. Every registration goes through here and raises
// EComponentError when no host is set.
TDesignerHost &Host(const std::string &what)
{
    if (!theHost)
        throw EComponentError("Cannot register " + what + ": no form designer has loaded the "
                              "library");
    return *theHost;
}

} // namespace

TDesignerHost::~TDesignerHost() = default;

TDesignerHost *SetDesignerHost(TDesignerHost *host) noexcept
{
    // After the swap, `host` holds the previous host, which is returned so the caller can put it
    // back.
    std::swap(theHost, host);
    return host;
}

TDesignerHost *DesignerHost() noexcept
{
    return theHost;
}

void RegisterComponents(const std::string &page, const std::vector<const QMetaObject *> &classes)
{
    // The page and classes are passed on unchanged.
    Host("components on page " + page).RegisterComponents(page, classes);
}

void RegisterPropertyEditor(QMetaType propertyType, const QMetaObject &componentClass,
                            const std::string &propertyName, TPropertyEditorClass editorClass)
{
    Host("an editor for " + propertyName)
        .RegisterPropertyEditor(propertyType, componentClass, propertyName,
                                std::move(editorClass));
}

} // namespace gatehold
