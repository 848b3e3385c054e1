/*
 * Lays out one education entry as a column of labels, built once in the constructor from the given
 * values.
 */
#include "features/detail/EducationItemView.h"

#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QVBoxLayout>

EducationItemView::EducationItemView(const Education &education, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("educationItem"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(6);
    auto *school = TextStyle::label(education.institution_name, 16, QFont::Bold, Palette::inkBlack(), this);
    school->setWordWrap(true);
    column->addWidget(school);
    // The field joins the degree on one line: "BSc" with "Physics" reads "BSc · Physics", and
    // without a field the degree stands alone with no dot.
    QString degree = education.degree;
    if (education.field_of_study && !education.field_of_study->isEmpty())
        degree += QStringLiteral(" · ") + *education.field_of_study;
    auto *degreeLabel = TextStyle::label(degree, 14, QFont::Normal, Palette::inkBlack(), this);
    degreeLabel->setWordWrap(true);
    column->addWidget(degreeLabel);
    // Without a date range no label is added, so the column keeps no gap for it.
    if (education.date_range) {
        auto *dates = TextStyle::label(*education.date_range, 12, QFont::Normal, Palette::steelGray(), this);
        dates->setContentsMargins(0, 2, 0, 0);
        column->addWidget(dates);
    }
}
