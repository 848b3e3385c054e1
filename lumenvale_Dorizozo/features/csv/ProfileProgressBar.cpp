#include "features/csv/ProfileProgressBar.h"

#include "models/Palette.h"
#include "services/runs/ProcessingStateManager.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/SoftShadow.h"
#include "ui/TextStyle.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int progressBarHeight = 8;
constexpr double progressBarRadius = 6;
constexpr double progressHighlightWidth = 50;
constexpr qint64 progressHighlightSweepMs = 1500;

// The bar itself: track, fill with its glow and, during a run, the moving highlight.
class ProfileProgressTrack : public QWidget
{
public:
    ProfileProgressTrack(const ProfileProgressBar &bar, ProcessingStateManager &stateManager, QColor accent, QWidget *parent)
        : QWidget(parent)
        , m_bar(bar)
        , m_stateManager(stateManager)
        , m_accent(std::move(accent))
        , m_glow(Palette::withOpacity(m_accent, 0.3), 4, QPointF(0, 0), progressBarRadius)
    {
        setObjectName(QStringLiteral("profileProgressTrack"));
        setFixedHeight(progressBarHeight + 8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        new AnimatedWidgetHelper(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(0, (height() - progressBarHeight) / 2.0, width(), progressBarHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::lightGray(), 0.1));
        painter.drawRoundedRect(track, progressBarRadius, progressBarRadius);

        const double p = m_bar.currentFraction();
        const double filled = ProfileProgressBar::filledWidth(p, track.width());
        const QRectF fill(track.left(), track.top(), filled, progressBarHeight);
        m_glow.paint(painter, fill);
        QLinearGradient gradient(fill.topLeft(), fill.topRight());
        gradient.setColorAt(0, m_accent);
        gradient.setColorAt(1, Palette::withOpacity(m_accent, 0.8));
        painter.setBrush(gradient);
        painter.drawRoundedRect(fill, progressBarRadius, progressBarRadius);
        if (m_stateManager.isProcessing())
            paintHighlight(painter, fill, p);
    }

private:
    void paintHighlight(QPainter &painter, const QRectF &fill, double p)
    {
        // Sweeps out to (w - 50) x p and back, easing at both ends.
        const qint64 elapsed = AnimationClock::shared().elapsedMs() % (2 * progressHighlightSweepMs);
        const double t = double(elapsed <= progressHighlightSweepMs ? elapsed : 2 * progressHighlightSweepMs - elapsed) / progressHighlightSweepMs;
        const double offset = std::max(0.0, fill.width() - progressHighlightWidth) * p * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
        const QRectF highlight(fill.left() + offset, fill.top(), std::min(fill.width(), progressHighlightWidth), fill.height());
        QPainterPath mask;
        mask.addRoundedRect(fill, progressBarRadius, progressBarRadius);
        painter.save();
        painter.setClipPath(mask);
        QLinearGradient shine(highlight.topLeft(), highlight.topRight());
        shine.setColorAt(0, Palette::withOpacity(m_accent, 0));
        shine.setColorAt(0.5, Palette::withOpacity(m_accent, 0.5));
        shine.setColorAt(1, Palette::withOpacity(m_accent, 0));
        painter.setBrush(shine);
        painter.drawRoundedRect(highlight, progressBarRadius, progressBarRadius);
        painter.restore();
    }

    const ProfileProgressBar &m_bar;
    ProcessingStateManager &m_stateManager;
    QColor m_accent;
    SoftShadow m_glow;
};

} // namespace

ProfileProgressBar::ProfileProgressBar(ProcessingStateManager &stateManager, QColor accentColor, QWidget *parent)
    : QWidget(parent)
    , m_stateManager(stateManager)
    , m_accentColor(std::move(accentColor))
{
    setObjectName(QStringLiteral("profileProgressBar"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("network"), {16, 16}, Palette::accentOrange(), devicePixelRatioF()));
    header->addWidget(symbol);
    header->addWidget(TextStyle::label(QStringLiteral("Profile Analysis"), 16, QFont::DemiBold, Palette::inkBlack(), this));
    header->addStretch();
    stack->addLayout(header);

    m_track = new ProfileProgressTrack(*this, stateManager, m_accentColor, this);
    stack->addWidget(m_track);

    m_percent = TextStyle::label(QString(), 12, QFont::Bold, m_accentColor, this);
    m_percent->setObjectName(QStringLiteral("profileProgressPercent"));
    stack->addWidget(m_percent, 0, Qt::AlignRight);

    connect(&stateManager, &ProcessingStateManager::progressChanged, this, &ProfileProgressBar::refresh);
    connect(&stateManager, &ProcessingStateManager::isProcessingChanged, this, &ProfileProgressBar::refresh);
    refresh();
}

void ProfileProgressBar::setCounts(qint64 currentIndex, qint64 totalCount)
{
    m_currentIndex = currentIndex;
    m_totalCount = totalCount;
    refresh();
}

double ProfileProgressBar::runningShare(double estimatedProgress, qint64 currentIndex, qint64 totalCount)
{
    return ProcessingStateManager::countedShare(currentIndex, totalCount).value_or(estimatedProgress);
}

double ProfileProgressBar::fraction(bool isProcessing, double estimatedProgress, qint64 currentIndex, qint64 totalCount)
{
    const double p = isProcessing ? runningShare(estimatedProgress, currentIndex, totalCount) : double(currentIndex) / double(std::max<qint64>(totalCount, 1));
    return std::clamp(p, 0.0, 1.0);
}

double ProfileProgressBar::filledWidth(double fraction, double barWidth)
{
    return std::min(barWidth, std::max(fraction * barWidth, minimumFillWidth));
}

int ProfileProgressBar::percent(bool isProcessing, double estimatedProgress, qint64 currentIndex, qint64 totalCount)
{
    if (isProcessing)
        return int(std::floor(runningShare(estimatedProgress, currentIndex, totalCount) * 100.0));
    return int(std::floor(100.0 * double(std::max<qint64>(currentIndex, 1)) / double(std::max<qint64>(totalCount, 1))));
}

double ProfileProgressBar::currentFraction() const
{
    return fraction(m_stateManager.isProcessing(), m_stateManager.estimatedProgress(), m_currentIndex, m_totalCount);
}

int ProfileProgressBar::currentPercent() const
{
    return percent(m_stateManager.isProcessing(), m_stateManager.estimatedProgress(), m_currentIndex, m_totalCount);
}

void ProfileProgressBar::refresh()
{
    m_percent->setText(QStringLiteral("%1%").arg(currentPercent()));
    m_track->update();
}
