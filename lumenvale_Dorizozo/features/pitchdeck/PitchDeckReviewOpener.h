// How the founder reaches the deck review: the results panel when a review of the stored deck
// is kept, the labelling panel when a deck is stored without one, the upload panel when none
// is, and the labelling panel again once an upload has finished.
#pragma once

#include <QObject>
#include <QUuid>

#include <QCoro/QCoroTask>

class PitchDeckReviewOpener : public QObject
{
    Q_OBJECT
public:
    // The instance whose requests open the shared panels.
    static PitchDeckReviewOpener &shared();

    // Observes "PitchDeckUploadComplete".
    explicit PitchDeckReviewOpener(QObject *parent = nullptr);

    // For the signed-in user; nothing when nobody is signed in. A listing that fails still
    // opens the labelling panel, which says why it cannot load.
    QCoro::Task<> openForSignedInUser();

Q_SIGNALS:
    void resultsRequested(const QUuid &userId);
    void labellingRequested(const QUuid &userId);
    void uploadRequested();
};
