#include "features/outreach/BoardPhotoCache.h"

#include "ui/AsyncImage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {
constexpr qint64 maxBoardPhotoBytes = 5 * 1024 * 1024;
}

BoardPhotoCache::BoardPhotoCache(QObject *parent)
    : QObject(parent)
    , m_images(32 * 1024)
{
}

QImage BoardPhotoCache::image(const QUrl &url)
{
    if (const QImage *cached = m_images.object(url))
        return *cached;
    if (!AsyncImage::isAllowedUrl(url) || m_requested.contains(url))
        return {};
    m_requested.insert(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = AsyncImage::network()->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBoardPhotoBytes)
            reply->abort();
    });
    QPointer<BoardPhotoCache> self(this);
    connect(reply, &QNetworkReply::finished, reply, [self, reply, url] {
        reply->deleteLater();
        if (!self)
            return;
        const QImage loaded = reply->error() == QNetworkReply::NoError ? QImage::fromData(reply->readAll()) : QImage();
        if (loaded.isNull())
            return;
        const QImage photo = loaded.scaled(96, 96, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        self->m_images.insert(url, new QImage(photo), int(std::max<qint64>(1, photo.sizeInBytes() / 1024)));
        Q_EMIT self->loaded(url);
    });
    return {};
}
