// The card photos of the outreach board, loaded once per address (http or https only) and kept
// in memory, so that a card delegate can paint them; a photo that is not loaded yet paints the
// placeholder and is announced when it arrives.
#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

class BoardPhotoCache : public QObject
{
    Q_OBJECT
public:
    explicit BoardPhotoCache(QObject *parent = nullptr);

    // The loaded image, or a null image while it loads, after a failure or for no address.
    QImage image(const QUrl &url);

Q_SIGNALS:
    void loaded(const QUrl &url);

private:
    QCache<QUrl, QImage> m_images;
    QSet<QUrl> m_requested;
};
