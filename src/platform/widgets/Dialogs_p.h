// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Dialogs.h"

#include <string>

namespace gatehold {

// MessageDlg with `detail`, when not empty, as a second paragraph under the
// text: the words of whoever refused (the engine, the server), which a
// person may pass on to whoever looks after the data. Both are plain text.
TModalResult ShowMessageBox(const std::string &text, const std::string &detail,
                            TMsgDlgType type, TMsgDlgButtons buttons);

} // namespace gatehold
