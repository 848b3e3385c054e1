// One step of an outreach sequence as the sequence editors show it: the step's collapsible card
// (title, message blocks, delete button) and below it the down arrow with "Wait N days" that
// leads to the next step. It reports each edit as the whole changed step and saves nothing.
#pragma once

#include "services/profile/OutreachRecords.h"

#include <QWidget>

#include <functional>

class CollapsibleMessageGroupView;
class DelayControlView;
class KeyedCardColumn;

class SequenceStepRow : public QWidget
{
    Q_OBJECT
public:
    // How roomy the row is: the campaign editor's is larger than the wizard's and settings'.
    struct Spacing
    {
        int cardToDelay = 0;  // between the card and the delay row
        int delayMargin = 20; // above and below the delay row
        int arrowSize = 24;
    };

    SequenceStepRow(const OutreachSequenceItem &step, const Spacing &spacing, QWidget *parent = nullptr);

    QUuid stepId() const { return m_step.id; }
    // New values from the host; the delay row leads to a next step, so the last step has none.
    void setStep(const OutreachSequenceItem &step, bool isLast);

    // Brings a column of rows in line with the steps, each row showing its step's values.
    static void showSteps(KeyedCardColumn *column, const QList<OutreachSequenceItem> &steps);

Q_SIGNALS:
    void stepEdited(const OutreachSequenceItem &step);
    void deleteRequested(const QUuid &id);

private:
    void publishEdit(const std::function<void(OutreachSequenceItem &)> &edit);

    OutreachSequenceItem m_step;
    CollapsibleMessageGroupView *m_card;
    QWidget *m_delayRow;
    DelayControlView *m_delay;
};
