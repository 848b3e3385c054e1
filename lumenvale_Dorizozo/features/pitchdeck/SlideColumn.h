// The slide panels' page: the current slide across the top, 480 high with the card's top
// corners, and below it the panel's own content pushed down onto a bar of controls.
#pragma once

#include <QMargins>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class SlideImageView;

class SlideColumn : public QWidget
{
    Q_OBJECT
public:
    // lowerMargins frame the content and the bar; barSpacing sets the bar's controls apart.
    SlideColumn(const QMargins &lowerMargins, int barSpacing, QWidget *parent = nullptr);

    SlideImageView *slide() const { return m_slide; }
    // What stands between the slide and the bar, top to bottom.
    QVBoxLayout *content() const { return m_content; }
    QHBoxLayout *bar() const { return m_bar; }

private:
    SlideImageView *m_slide;
    QVBoxLayout *m_content;
    QHBoxLayout *m_bar;
};
