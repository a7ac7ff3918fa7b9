// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "FileProperty.h"

#include "FileNames.h"
#include "Gatehold.h"
#include "OpenDialog.h"
#include "Strings.h"

#include <memory>

namespace gatehold {

void TFileProperty::Edit()
{
    // Freed on every way out, an exception from the setter included.
    const auto dialog = std::make_unique<TOpenDialog>();
    dialog->SetInitialDir(LastTableDir);
    dialog->SetFileName(GetValue());
    dialog->SetTitle("Select Users Table");
    dialog->SetFilter("Paradox files (*.db)|*.DB");
    dialog->SetOptions(dialog->Options() | ofNoChangeDir | ofPathMustExist | ofFileMustExist);
    if (!dialog->Execute())
        return;
    const std::string file = dialog->FileName();
    const std::string directory = ExtractFilePath(file);
    if (CompareStr(directory, LastTableDir) != 0)
        LastTableDir = directory;
    SetValue(ExtractFileName(file));
}

TPropertyAttributes TFileProperty::GetAttributes() const
{
    return paDialog;
}

} // namespace gatehold
