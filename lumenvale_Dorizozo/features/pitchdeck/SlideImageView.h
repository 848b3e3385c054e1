// A slide image filling its whole frame (cropped, never letterboxed) under a mask whose top
// corners follow the card's rounding and whose bottom corners are square.
#pragma once

#include <QImage>
#include <QWidget>

class SlideImageView : public QWidget
{
    Q_OBJECT
public:
    explicit SlideImageView(int topCornerRadius, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_topCornerRadius;
    QImage m_image;
};
