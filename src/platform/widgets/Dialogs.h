// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Message boxes and what ends a modal showing.

#include "gatehold_widgets_export.h"

#include <initializer_list>
#include <string>

namespace gatehold {

/// What ends a modal showing.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;   ///< none yet: the showing goes on
inline constexpr TModalResult mrOk = 1;     ///< OK
inline constexpr TModalResult mrCancel = 2; ///< Cancel
inline constexpr TModalResult mrYes = 6;    ///< Yes
inline constexpr TModalResult mrNo = 7;     ///< No

/// The kind of message box: its icon and caption.
enum TMsgDlgType {
    mtWarning,     ///< "Warning"
    mtError,       ///< "Error"
    mtInformation, ///< "Information"
    mtConfirmation ///< "Confirm"
};

/// A message-box button.
enum TMsgDlgBtn {
    mbYes = 0x1,   ///< gives mrYes
    mbNo = 0x2,    ///< gives mrNo
    mbOK = 0x4,    ///< gives mrOk
    mbCancel = 0x8 ///< gives mrCancel
};

/// A set of message-box buttons: MessageDlg(text, mtConfirmation, {mbYes, mbNo}, 0).
class TMsgDlgButtons {
public:
    /// The set of `buttons`.
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            bits_ |= b;
    }
    /// \return Whether `b` is in the set.
    constexpr bool Contains(TMsgDlgBtn b) const noexcept { return (bits_ & b) != 0; }
    /// \return Whether the set has no button.
    constexpr bool Empty() const noexcept { return bits_ == 0; }

private:
    unsigned bits_ = 0;
};

/// \brief Shows a modal message box over the active window.
///
/// Icon and caption by type ("Warning", "Error", "Information", "Confirm"),
/// the buttons asked for (OK when none), the first of them the default. The
/// caption and the buttons' texts are entries of the string table
/// (SMsgWarning to SMsgCancel), so they follow the installed catalog and an
/// application's replacements.
/// \param text The message, UTF-8.
/// \param type Its icon and caption.
/// \param buttons The buttons; OK when none.
/// \param helpContext Not used: there is no help system to open.
/// \return mrOk, mrYes, mrNo or mrCancel.
GATEHOLD_WIDGETS_EXPORT TModalResult MessageDlg(const std::string &text, TMsgDlgType type,
                                                TMsgDlgButtons buttons, int helpContext);

} // namespace gatehold
