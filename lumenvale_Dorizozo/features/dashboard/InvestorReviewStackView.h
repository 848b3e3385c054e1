// Step three's review: the card of the current investor in the middle of the panel, decided by
// its buttons or by dragging it more than 150 points right (approve) or left (reject); below the
// threshold it springs back. With nobody left it shows "All Investors Reviewed!" and "View CRM",
// and "Preparing next investor..." while the lists catch up.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class DashboardViewModel;
class InvestorReviewCard;
class InvestorReviewStackViewModel;
class QLabel;
class QStackedWidget;
class QVariantAnimation;

class InvestorReviewStackView : public QWidget
{
    Q_OBJECT
public:
    explicit InvestorReviewStackView(DashboardViewModel *dashboard, QWidget *parent = nullptr);

    InvestorReviewStackViewModel *viewModel() const { return m_viewModel; }
    InvestorReviewCard *card() const;
    QWidget *currentContent() const;
    // The card's drag offset, for drawing and tests.
    QPoint dragOffset() const { return m_dragOffset; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A card built while step three showed something else (connection requests going on)
    // appears to the founder only now.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCompletion();
    QWidget *buildPreparing();
    void refresh();
    void showCard(const QString &supabaseId);
    void setDragOffset(const QPoint &offset);
    void placeCard();
    void springBack();

    InvestorReviewStackViewModel *m_viewModel;
    QStackedWidget *m_content = nullptr;
    QWidget *m_cardArea = nullptr;
    QWidget *m_completion = nullptr;
    QWidget *m_preparing = nullptr;
    QLabel *m_approvedCount = nullptr;
    QPointer<InvestorReviewCard> m_card;
    QString m_cardId;
    QPoint m_dragOffset;
    QPoint m_pressPoint;
    bool m_dragging = false;
    QVariantAnimation *m_spring = nullptr;
};
