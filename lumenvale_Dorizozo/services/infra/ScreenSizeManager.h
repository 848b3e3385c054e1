// Measures the usable area of the main screen and publishes scale factors against the design
// size of 1200 by 800, so views made for that size shrink on small screens; keeps window frames.
#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSizeF>

#include <optional>

class QScreen;
class QWidget;

class ScreenSizeManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QSizeF currentScreenSize READ currentScreenSize NOTIFY currentScreenSizeChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(double horizontalScaleFactor READ horizontalScaleFactor NOTIFY horizontalScaleFactorChanged)
    Q_PROPERTY(double verticalScaleFactor READ verticalScaleFactor NOTIFY verticalScaleFactorChanged)
    Q_PROPERTY(bool isSmallScreen READ isSmallScreen NOTIFY isSmallScreenChanged)
public:
    static constexpr double standardWidth = 1200;
    static constexpr double standardHeight = 800;
    static constexpr double minWidth = 800;
    static constexpr double minHeight = 600;

    static ScreenSizeManager &shared();

    QSizeF currentScreenSize() const { return m_currentScreenSize; }
    double scaleFactor() const { return m_scaleFactor; }
    double horizontalScaleFactor() const { return m_horizontalScaleFactor; }
    double verticalScaleFactor() const { return m_verticalScaleFactor; }
    bool isSmallScreen() const { return m_isSmallScreen; }

    const QHash<QString, QRect> &savedWindowFrames() const { return m_savedWindowFrames; }
    QHash<QString, bool> &suppressWindowPositionReset() { return m_suppressWindowPositionReset; }

    void updateScreenSize();
    // Publishes the factors for a visible frame of this size; no size leaves everything as it is.
    void applyVisibleFrameSize(std::optional<QSizeF> visibleSize);

    void saveWindowFrame(const QString &key);
    void restoreWindowFrame(const QString &key);
    void maximizeKeyWindow();

Q_SIGNALS:
    void currentScreenSizeChanged();
    void scaleFactorChanged();
    void horizontalScaleFactorChanged();
    void verticalScaleFactorChanged();
    void isSmallScreenChanged();

private:
    ScreenSizeManager();
    void followScreen(QScreen *screen);
    static QWidget *keyWindow();

    QSizeF m_currentScreenSize{0, 0};
    double m_scaleFactor = 1.0;
    double m_horizontalScaleFactor = 1.0;
    double m_verticalScaleFactor = 1.0;
    bool m_isSmallScreen = false;
    QHash<QString, QRect> m_savedWindowFrames;
    QHash<QString, bool> m_suppressWindowPositionReset;
};
