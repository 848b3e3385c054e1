// The pieces the dashboard's waiting screens are drawn with, all moved by the shared animation
// clock: the shimmer's fading opacity, the pulsing AI star and one line of a waiting list (star
// column, status icon, title; the current line highlighted). The dots behind the lists are the
// UI kit's DottedBackgroundView.
#pragma once

#include "features/dashboard/ProcessingItem.h"

#include <QList>
#include <QWidget>

namespace Shimmer {
// Content fades between full and half opacity, 1 s each way, ease-in-out.
double opacityAt(qint64 elapsedMs);
} // namespace Shimmer

class PulsatingAIStarView : public QWidget
{
    Q_OBJECT
public:
    explicit PulsatingAIStarView(int size, QWidget *parent = nullptr);
    // 0 at rest to 1 swollen and back, 1.2 s each way, ease-in-out.
    static double pulseAt(qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};

class ProcessingItemView : public QWidget
{
    Q_OBJECT
public:
    explicit ProcessingItemView(QWidget *parent = nullptr);
    void setItem(const ProcessingItem &item, int currentStep, int currentAspectIndex, const QList<bool> &aspectProgress);
    const ProcessingItem &item() const { return m_item; }
    ProcessingLineState state() const { return m_state; }
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintStatusIcon(QPainter &painter, const QRect &area) const;

    ProcessingItem m_item;
    ProcessingLineState m_state = ProcessingLineState::pending;
    bool m_current = false;
    PulsatingAIStarView *m_star = nullptr;
};
