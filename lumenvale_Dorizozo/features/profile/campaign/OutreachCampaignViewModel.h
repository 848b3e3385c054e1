// The outreach campaign screen's logic: whether the founder has completed the profile
// questions, the reload with a fresh regeneration baseline on every appearance, and the save
// that regenerates the messages when the first two steps changed. It owns the screen's store,
// which edits the session's profile document: edits left unsaved are there when it appears again.
#pragma once

#include "features/profile/store/ProfileViewModel.h"

#include <QObject>

#include <QCoro/QCoroTask>

class OutreachCampaignViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasCompletedProfileQuestions READ hasCompletedProfileQuestions NOTIFY hasCompletedProfileQuestionsChanged)
    Q_PROPERTY(QString saveFailure READ saveFailure NOTIFY saveOutcomeChanged)
    Q_PROPERTY(QString saveConfirmation READ saveConfirmation NOTIFY saveOutcomeChanged)

public:
    explicit OutreachCampaignViewModel(QObject *parent = nullptr);

    ProfileViewModel *store() const { return m_store; }
    bool hasCompletedProfileQuestions() const { return m_hasCompletedProfileQuestions; }
    // Why the last save failed; empty after a save that worked or before any.
    QString saveFailure() const { return m_saveFailure; }
    // "Campaign saved." after a save that worked, until the next save starts or an edit is made
    // after it; else empty. A failure goes once the sequence loads again after it.
    QString saveConfirmation() const { return m_saveConfirmation; }

    // Every appearance: reads the completion flag and starts the forced reload.
    void appear();
    // The screen went away: a reload still running takes no baseline.
    void disappear();
    void checkProfileQuestionsCompleted();
    QCoro::Task<> refreshCampaignData();
    // Marks the store busy, saves, and regenerates unless the save failed.
    QCoro::Task<> saveCampaignSequence();

Q_SIGNALS:
    void hasCompletedProfileQuestionsChanged(bool completed);
    // The save's outcome changed: its failure or its confirmation.
    void saveOutcomeChanged();

private:
    void setSaveOutcome(const QString &failure, const QString &confirmation);

    ProfileViewModel *m_store;
    bool m_hasCompletedProfileQuestions = false;
    QString m_saveFailure;
    QString m_saveConfirmation;
    // Counts appearances and disappearances, so that a reload of an earlier one is recognised.
    int m_appearance = 0;
};
