// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "gatehold_widgets_export.h"

#include <initializer_list>
#include <string>

namespace gatehold {

// What ends a modal showing.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn { mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8 };

// A set of message-box buttons: MessageDlg(text, mtConfirmation, {mbYes, mbNo}, 0).
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            bits_ |= b;
    }
    constexpr bool Contains(TMsgDlgBtn b) const noexcept { return (bits_ & b) != 0; }
    constexpr bool Empty() const noexcept { return bits_ == 0; }

private:
    unsigned bits_ = 0;
};

// Shows a modal message box over the active window: icon and caption by type
// ("Warning", "Error", "Information", "Confirm"), the buttons asked for (OK
// when none), the first of them the default. Returns mrOk, mrYes, mrNo or
// mrCancel. `text` is UTF-8. The caption and the buttons' texts are entries of
// the string table (SMsgWarning to SMsgCancel), so they follow the installed
// catalog and an application's replacements.
GATEHOLD_WIDGETS_EXPORT TModalResult MessageDlg(const std::string &text, TMsgDlgType type,
                                                TMsgDlgButtons buttons, int helpContext);

} // namespace gatehold
