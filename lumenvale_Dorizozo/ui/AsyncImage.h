// An image loaded from a web address (http or https only) with a shared memory cache, shown
// scaled to fill its square or circle; a placeholder shows while it loads or when it fails.
#pragma once

#include <functional>

#include <QImage>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;

class AsyncImage : public QWidget
{
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Failed };

    explicit AsyncImage(QWidget *parent = nullptr, int size = 40, bool circular = true);

    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    State state() const { return m_state; }
    void setPlaceholderIcon(const QString &systemImageName) { m_placeholderIcon = systemImageName; update(); }
    QSize sizeHint() const override { return {m_size, m_size}; }

    static bool isAllowedUrl(const QUrl &url);
    // The picture already loaded for this address, or none. List delegates paint from it.
    static const QImage *cachedImage(const QUrl &url);
    // Loads one address into the cache; `done` runs with the picture (null on failure) unless
    // `context` is gone by then.
    static void fetch(const QUrl &url, QObject *context, std::function<void(const QImage &)> done);
    static void clearCache();
    // The network every image loads through; tests may replace it.
    static QNetworkAccessManager *network();

Q_SIGNALS:
    void stateChanged(AsyncImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load(int generation);
    void setState(State state);

    QUrl m_url;
    QImage m_image;
    State m_state = State::Empty;
    int m_size;
    bool m_circular;
    int m_generation = 0;
    QString m_placeholderIcon = QStringLiteral("person.crop.circle.fill");
};
