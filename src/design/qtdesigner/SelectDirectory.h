// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once


#include <QFlags>

#include <string>

namespace gatehold {

enum TSelectDirOpt {
    // The person may make new directories in the chooser, and may confirm the
    // name of one that does not exist yet.
    sdAllowCreate = 0x1,
    // With sdAllowCreate: a confirmed directory that does not exist is made.
    sdPerformCreate = 0x2,
    // With sdAllowCreate: a confirmed directory that does not exist is
    // confirmed once more with Yes or No first.
    sdPrompt = 0x4,
};
Q_DECLARE_FLAGS(TSelectDirOpts, TSelectDirOpt)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSelectDirOpts)

// Shows a modal directory chooser (window name "SelectDirectory") over the
// active window, starting at `directory`. When the person confirms, returns
// true with the chosen directory in `directory`, absolute and with its
// trailing separator, as ExtractFilePath gives it; when he cancels, returns
// false and leaves `directory` as it was. Without sdAllowCreate only an
// existing directory can be confirmed. `directory` is UTF-8. The chooser has
// no help button, so `helpContext` is not used.
bool SelectDirectory(std::string &directory, TSelectDirOpts options,
                     int helpContext);

} // namespace gatehold
