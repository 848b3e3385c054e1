// The detail sheet of one researched investor: an 800 by 750 card over a dimmed window showing
// the header, the enriched experience, the AI analysis, "About", the background and the
// editable messages. Presenters call present() with the investor and what to do on closing;
// the sheet never changes the investor it was given.
#pragma once

#include "features/detail/InvestorDetailContext.h"
#include "features/detail/MessageColumn.h"
#include "features/detail/ParsedApolloExperience.h"
#include "models/Education.h"
#include "models/Experience.h"
#include "models/Investor.h"

#include <QWidget>

#include <functional>

class InvestorDetailViewModel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class InvestorDetailView : public QWidget
{
    Q_OBJECT
public:
    using MessageToggle = ::MessageToggle;
    static constexpr int cardWidth = 800;
    static constexpr int cardHeight = 750;

    InvestorDetailView(const Investor &investor, std::function<void()> onClose, InvestorDetailContext context, QWidget *parent = nullptr);

    // Shows the sheet over host's window on a 40 % black backdrop. The close button, a click on
    // the backdrop and Escape each close it: onClose runs once, then the sheet goes away. Only the
    // close button also sends closeControlClicked first.
    static InvestorDetailView *present(QWidget *host, const Investor &investor, std::function<void()> onClose);
    static InvestorDetailView *present(QWidget *host, const Investor &investor, std::function<void()> onClose,
                                       InvestorDetailContext context);

    InvestorDetailViewModel *viewModel() const { return m_viewModel; }
    // Brings the "Personalized Messages" card to the top of the visible area.
    void scrollToMessages();
    // Runs onClose (once), then dismisses the sheet and its backdrop.
    void dismissSheet();

Q_SIGNALS:
    void closeControlClicked();
    void dismissed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *content();
    QWidget *experienceCard(const QList<ParsedApolloExperience> &positions);
    QWidget *aboutCard(const QString &text);
    QWidget *messagesCard();
    void showTextsAsPlainText();

    InvestorDetailViewModel *m_viewModel;
    std::function<void()> m_onClose;
    std::optional<QList<ParsedApolloExperience>> m_positions;
    std::optional<QList<Experience>> m_experiences;
    std::optional<QList<Education>> m_education;
    QScrollArea *m_scroll;
    QWidget *m_messagesCard = nullptr;
    QPushButton *m_closeButton;
    bool m_refreshed = false;
    bool m_closed = false;
};
