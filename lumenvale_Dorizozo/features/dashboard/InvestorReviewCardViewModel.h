// The logic of one review card: the photo address, the score ring, the subtitle, the reasons as
// bullets, and the two personalised messages on their tabs with the editor. A save writes the
// message of the tab on which editing began to that tab's column of the investor's
// linkedin_profiles row, whatever tab is shown when the founder saves. An unsaved edit is held by
// the session's home of unsaved work per investor and message, and comes back with the card.
#pragma once

#include "features/dashboard/WorkflowContext.h"
#include "models/Investor.h"
#include "services/session/UnsavedWork.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class HeldTyping;

class InvestorReviewCardViewModel : public QObject
{
    Q_OBJECT
public:
    enum Tab { connectionRequestTab = 0, coldOutreachTab = 1 };
    static const QStringList &tabTitles();

    // The photo's address: none for none or ""; "http..." as it is; "/path" after the backend's
    // public storage address; any other text as it is. Only http and https load (AsyncImage).
    static std::optional<QUrl> profileImageURL(const std::optional<QString> &reference, const QUrl &backendBase);
    // The ring's percentage: the score x 100 cut toward zero, limited to 0-100; none without a
    // score or below 0.
    static std::optional<int> ringPercent(const std::optional<double> &finalSimilarityScore);
    static QColor scoreColor(int percentage);
    // The headline, else the company, else "Investor".
    static QString subtitle(const Investor &investor);
    // The parts between "•" trimmed and non-empty; a text without "•" is one part, kept as it is.
    // A reason that is empty or "?" has no parts.
    static QStringList reasons(const QString &shortReason);
    static bool hasBullets(const QString &shortReason);
    static QString columnOf(Tab tab);

    InvestorReviewCardViewModel(const Investor &investor, WorkflowContext context, QObject *parent = nullptr);

    const Investor &investor() const { return m_investor; }
    Tab selectedTab() const { return m_selectedTab; }
    void selectTab(Tab tab);
    bool isEditingMessage() const { return m_editingTab.has_value(); }
    const QString &editableMessage() const { return m_editableMessage; }
    void setEditableMessage(const QString &text);
    QString messageShown() const;
    QString message(Tab tab) const { return tab == connectionRequestTab ? m_connectionMessage : m_coldMessage; }
    std::optional<QUrl> photoUrl() const;

    // The pencil starts editing the shown message; the checkmark saves.
    void toggleEditOrSave();
    QCoro::Task<bool> saveMessage();

Q_SIGNALS:
    void changed();

private:
    UnsavedWork::Place placeOf(Tab tab) const;
    // Goes on with an edit the session's home holds for one of the tabs.
    void resumeHeldEdit();
    void beginEditing(Tab tab, const QString &text);
    void endEditing();

    Investor m_investor;
    WorkflowContext m_context;
    Tab m_selectedTab = coldOutreachTab;
    std::optional<Tab> m_editingTab;
    QString m_editableMessage;
    QString m_connectionMessage;
    QString m_coldMessage;
    HeldTyping *m_typing;
};
