/*
 * Lays out one work entry as a column: two headings, a row of small facts and an optional text. It
 * is built once in the constructor, and missing values add no label.
 */
#include "features/detail/ExperienceItemView.h"

#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Returns the label it was given, so the call can be nested inside addWidget().
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ExperienceItemView::ExperienceItemView(const Experience &experience, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("experienceItem"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(6);
    column->addWidget(wrapped(TextStyle::label(experience.position_title, 16, QFont::Bold, Palette::inkBlack(), this)));
    column->addWidget(wrapped(TextStyle::label(experience.company_name, 14, QFont::Normal, Palette::inkBlack(), this)));

    auto *facts = new QHBoxLayout;
    facts->setContentsMargins(0, 2, 0, 0);
    facts->setSpacing(8);
    if (experience.date_range)
        facts->addWidget(TextStyle::label(*experience.date_range, 12, QFont::Normal, Palette::steelGray(), this));
    // The dot needs both neighbours: with only a date or only a place it would separate nothing.
    if (experience.date_range && experience.location)
        facts->addWidget(TextStyle::label(QStringLiteral("·"), 12, QFont::Normal, Palette::steelGray(), this));
    if (experience.location)
        facts->addWidget(TextStyle::label(*experience.location, 12, QFont::Normal, Palette::steelGray(), this));
    // The stretch takes the spare width, so the facts stay together at the left.
    facts->addStretch();
    column->addLayout(facts);

    if (experience.description && !experience.description->isEmpty()) {
        auto *description = wrapped(TextStyle::label(*experience.description, 14, QFont::Normal, Palette::inkBlack(), this));
        // The margin of 8 adds to the column's spacing of 6, setting the description 14 below the
        // facts.
        description->setContentsMargins(0, 8, 0, 0);
        column->addWidget(description);
    }
}
