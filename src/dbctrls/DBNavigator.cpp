// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DBNavigator.h"

#include "Application.h"
#include "DataLink_p.h"
#include "Gateholdres.h"
#include "PaletteIcon_p.h"
#include "Strings.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace gatehold {

namespace {

// Drawn pointing right, then mirrored for the backward buttons: a bar and a
// triangle for the ends, a triangle for one step.
void DrawGlyph(QPainter &p, TNavigateBtn which, const QColor &ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const bool back = which == nbFirst || which == nbPrior;
    const bool end = which == nbFirst || which == nbLast;
    // The shape is drawn pointing right; for First and Prior, x becomes 16 − x, so a triangle
    // spanning x 4 to 10 ends up spanning 12 to 6 and points left, and the bar at 10.5 to 12.5
    // lands on its left at 5.5 to 3.5.
    if (back) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath triangle;
    // End glyphs move the triangle one unit left, from 5–11 to 4–10, to leave room for the bar
    // just right of its tip.
    triangle.moveTo(end ? 4 : 5, 3);
    triangle.lineTo(end ? 10 : 11, 8);
    triangle.lineTo(end ? 4 : 5, 13);
    triangle.closeSubpath();
    p.drawPath(triangle);
    if (end)
        p.drawRect(QRectF(10.5, 3, 2, 10));
}

// Both tables are indexed by TNavigateBtn, so their order must stay nbFirst, nbPrior, nbNext,
// nbLast.
const char *const kThemeNames[] = {"go-first", "go-previous", "go-next", "go-last"};
const int kTexts[] = {SNavFirst, SNavPrior, SNavNext, SNavLast};

} // namespace

// `which` indexes kThemeNames directly, so it must be one of the four enum values.
QIcon TDBNavigator::Glyph(TNavigateBtn which, const QPalette &palette)
{
    return PaletteIcon({QString::fromLatin1(kThemeNames[which])}, palette,
                       [which](QPainter &p, const QColor &ink) { DrawGlyph(p, which, ink); });
}

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent)
{
    static const char *const names[] = {"nbFirst", "nbPrior", "nbNext", "nbLast"};
    // Button i is TNavigateBtn(i); the loop fills all four slots of buttons_ before anything reads
    // them.
    for (int i = 0; i < 4; ++i) {
        const auto which = TNavigateBtn(i);
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::TabFocus);
        // `which` is captured by value, so each button keeps its own direction.
        connect(button, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        buttons_[i] = button;
    }
    // These run after all four buttons exist. With no data source yet, UpdateButtons disables
    // every button.
    SetGlyphs();
    SetTexts();
    UpdateButtons();
}

void TDBNavigator::SetGlyphs()
{
    for (int i = 0; i < 4; ++i)
        buttons_[i]->setIcon(Glyph(TNavigateBtn(i), palette()));
}

// The buttons show no text: what they do is said in a tooltip and to screen
// readers, in the language in force.
void TDBNavigator::SetTexts()
{
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromStdString(LoadStr(kTexts[i]));
        buttons_[i]->setToolTip(text);
        buttons_[i]->setAccessibleName(text);
    }
}

void TDBNavigator::changeEvent(QEvent *event)
{
    // The base class handles the event first; only then are the glyphs or texts refreshed.
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Drawn glyphs take their ink from the palette, so a new palette or style needs new icons.
        SetGlyphs();
        break;
    case QEvent::LanguageChange:
        SetTexts();
        break;
    default:
        break;
    }
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSource(TDataSource *source)
{
    // Bind returns false when `source` is already the bound one, so the buttons are not updated
    // again. Otherwise it drops this control's connections to the old source before connecting the
    // new one.
    if (dbctrls::Bind(this, source_, source, [this](TDataSource *s) {
            connect(s, &TDataSource::DataChanged, this, [this](TField *field) {
                // A null field means the record as a whole changed, for example after a move. A
                // change to one field leaves the position as it is.
                if (!field)
                    UpdateButtons();
            });
            connect(s, &TDataSource::StateChanged, this, &TDBNavigator::UpdateButtons);
            // Once the source is destroyed, source_ reads as null, and the update disables all
            // four buttons.
            connect(s, &QObject::destroyed, this, &TDBNavigator::UpdateButtons);
        }))
        UpdateButtons();
}

void TDBNavigator::BtnClick(TNavigateBtn which)
{
    // With no source, no dataset, or a closed dataset, a click does nothing.
    TDataSet *set = dbctrls::ActiveDataSet(source_);
    if (!set)
        return;
    Guarded([&] {
        switch (which) {
        case nbFirst: set->First(); break;
        case nbPrior: set->Prior(); break;
        case nbNext: set->Next(); break;
        case nbLast: set->Last(); break;
        }
    });
}

void TDBNavigator::UpdateButtons()
{
    TDataSet *set = dbctrls::ActiveDataSet(source_);
    // Each flag stays false unless its CanMove call returns, so the buttons are disabled when
    // there is no open dataset or when the check raises.
    bool back = false, ahead = false;
    if (set) {
        Guarded([&] {
            back = set->CanMove(false);
            ahead = set->CanMove(true);
        });
    }
    // First and Prior share the backward check, and Next and Last share the forward one.
    buttons_[nbFirst]->setEnabled(back);
    buttons_[nbPrior]->setEnabled(back);
    buttons_[nbNext]->setEnabled(ahead);
    buttons_[nbLast]->setEnabled(ahead);
}

void TDBNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The buttons share the width, as the control's stored size gives it.
    const int w = width();
    // Edges fall at w·i/4, so the widths add up to exactly w. For w = 10 the edges are 0, 2, 5, 7,
    // 10, giving widths 2, 3, 2, 3.
    for (int i = 0; i < 4; ++i)
        buttons_[i]->setGeometry(w * i / 4, 0, w * (i + 1) / 4 - w * i / 4, height());
}

} // namespace gatehold
