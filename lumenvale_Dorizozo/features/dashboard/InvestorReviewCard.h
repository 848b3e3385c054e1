// One researched investor as a review card: photo with the score ring, name and LinkedIn link,
// subtitle and location, the reasons to connect, and the two personalised messages on tabs with
// an editor (a tab without a message says how to write one); "Decline" and "Approve" below. The logic is InvestorReviewCardViewModel's; the
// stack decides what the two buttons do.
#pragma once

#include <QWidget>

#include <functional>

class InvestorReviewCardViewModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class InvestorReviewCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumCardHeight = 440;

    // The view model is the card's own.
    InvestorReviewCard(InvestorReviewCardViewModel *viewModel, std::function<void()> onApprove, std::function<void()> onReject,
                       QWidget *parent = nullptr);

    InvestorReviewCardViewModel *viewModel() const { return m_viewModel; }
    // Shown, muted, in the message box while the selected tab has no message yet.
    static QString noMessageText();

private:
    QWidget *buildLeftColumn();
    QWidget *buildRightColumn();
    QWidget *buildPhoto();
    QWidget *buildReasons();
    QWidget *buildButtons();
    void refreshMessages();

    InvestorReviewCardViewModel *m_viewModel;
    std::function<void()> m_onApprove;
    std::function<void()> m_onReject;
    QList<QPushButton *> m_tabs;
    QStackedWidget *m_messageBox = nullptr;
    QLabel *m_message = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_editButton = nullptr;
};
