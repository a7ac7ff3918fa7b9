// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "DataSource.h"
#include "gatehold_widgets_export.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace gatehold {

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };

// Buttons that move a data source's cursor: First, Prior, Next, Last, each
// enabled when it would move it. Moving posts a row being edited, as every
// move does.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TDBNavigator : public QWidget {
    Q_OBJECT

public:
    explicit TDBNavigator(QWidget *parent = nullptr);
    ~TDBNavigator() override;

    TDataSource *DataSource() const noexcept { return source_; }
    void SetDataSource(TDataSource *source);
    QToolButton *Button(TNavigateBtn which) const { return buttons_[which]; }
    // Presses a button as a click would.
    void BtnClick(TNavigateBtn which);
    // A button's icon: the icon theme's, or else one drawn in the palette's
    // enabled and disabled button-text colours.
    static QIcon Glyph(TNavigateBtn which, const QPalette &palette);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateButtons();
    void SetGlyphs();
    void SetTexts();

    QPointer<TDataSource> source_;
    QToolButton *buttons_[4];
};

} // namespace gatehold
