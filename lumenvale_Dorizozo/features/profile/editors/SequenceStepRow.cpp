#include "features/profile/editors/SequenceStepRow.h"

#include "features/profile/editors/CollapsibleMessageGroupView.h"
#include "features/profile/editors/DelayControlView.h"
#include "features/profile/editors/KeyedCardColumn.h"
#include "models/Palette.h"
#include "ui/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SequenceStepRow::SequenceStepRow(const OutreachSequenceItem &step, const Spacing &spacing, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_card(new CollapsibleMessageGroupView(step.title, step.blocks, true, this))
    , m_delayRow(new QWidget(this))
    , m_delay(new DelayControlView(step.delayDays, m_delayRow))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing.cardToDelay);
    layout->addWidget(m_card);
    m_delayRow->setObjectName(QStringLiteral("delayRow"));
    auto *delayLayout = new QHBoxLayout(m_delayRow);
    delayLayout->setContentsMargins(0, spacing.delayMargin, 0, spacing.delayMargin);
    delayLayout->addStretch(1);
    auto *arrow = new QLabel(m_delayRow);
    arrow->setPixmap(Icons::pixmap(QStringLiteral("arrow.down"), {spacing.arrowSize, spacing.arrowSize}, Palette::coolGray(), devicePixelRatioF()));
    delayLayout->addWidget(arrow);
    delayLayout->addWidget(m_delay);
    delayLayout->addStretch(1);
    layout->addWidget(m_delayRow);

    connect(m_card, &CollapsibleMessageGroupView::titleEdited, this, [this](const QString &title) {
        publishEdit([&title](OutreachSequenceItem &edited) { edited.title = title; });
    });
    connect(m_card, &CollapsibleMessageGroupView::blocksEdited, this, [this](const QList<MessageBlock> &blocks) {
        publishEdit([&blocks](OutreachSequenceItem &edited) { edited.blocks = blocks; });
    });
    connect(m_delay, &DelayControlView::delayDaysEdited, this, [this](qint64 days) {
        publishEdit([days](OutreachSequenceItem &edited) { edited.delayDays = days; });
    });
    connect(m_card, &CollapsibleMessageGroupView::deleteRequested, this, [this] { Q_EMIT deleteRequested(m_step.id); });
}

void SequenceStepRow::setStep(const OutreachSequenceItem &step, bool isLast)
{
    m_step = step;
    m_card->setStep(step.title, step.blocks);
    m_delay->setDelayDays(step.delayDays);
    m_delayRow->setVisible(!isLast);
}

void SequenceStepRow::publishEdit(const std::function<void(OutreachSequenceItem &)> &edit)
{
    edit(m_step);
    Q_EMIT stepEdited(m_step);
}

void SequenceStepRow::showSteps(KeyedCardColumn *column, const QList<OutreachSequenceItem> &steps)
{
    QList<QUuid> ids;
    for (const OutreachSequenceItem &step : steps)
        ids.append(step.id);
    column->sync(ids);
    for (const OutreachSequenceItem &step : steps) {
        if (auto *row = qobject_cast<SequenceStepRow *>(column->card(step.id)))
            row->setStep(step, step.id == steps.constLast().id);
    }
}
