// Three overlapping round photos, the face of the warm tab's mutual-connections summary
// button: each drawn over the one before, the first 28 px to the right, the second 14, the
// third at the left edge; a person symbol stands in until a photo has loaded or when it fails.
#pragma once

#include <QImage>
#include <QList>
#include <QUrl>
#include <QWidget>

class OverlappingPhotos : public QWidget
{
    Q_OBJECT
public:
    static constexpr int photoSize = 28;

    explicit OverlappingPhotos(const QList<QUrl> &photos, QWidget *parent = nullptr);

    // The loaded photo of a position, or a null image while it loads or after it failed.
    QImage photoAt(int position) const { return m_images.value(position); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPhoto(QPainter &painter, const QRectF &frame, const QImage &photo) const;

    QList<QImage> m_images;
};
