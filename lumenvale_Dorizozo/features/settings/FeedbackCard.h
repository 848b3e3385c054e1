// The sidebar's "Share Feedback" card: a click opens a new feedback form in a sheet that the
// popup registry does not track.
#pragma once

#include <QAbstractButton>
#include <QPointer>

class QDialog;
class QVBoxLayout;

class FeedbackCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FeedbackCard(QWidget *parent = nullptr);

    bool showFeedbackPopup() const { return m_sheet != nullptr; }
    QDialog *sheet() const { return m_sheet; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openForm();

    QVBoxLayout *m_column;
    QPointer<QDialog> m_sheet;
};
