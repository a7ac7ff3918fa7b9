// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DesignerHost.h"

#include <Gatehold.h>
#include <Gateholdreg.h>

namespace gatehold::qtdesigner {

namespace {

// It records only what concerns TGatehold and ignores every other class and editor.
class RecordingHost final : public TDesignerHost {
public:
    explicit RecordingHost(Registration &into) : into_(into) {}

    void RegisterComponents(const std::string &page,
                            const std::vector<const QMetaObject *> &classes) override
    {
        // If TGatehold is named again in a later call, the later page replaces the earlier one.
        for (const QMetaObject *meta : classes)
            if (meta == &TGatehold::staticMetaObject)
                into_.page = page;
    }

    void RegisterPropertyEditor(QMetaType, const QMetaObject &componentClass,
                                const std::string &propertyName,
                                TPropertyEditorClass editorClass) override
    {
        // The match is on the exact metaobject's address, so editors for subclasses are not
        // recorded.
        if (&componentClass == &TGatehold::staticMetaObject)
            into_.editors.emplace_back(propertyName, std::move(editorClass));
    }

private:
    Registration &into_;
};

} // namespace

const Registration &RecordedRegistration()
{
    // As a function-local static, it runs Register() once, on first use, whatever the number of
    // callers.
    static const Registration registration = [] {
        Registration r;
        RecordingHost host(r);
        // The recorder is set only while Register() runs, and then the previous host is put back.
        TDesignerHost *previous = SetDesignerHost(&host);
        Register();
        SetDesignerHost(previous);
        return r;
    }();
    return registration;
}

} // namespace gatehold::qtdesigner
