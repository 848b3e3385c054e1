#include "features/csv/TopButtonSectionView.h"

#include "models/Palette.h"
#include "ui/DoubleClickShield.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// White on the accent, a pill 36 high: the agent symbol, or a spinner while running.
class RunResearchAgentButton : public QPushButton
{
public:
    explicit RunResearchAgentButton(QWidget *parent)
        : QPushButton(parent)
        , m_spinner(new Spinner(this, 14, Palette::inkBlack()))
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyle::font(14, QFont::Medium));
        setFixedHeight(36);
        setState(TopButtonSectionView::RunState::Idle);
    }

    void setState(TopButtonSectionView::RunState state)
    {
        // A queue being read is said once, by the line over the table: the button only waits.
        const bool busy = state == TopButtonSectionView::RunState::Running || state == TopButtonSectionView::RunState::Stopping;
        setText(state == TopButtonSectionView::RunState::Running    ? QStringLiteral("Running...")
                : state == TopButtonSectionView::RunState::Stopping ? QStringLiteral("Stopping...")
                                                                    : QStringLiteral("Run Research Agent"));
        setEnabled(state == TopButtonSectionView::RunState::Idle);
        m_spinner->setVisible(busy);
        m_spinner->move(16, (height() - m_spinner->height()) / 2);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override { return {16 + 24 + 8 + fontMetrics().horizontalAdvance(text()) + 16 + 2, 36}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? (isDown() ? 0.85 : 1.0) : 0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentOrange());
        painter.drawRoundedRect(QRectF(rect()), 18, 18);
        if (!m_spinner->isVisible()) {
            const QRect symbol(16, (height() - 24) / 2, 24, 24);
            painter.drawPixmap(symbol, Icons::pixmap(QStringLiteral("Agent_icon"), symbol.size(), Palette::pureWhite(), devicePixelRatioF()));
        }
        painter.setPen(Palette::pureWhite());
        painter.drawText(rect().adjusted(16 + 24 + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        m_spinner->move(16 + (24 - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }

private:
    Spinner *m_spinner;
};

namespace {

// Symbols around the title under a dashed outline.
class AddMoreInvestorsButton : public QPushButton
{
public:
    explicit AddMoreInvestorsButton(QWidget *parent)
        : QPushButton(QStringLiteral("Add More Investors"), parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyle::font(14));
        setToolTip(QStringLiteral("Upload another CSV file to add more investors"));
        setFixedHeight(fontMetrics().height() + 16);
    }

    QSize sizeHint() const override { return {16 + 14 + 12 + fontMetrics().horizontalAdvance(text()) + 12 + 14 + 16 + 2, height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(!isEnabled() ? 0.45 : isDown() ? 0.7 : 1.0);
        QPen dashed(Palette::coolGray(), 1, Qt::CustomDashLine);
        dashed.setDashPattern({4, 4});
        painter.setPen(dashed);
        painter.setBrush(Palette::withOpacity(Palette::pureWhite(), 0.1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // Dark text: the card is light, where white text could not be read.
        const QColor ink = Palette::inkBlack();
        int x = 16;
        const int symbolTop = (height() - 14) / 2;
        painter.drawPixmap(QRect(x, symbolTop, 14, 14), Icons::pixmap(QStringLiteral("plus.circle.fill"), {14, 14}, ink, devicePixelRatioF()));
        x += 14 + 12;
        painter.setPen(ink);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        painter.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + 12;
        painter.drawPixmap(QRect(x, symbolTop, 14, 14), Icons::pixmap(QStringLiteral("arrow.down.doc"), {14, 14}, ink, devicePixelRatioF()));
    }
};

} // namespace

TopButtonSectionView::TopButtonSectionView(QWidget *parent)
    : CSVUploadCard(parent)
    , m_runButton(new RunResearchAgentButton(this))
    , m_addButton(new AddMoreInvestorsButton(this))
{
    setObjectName(QStringLiteral("topButtonSection"));
    m_runButton->setObjectName(QStringLiteral("runResearchAgentButton"));
    m_addButton->setObjectName(QStringLiteral("addMoreInvestorsButton"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_runButton);
    row->addStretch();
    row->addWidget(m_addButton);
    stack()->addLayout(row);
    // The run's Stop appears as the run starts: a double click starts and no more.
    DoubleClickShield::guard(m_runButton);
    connect(m_runButton, &QPushButton::clicked, this, &TopButtonSectionView::startResearchRequested);
    connect(m_addButton, &QPushButton::clicked, this, &TopButtonSectionView::selectFileRequested);
}

void TopButtonSectionView::setRunState(RunState state)
{
    m_runButton->setState(state);
}

void TopButtonSectionView::setAddEnabled(bool enabled)
{
    m_addButton->setEnabled(enabled);
}
