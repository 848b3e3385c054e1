/*
 * Loads pictures over the network, keeps the decoded results in one cache shared by all instances,
 * and paints them cropped to a circle or rounded square. Setting an address resets the widget,
 * then takes the picture from the cache or starts a fetch, whose result comes back through a
 * callback. A generation number ties each result to the address that asked for it. The cache and
 * network manager are plain statics without locking, so they belong to the GUI thread.
 */
#include "ui/AsyncImage.h"

#include "models/Palette.h"
#include "ui/Icons.h"

#include <QCache>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr qint64 maxImageBytes = 8 * 1024 * 1024;

QCache<QUrl, QImage> &imageCache()
{
    // Cost in kilobytes: about 64 MB of decoded images.
    static QCache<QUrl, QImage> cache(64 * 1024);
    return cache;
}

} // namespace

AsyncImage::AsyncImage(QWidget *parent, int size, bool circular)
    : QWidget(parent)
    , m_size(size)
    , m_circular(circular)
{
    setFixedSize(size, size);
}

QNetworkAccessManager *AsyncImage::network()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return manager;
}

bool AsyncImage::isAllowedUrl(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

void AsyncImage::clearCache()
{
    imageCache().clear();
}

void AsyncImage::setUrl(const QUrl &url)
{
    // Setting the same address again does nothing unless the last try failed; then it is a retry.
    if (url == m_url && m_state != State::Failed)
        return;
    m_url = url;
    m_image = QImage();
    const int generation = ++m_generation;
    if (!isAllowedUrl(url)) {
        // No address at all is Empty, while an unusable one, such as an ftp address, is Failed.
        setState(url.isEmpty() ? State::Empty : State::Failed);
        return;
    }
    if (const QImage *cached = imageCache().object(url)) {
        // The widget keeps its own QImage, which shares the pixels, because the cache may drop its
        // entry at any later insert.
        m_image = *cached;
        setState(State::Loaded);
        return;
    }
    setState(State::Loading);
    load(generation);
}

const QImage *AsyncImage::cachedImage(const QUrl &url)
{
    return imageCache().object(url);
}

void AsyncImage::fetch(const QUrl &url, QObject *context, std::function<void(const QImage &)> done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network()->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // The limit counts bytes as received, before decoding. Aborting still emits finished, with
        // an error, so done gets a null image.
        if (received > maxImageBytes)
            reply->abort();
    });
    QPointer<QObject> owner = context;
    connect(reply, &QNetworkReply::finished, reply, [owner, reply, done = std::move(done)] {
        reply->deleteLater();
        const QImage image = reply->error() == QNetworkReply::NoError ? QImage::fromData(reply->readAll()) : QImage();
        // The key is the address asked for, even after a redirect, so a later lookup finds it. A
        // 200 by 200 picture at 4 bytes a pixel costs 160000 / 1024 = 156; tiny ones cost at least
        // 1.
        if (!image.isNull())
            imageCache().insert(reply->request().url(), new QImage(image), int(std::max<qint64>(1, image.sizeInBytes() / 1024)));
        if (owner)
            done(image);
    });
}

void AsyncImage::load(int generation)
{
    // Capturing this is possible because fetch skips the callback once its context is gone.
    fetch(m_url, this, [this, generation](const QImage &image) {
        // A newer address replaced this load: its result is cached but not shown.
        if (m_generation != generation)
            return;
        m_image = image;
        setState(image.isNull() ? State::Failed : State::Loaded);
    });
}

void AsyncImage::setState(State state)
{
    m_state = state;
    update();
    Q_EMIT stateChanged(state);
}

void AsyncImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = QRectF(rect());
    QPainterPath clip;
    if (m_circular)
        clip.addEllipse(bounds);
    else
        clip.addRoundedRect(bounds, 8, 8);
    painter.setClipPath(clip);
    if (m_state == State::Loaded) {
        const QImage scaled = m_image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Takes the middle of the scaled picture, in device pixels. At size 40 and ratio 2, a 200
        // by 100 picture becomes 160 by 80 and the source starts at x = (160 - 80) / 2 = 40.
        const QRectF source((scaled.width() - width() * devicePixelRatioF()) / 2, (scaled.height() - height() * devicePixelRatioF()) / 2,
                            width() * devicePixelRatioF(), height() * devicePixelRatioF());
        painter.drawImage(bounds, scaled, source);
        return;
    }
    painter.fillPath(clip, Palette::lightGray());
    const int iconSize = int(m_size * 0.8);
    painter.drawPixmap(QRect((width() - iconSize) / 2, (height() - iconSize) / 2, iconSize, iconSize),
                       Icons::pixmap(m_placeholderIcon, {iconSize, iconSize}, Palette::slateGray(), devicePixelRatioF()));
}
