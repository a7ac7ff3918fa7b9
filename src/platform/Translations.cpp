// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTranslator>

#include <memory>
#include <mutex>

namespace gatehold {

namespace {

// Where the build puts the compiled catalogs: gatehold_<locale>.qm.
const QString kCatalogDir = QStringLiteral(":/gatehold/i18n");
const QString kCatalogName = QStringLiteral("gatehold");
const QString kCatalogSeparator = QStringLiteral("_");
const QString kCatalogSuffix = QStringLiteral(".qm");

struct Installed {
    std::mutex lock;
    // A child of the application object, so it goes with it (and reads null
    // after that): an application made anew starts in English.
    QPointer<QTranslator> translator;
};

Installed &installed()
{
    static Installed instance;
    return instance;
}

// Expects the caller to hold state.lock. The pointer is cleared before removal, so the state never
// names a translator being deleted; if the application already destroyed its child, the QPointer
// reads null and nothing is removed or deleted twice.
void dropLocked(Installed &state)
{
    QTranslator *previous = state.translator.data();
    state.translator = nullptr;
    if (previous) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
}

} // namespace

bool InstallTranslator(const QLocale &locale)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Loading happens before the lock is taken, so reading the catalog does not hold up other
    // callers.
    auto next = std::make_unique<QTranslator>();
    const bool found = next->load(locale, kCatalogName, kCatalogSeparator, kCatalogDir,
                                  kCatalogSuffix);
    Installed &state = installed();
    std::lock_guard guard(state.lock);
    // The earlier catalog goes even when none is found, which leaves the texts in English.
    dropLocked(state);
    if (!found)
        return false;
    // The translator is moved to the application's thread before it is given the application as
    // parent, since a QObject's parent must live on the same thread.
    next->moveToThread(app->thread());
    next->setParent(app);
    // From here on the application owns the translator, through its parent.
    state.translator = next.release();
    QCoreApplication::installTranslator(state.translator);
    return true;
}

void RemoveTranslator()
{
    Installed &state = installed();
    std::lock_guard guard(state.lock);
    dropLocked(state);
}

QStringList TranslationLocales()
{
    const QString prefix = kCatalogName + kCatalogSeparator;
    QStringList locales;
    const QStringList files =
        QDir(kCatalogDir).entryList({prefix + '*' + kCatalogSuffix}, QDir::Files, QDir::Name);
    // Each file name is cut down to its locale: "gatehold_pt_BR.qm" loses ".qm" and then the 9
    // characters of "gatehold_", which leaves "pt_BR".
    for (QString file : files) {
        file.chop(kCatalogSuffix.size());
        locales.append(file.mid(prefix.size()));
    }
    return locales;
}

} // namespace gatehold
