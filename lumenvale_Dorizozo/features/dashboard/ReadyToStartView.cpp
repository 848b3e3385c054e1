/*
 * Builds a static panel entirely in the constructor: a heading, one row per feature of the step
 * and a button-shaped label, stacked in one column. The step is read only during construction and
 * no widget is kept in a member, so a later change to the step does not reach a panel already
 * built.
 */
#include "features/dashboard/ReadyToStartView.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *featureRow(const QString &feature, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *mark = new QLabel(row);
    mark->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle"), QSize(16, 16), Palette::accentOrange()));
    layout->addWidget(mark);
    layout->addWidget(TextStyle::label(feature, 14, QFont::Normal, Palette::inkBlack(), row));
    // The stretch takes the spare width, so the mark and its text stay together at the left.
    layout->addStretch();
    return row;
}

// The start label: it starts nothing of its own; the step's control in the header does.
QPushButton *startLabel(const QString &title, QWidget *parent)
{
    auto *label = new QPushButton(QStringLiteral("Start ") + title, parent);
    label->setObjectName(QStringLiteral("readyToStartButton"));
    label->setIcon(QIcon(Icons::pixmap(QStringLiteral("arrow.right"), QSize(14, 14), Palette::inkBlack())));
    // A push button puts its icon before its text; the reversed direction makes the arrow follow
    // the title.
    label->setLayoutDirection(Qt::RightToLeft);
    label->setFlat(true);
    // The selector matches the object name set above, so the two must change together.
    label->setStyleSheet(QStringLiteral("QPushButton#readyToStartButton { background: %1; color: %2; border-radius: 8px; padding: 12px 24px;"
                                        " font-size: 16px; font-weight: 500; }")
                             .arg(Palette::accentOrange().name(), Palette::inkBlack().name()));
    return label;
}

} // namespace

ReadyToStartView::ReadyToStartView(const WorkflowStep &step, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("readyToStartView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(TextStyle::label(QStringLiteral("Ready to start"), 18, QFont::DemiBold, Palette::inkBlack(), this));
    // Created without a parent: addLayout below hands it to the column.
    auto *features = new QVBoxLayout;
    features->setSpacing(12);
    for (const QString &feature : step.features)
        features->addWidget(featureRow(feature, this));
    column->addLayout(features);
    column->addWidget(startLabel(step.title, this), 0, Qt::AlignLeft);
    column->addStretch();
}
