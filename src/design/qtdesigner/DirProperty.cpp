// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DirProperty.h"

#include "Application.h"
#include "FileNames.h"
#include "SelectDirectory.h"

namespace gatehold {

void TDirProperty::Edit()
{
    std::string directory = GetValue();
    // A missing or empty directory falls back to the program's own directory.
    if (!DirectoryExists(directory))
        directory = ExtractFilePath(Application->ExeName());
    // Only a confirmed choice is assigned; a cancel leaves the property as it was.
    if (SelectDirectory(directory, {}, 0))
        SetValue(directory);
}

TPropertyAttributes TDirProperty::GetAttributes() const
{
    // paDialog makes the inspector offer the dialog, which it opens through Edit().
    return paDialog;
}

} // namespace gatehold
