// One research run of the workflow's step two: the links go to the automation, started() says
// the run is under way and ended() that it stopped, whether it finished or failed; stopped()
// says instead that a Stop (from whichever screen shows the run) ended it. pauseChanged()
// follows its pauses between batches, researchedCountChanged() its count of investors done. The workflow makes a fresh run for every
// start and lets it go after ended(); a workflow screen that appears while a run it started goes
// on takes that run up with the investor ids it gave, the count of its earlier batches and how
// often it has tried each investor.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class RunRecord;

class WorkflowResearchRun : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts researching as a part of the workflow's research, whose record holds the research
    // turn between its batches; false with the reason when the run cannot start (another run is
    // active).
    virtual bool start(const QStringList &links, RunRecord *research, QString *refusal) = 0;
    // Ends a started run; stopped() follows.
    virtual void stop() = 0;
    // The workflow's investor ids behind the run's links.
    virtual QStringList investorIds() const { return m_investorIds; }
    virtual void setInvestorIds(const QStringList &ids) { m_investorIds = ids; }
    // How many investors the workflow's batches before this run researched.
    virtual qint64 researchedInEarlierBatches() const { return m_researchedInEarlierBatches; }
    virtual void setResearchedInEarlierBatches(qint64 count) { m_researchedInEarlierBatches = count; }
    // How often the workflow has tried each investor, by investor id key.
    virtual QHash<QString, int> attempts() const { return m_attempts; }
    virtual void setAttempts(const QHash<QString, int> &attempts) { m_attempts = attempts; }
    // While the run waits between batches: that it is a pause and for how long; else empty.
    virtual QString pauseStatus() const { return {}; }
    // How far the run has got: the investors it has researched.
    virtual qint64 researchedCount() const { return 0; }

Q_SIGNALS:
    void started();
    void ended(const QString &failure);
    void stopped();
    // The pause began, counted down or ended.
    void pauseChanged();
    void researchedCountChanged();

private:
    QStringList m_investorIds;
    qint64 m_researchedInEarlierBatches = 0;
    QHash<QString, int> m_attempts;
};
