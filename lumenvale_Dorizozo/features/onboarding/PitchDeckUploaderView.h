// The click-or-drop area of the questions step through which the founder picks the pitch-deck
// PDF: it shows the deck's state, opens the chooser when clicked, takes the first local file of
// a drop, and draws its dashed border red while the deck is missing from a checked form.
#pragma once

#include <QWidget>

class OnboardingViewModel;
class QLabel;
class QStackedLayout;
class Spinner;

class PitchDeckUploaderView : public QWidget
{
    Q_OBJECT
public:
    explicit PitchDeckUploaderView(OnboardingViewModel *model, QWidget *parent = nullptr);

    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void refresh();
    void showState(const QString &icon, const QString &text, const QString &subtext, std::optional<QColor> iconColor);

    OnboardingViewModel *m_model;
    bool m_isHovered = false;
    QStackedLayout *m_stack;
    QLabel *m_icon;
    QLabel *m_text;
    QLabel *m_subtext;
    std::optional<QColor> m_iconColor;
    QString m_iconName;
};
