// Lays a dimmed backdrop over a whole window with a card centred on it, while its presented
// flag is true. Clicking the backdrop closes it only when that is allowed. The second click of a
// double click that closed it reaches nothing behind it.
#pragma once

#include <QColor>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QVBoxLayout;

class OverlayHost : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
public:
    // host is the widget to cover; the overlay follows its size.
    explicit OverlayHost(QWidget *host, QColor backdrop = QColor(0, 0, 0, 102));

    void setCard(QWidget *card);
    QWidget *card() const { return m_card; }
    void setClosesOnBackdropClick(bool closes) { m_closesOnBackdropClick = closes; }
    QColor backdropColor() const { return m_backdrop; }

    // Fades the whole overlay in and out over this many milliseconds (0: appears at once).
    void setFadeDuration(int milliseconds);

    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);

Q_SIGNALS:
    void isPresentedChanged(bool presented);
    void backdropClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fadeTo(double opacity);

    QColor m_backdrop;
    QWidget *m_card = nullptr;
    QVBoxLayout *m_layout;
    bool m_isPresented = false;
    bool m_closesOnBackdropClick = true;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QVariantAnimation *m_fade = nullptr;
};
