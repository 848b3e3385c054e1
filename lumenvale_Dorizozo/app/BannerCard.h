// The card both update banners share: a translucent rounded card at the top centre of the
// window's content that slides in from the top edge, takes clicks only on itself and slides
// out again when its visibility flag is cleared.
#pragma once

#include "ui/SoftShadow.h"

#include <QPointer>
#include <QWidget>

class FlagBinding;
class QVariantAnimation;

class BannerCard : public QWidget
{
    Q_OBJECT
public:
    enum class Look { UpdateAvailable, UpToDate };

    static constexpr int topPadding = 16;

    // Lies over parent's top edge; isVisible is the flag its owner shows it by.
    BannerCard(FlagBinding *isVisible, QWidget *parent);
    ~BannerCard() override;

    // Slides out and deletes itself; the banner takes no clicks on its way out.
    void leave();
    QSize sizeHint() const override;
    static QString textFor(Look look);

protected:
    virtual Look currentLook() const = 0;
    virtual void activate() = 0;
    FlagBinding *visibility() const { return m_isVisible; }

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void setReveal(qreal reveal);

    QPointer<FlagBinding> m_isVisible;
    QPointer<QWidget> m_shadowLayer;
    SoftShadow m_shadow;
    QVariantAnimation *m_reveal;
    qreal m_travel = 0;
    qreal m_revealed = 0;
    bool m_leaving = false;

    friend class BannerShadowLayer;
};
