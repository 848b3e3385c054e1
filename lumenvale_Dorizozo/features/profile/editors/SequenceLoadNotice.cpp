#include "features/profile/editors/SequenceLoadNotice.h"

#include "features/profile/store/ProfileViewModel.h"
#include "ui/PillButton.h"

#include <QCoro/QCoroTask>

SequenceLoadNotice::SequenceLoadNotice(ProfileViewModel *store, QWidget *parent)
    : NoticeStrip(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("sequenceLoadNotice"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    PillButton *retry = action(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("sequenceLoadRetry"));
    connect(retry, &QPushButton::clicked, this, &SequenceLoadNotice::retry);
    connect(m_store, &ProfileViewModel::sequenceLoadErrorChanged, this, &SequenceLoadNotice::refresh);
    refresh();
}

void SequenceLoadNotice::retry()
{
    if (m_retrying)
        return;
    m_retrying = true;
    refresh();
    // The context object drops the end once the notice is gone.
    QCoro::connect(m_store->initializeOutreachSequenceItemsFromProfile(), this, [this] {
        m_retrying = false;
        refresh();
    });
}

void SequenceLoadNotice::refresh()
{
    const QString error = m_store->sequenceLoadError();
    setMessage(error);
    setVisible(!error.isEmpty());
    PillButton *retry = action(m_retrying ? QStringLiteral("Retrying…") : QStringLiteral("Retry"));
    retry->setEnabled(!m_retrying);
}
