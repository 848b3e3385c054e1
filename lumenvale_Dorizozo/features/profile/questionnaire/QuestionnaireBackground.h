// The questionnaire's backgrounds: the line grid (every 40 pt, 0.5 pt lines, both ends
// included), the sheet's white background with two soft orange glows over the grid, and the
// waiting view shown while the message templates are generated.
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace GridPattern {

constexpr int spacing = 40;
// The positions of the lines across one extent: 0, 40, ... up to the extent.
QList<int> linePositions(int extent);
void paint(QPainter &painter, const QSize &size, const QColor &color);

} // namespace GridPattern

class ProfileQuestionsBackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileQuestionsBackgroundView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TemplateGenerationLoadingView : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateGenerationLoadingView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_spinner;
    QVariantAnimation *m_rotation;
    QVariantAnimation *m_pulse;
};
