/*
 * Lays out one connection as photo, texts and a control at the right edge. The selection is read
 * once, while the row is built, and decides which of two controls exists. A press only emits the
 * signal and changes nothing in the row, so showing a new selection takes a newly built row.
 */
#include "features/outreach/MutualConnectionRow.h"

#include "models/Palette.h"
#include "ui/AsyncImage.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

MutualConnectionRow::MutualConnectionRow(const MutualConnectionProfile &profile, bool isSelected, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mutualConnectionRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(16);

    auto *photo = new AsyncImage(this, 44, true);
    photo->setPlaceholderIcon(QStringLiteral("person.circle.fill"));
    photo->setUrl(profile.photoUrl());
    row->addWidget(photo);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // Dark text on the popup's white surface.
    auto *name = TextStyle::label(profile.name, 15, QFont::Medium, Palette::inkBlack(), this);
    name->setObjectName(QStringLiteral("mutualConnectionName"));
    const QString positionText = profile.position.value_or(QString());
    // A single space keeps the second line's height when there is no position, so that rows with
    // and without one are equally tall.
    auto *position = TextStyle::label(positionText.isEmpty() ? QStringLiteral(" ") : positionText, 13, QFont::Normal, Palette::steelGray(), this);
    texts->addWidget(name);
    texts->addWidget(position);
    row->addLayout(texts, 1);

    auto *control = new QWidget(this);
    // Both controls sit in a box of the same size, so the texts keep their width whichever one is
    // shown.
    control->setFixedSize(110, 32);
    auto *controlLayout = new QHBoxLayout(control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    if (isSelected) {
        auto *check = new QToolButton(control);
        check->setObjectName(QStringLiteral("mutualConnectionSelected"));
        check->setAutoRaise(true);
        check->setIcon(Icons::named(QStringLiteral("checkmark.circle.fill"), Palette::accentOrange()));
        check->setIconSize(QSize(20, 20));
        check->setCursor(Qt::PointingHandCursor);
        // The signal carries the state asked for, not the present one: the check mark asks for
        // false, the pill for true.
        connect(check, &QToolButton::clicked, this, [this] { Q_EMIT toggleSelection(false); });
        controlLayout->addWidget(check, 0, Qt::AlignCenter);
    } else {
        PillButton::Style style{Palette::withOpacity(Palette::coolGray(), 0.15), Palette::accentOrange(), -1, 13, QFont::Normal, 24};
        auto *request = new PillButton(QStringLiteral("Request Intro"), style, control);
        request->setObjectName(QStringLiteral("mutualConnectionRequest"));
        connect(request, &QPushButton::clicked, this, [this] { Q_EMIT toggleSelection(true); });
        controlLayout->addWidget(request, 0, Qt::AlignCenter);
    }
    row->addWidget(control);
}
