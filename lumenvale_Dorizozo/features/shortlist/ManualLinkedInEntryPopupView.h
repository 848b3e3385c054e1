// "Add LinkedIn Links": the founder types LinkedIn profile links one at a time, sees them
// checked and listed, and hands the list over for the research queue. The typed link and the list
// not handed over yet are held by the session's home of unsaved work: closed and opened again, the
// popup shows them.
#pragma once

#include "features/shortlist/ManualLinkedInEntry.h"
#include "ui/OverlayHost.h"

#include <QJsonObject>

#include <functional>

class HeldTyping;
class PillButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class ManualLinkedInEntryPopupView : public OverlayHost
{
    Q_OBJECT
public:
    using InvestorsAdded = std::function<void(const QList<InvestorData> &)>;

    ManualLinkedInEntryPopupView(QWidget *host, InvestorsAdded onInvestorsAdded);

    void addUrl();
    void removeUrl(qsizetype index);
    void clearAll();
    void addToQueue();
    const ManualLinkedInEntry &entry() const { return m_entry; }

private:
    QWidget *inputBlock();
    QWidget *listBlock();
    QWidget *footer();
    void refresh();
    // Hands the typed link and the listed links to the home, or releases them when there are none.
    void holdTyping();
    void restoreTyping(const QJsonObject &typed);
    void clearTyping();

    InvestorsAdded m_onInvestorsAdded;
    ManualLinkedInEntry m_entry;
    QString m_urlValidationError;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    PillButton *m_add = nullptr;
    QWidget *m_listBlock = nullptr;
    QLabel *m_listHeading = nullptr;
    QScrollArea *m_listScroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_clearAll = nullptr;
    PillButton *m_addToQueue = nullptr;
    HeldTyping *m_typing = nullptr;
};
