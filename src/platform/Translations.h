// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "gatehold_export.h"

#include <QLocale>
#include <QStringList>

namespace gatehold {

/// \file
/// The library's texts in other languages: catalogs built into it, one per
/// language. An application picks one before it shows any of the dialogs:
///
/// \code
///   QApplication app(argc, argv);
///   gatehold::InstallTranslator(QLocale::system());   // or the user's choice
/// \endcode
///
/// The dialogs and message boxes fetch their texts each time they are shown,
/// so installing another language between two showings takes effect at the
/// next one; a dialog already on the screen keeps the texts it was shown with.
/// Call from the application's main thread, with a QCoreApplication (or
/// QApplication) alive.

/// \brief Installs the catalog that fits `locale`.
///
/// Tried as QTranslator::load(locale, ...) tries: each of
/// QLocale::uiLanguages() in turn, then its language alone ("de_AT" finds
/// "de"). It replaces the catalog this function installed before.
/// \return Whether one fits; when none does, the one installed before is
///         removed and the texts are English. Without a QCoreApplication it
///         does nothing and returns false.
GATEHOLD_EXPORT bool InstallTranslator(const QLocale &locale);

/// Removes the catalog InstallTranslator installed, if any: English again.
GATEHOLD_EXPORT void RemoveTranslator();

/// \return The locales of the catalogs built in, as their files name them
///         ("de", "es", "pt_BR"), sorted.
GATEHOLD_EXPORT QStringList TranslationLocales();

} // namespace gatehold
