/*
 * Screen events from the application and from each followed screen lead to updateScreenSize(),
 * which reads the primary screen and hands its size to applyVisibleFrameSize() to recompute and
 * announce the factors. Window frames are a separate concern: they are kept in memory by key and
 * apply to whichever window is active at the time of the call.
 */
#include "services/infra/ScreenSizeManager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// The first call must come after the application object exists, or the constructor finds nothing
// to connect to and later screen changes go unnoticed. The instance is never deleted.
ScreenSizeManager &ScreenSizeManager::shared()
{
    static ScreenSizeManager *instance = new ScreenSizeManager;
    return *instance;
}

ScreenSizeManager::ScreenSizeManager()
{
    updateScreenSize();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *screen) {
            followScreen(screen);
            updateScreenSize();
        });
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            followScreen(screen);
            updateScreenSize();
        });
        connect(app, &QGuiApplication::screenRemoved, this, [this] { updateScreenSize(); });
        for (QScreen *screen : QGuiApplication::screens())
            followScreen(screen);
    }
}

void ScreenSizeManager::followScreen(QScreen *screen)
{
    if (!screen)
        return;
    // The same screen can arrive here repeatedly, for example when it becomes primary after being
    // added. UniqueConnection keeps one connection per screen, and it works only with a member
    // function, not a lambda.
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenSizeManager::updateScreenSize, Qt::UniqueConnection);
}

void ScreenSizeManager::updateScreenSize()
{
    QScreen *mainScreen = QGuiApplication::primaryScreen();
    applyVisibleFrameSize(mainScreen ? std::optional<QSizeF>(mainScreen->availableGeometry().size()) : std::nullopt);
}

void ScreenSizeManager::applyVisibleFrameSize(std::optional<QSizeF> visibleSize)
{
    if (!visibleSize)
        return;
    m_currentScreenSize = *visibleSize;
    const double width = m_currentScreenSize.width();
    const double height = m_currentScreenSize.height();
    // Each factor is capped at 1.0, so large screens never enlarge views, and floored at 800/1200
    // (about 0.67) across and 600/800 (0.75) down. A 1024 by 768 area gives 0.853 and 0.96, so the
    // overall factor is 0.853, and it does not count as small because both limits are strict.
    m_horizontalScaleFactor = std::max(minWidth / standardWidth, std::min(width / standardWidth, 1.0));
    m_verticalScaleFactor = std::max(minHeight / standardHeight, std::min(height / standardHeight, 1.0));
    m_scaleFactor = std::min(m_horizontalScaleFactor, m_verticalScaleFactor);
    m_isSmallScreen = width < 1024 || height < 768;
    Q_EMIT currentScreenSizeChanged();
    Q_EMIT horizontalScaleFactorChanged();
    Q_EMIT verticalScaleFactorChanged();
    Q_EMIT scaleFactorChanged();
    Q_EMIT isSmallScreenChanged();
}

QWidget *ScreenSizeManager::keyWindow()
{
    return QApplication::activeWindow();
}

void ScreenSizeManager::saveWindowFrame(const QString &key)
{
    QWidget *window = keyWindow();
    if (!window)
        return;
    m_savedWindowFrames.insert(key, window->geometry());
    m_suppressWindowPositionReset.insert(key, true);
}

void ScreenSizeManager::restoreWindowFrame(const QString &key)
{
    QWidget *window = keyWindow();
    if (!window || !m_savedWindowFrames.contains(key))
        return;
    window->setGeometry(m_savedWindowFrames.value(key));
}

void ScreenSizeManager::maximizeKeyWindow()
{
    QWidget *window = keyWindow();
    if (!window)
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->setGeometry(screen->availableGeometry());
}
