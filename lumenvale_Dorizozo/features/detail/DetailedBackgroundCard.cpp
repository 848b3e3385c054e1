/*
 * Stacks a heading, a summary and two foldable lists on one card. The constructor adds a block
 * only for data that is there, and foldedList() wraps a list of ready entry widgets with the
 * button that opens it. hasContent() makes the same three tests without building anything, so a
 * caller can ask it before creating a card that would hold the heading alone.
 */
#include "features/detail/DetailedBackgroundCard.h"

#include "features/detail/DetailParts.h"
#include "features/detail/EducationItemView.h"
#include "features/detail/ExperienceItemView.h"
#include "models/Investor.h"
#include "models/Palette.h"
#include "ui/CardFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

DetailedBackgroundCard::DetailedBackgroundCard(const Investor &investor, const std::optional<QList<Experience>> &experiences,
                                               const std::optional<QList<Education>> &education, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *stack = nullptr;
    outer->addWidget(DetailParts::sectionCard(QStringLiteral("detailedBackgroundCard"), 24, 20, &stack, this));
    // The stack is installed on the card, so its parent widget is the card itself, which the texts
    // need as parent.
    QWidget *card = stack->parentWidget();
    stack->addWidget(DetailParts::wrappedText(tr("Detailed Background"), 20, QFont::DemiBold, Palette::inkBlack(), card));

    // A layout of its own lets the blocks stand 18 apart while the heading keeps the card's 20.
    auto *blocks = new QVBoxLayout;
    blocks->setSpacing(18);
    stack->addLayout(blocks);
    const std::optional<QString> &summary = investor.detailedExperienceEducationSummary;
    if (summary && !summary->isEmpty())
        blocks->addWidget(DetailParts::wrappedText(*summary, 15, QFont::Normal, Palette::inkBlack(), card));
    if (experiences && !experiences->isEmpty()) {
        QList<QWidget *> entries;
        // The entries are created without a parent; foldedList() must put them into a layout,
        // which gives them an owner.
        for (const Experience &entry : *experiences)
            entries.append(new ExperienceItemView(entry));
        blocks->addWidget(foldedList(QStringLiteral("experienceDetailsButton"), tr("Experience Details"), entries));
    }
    if (education && !education->isEmpty()) {
        QList<QWidget *> entries;
        for (const Education &entry : *education)
            entries.append(new EducationItemView(entry));
        blocks->addWidget(foldedList(QStringLiteral("educationDetailsButton"), tr("Education Details"), entries));
    }
}

bool DetailedBackgroundCard::hasContent(const Investor &investor, const std::optional<QList<Experience>> &experiences,
                                        const std::optional<QList<Education>> &education)
{
    const std::optional<QString> &summary = investor.detailedExperienceEducationSummary;
    // Must stay in step with the conditions in the constructor. A list that did not decode and an
    // empty one both count as no content.
    return (summary && !summary->isEmpty()) || (experiences && !experiences->isEmpty()) || (education && !education->isEmpty());
}

QWidget *DetailedBackgroundCard::foldedList(const QString &objectName, const QString &title, const QList<QWidget *> &entries)
{
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QPushButton *button = DetailParts::disclosureButton(objectName, title, 16, QFont::DemiBold, Palette::inkBlack(), holder);
    // The disclosure button runs right to left, which would turn a plain AlignLeft into right;
    // AlignAbsolute keeps it at the left edge.
    column->addWidget(button, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    auto *list = new QWidget(holder);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 8, 0, 0);
    listLayout->setSpacing(16);
    for (QWidget *entry : entries)
        listLayout->addWidget(entry);
    // An explicit hide keeps the list folded when the card around it is shown.
    list->hide();
    column->addWidget(list);
    connect(button, &QPushButton::clicked, list, [button, list] {
        // isVisibleTo() asks whether the list itself is unfolded, even when the sheet around it is
        // not on screen; isVisible() would then say false for an open list. The chevron is set
        // from the state read after the change.
        list->setVisible(!list->isVisibleTo(list->parentWidget()));
        DetailParts::setDisclosureOpen(button, list->isVisibleTo(list->parentWidget()));
    });
    return holder;
}
