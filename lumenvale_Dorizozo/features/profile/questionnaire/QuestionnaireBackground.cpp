/*
 * Paints the questionnaire's backdrop and the animated card shown during template generation. Both
 * views fill themselves with white and share the grid painter, each with its own line colour and
 * tint. The waiting view owns two endless animations that write an angle and a scale into the
 * spinner and ask it to repaint; the spinner keeps no clock of its own and draws whatever values
 * it last received.
 */
#include "features/profile/questionnaire/QuestionnaireBackground.h"

#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The ring that breathes, the grey track and the accent arc that turns.
class GenerationSpinner : public QWidget
{
public:
    explicit GenerationSpinner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(120, 120);
    }

    // Written from outside by the two animations, each write followed by update(). The angle is in
    // degrees, and the pulse scales the outer ring only.
    double angle = 0;
    double pulse = 1.0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With the origin at the centre, the later rotate turns the arc about the middle of the
        // widget. The ring and the track are drawn before that rotation, while the gradient is set
        // up after it and turns with the arc.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::withOpacity(Palette::accentOrange(), 0.1), 2));
        painter.drawEllipse(QPointF(0, 0), 50 * pulse, 50 * pulse);
        painter.setPen(QPen(Palette::withOpacity(colorFromHex(QStringLiteral("6B7280")), 0.2), 3));
        painter.drawEllipse(QPointF(0, 0), 35, 35);
        painter.rotate(angle);
        QLinearGradient gradient(-35, 0, 35, 0);
        gradient.setColorAt(0, Palette::accentOrange());
        gradient.setColorAt(1, Palette::accentOrangeDark());
        QPen arc(QBrush(gradient), 3);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise. 0.8
        // * 360 * 16 is 4608, or 288 degrees, which leaves a gap of 72.
        painter.drawArc(QRectF(-35, -35, 70, 70), 0, -static_cast<int>(0.8 * 360 * 16));
    }
};

} // namespace

namespace GridPattern {

QList<int> linePositions(int extent)
{
    QList<int> positions;
    // The division drops the remainder: an extent of 100 gives 0, 40 and 80, and one of exactly 80
    // gives the same three.
    for (int index = 0; index <= extent / spacing; ++index)
        positions.append(index * spacing);
    return positions;
}

void paint(QPainter &painter, const QSize &size, const QColor &color)
{
    // Saved and restored so that the caller's pen survives the grid.
    painter.save();
    painter.setPen(QPen(color, 0.5));
    for (int y : linePositions(size.height()))
        painter.drawLine(QLineF(0, y, size.width(), y));
    for (int x : linePositions(size.width()))
        painter.drawLine(QLineF(x, 0, x, size.height()));
    painter.restore();
}

} // namespace GridPattern

ProfileQuestionsBackgroundView::ProfileQuestionsBackgroundView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("questionnaireBackground"));
}

void ProfileQuestionsBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QPointF centre = QRectF(rect()).center();
    // The gradient and the circle share one radius, so the colour has faded out fully at the rim
    // and no edge shows.
    const auto glow = [&painter](QPointF at, double radius, const QColor &color) {
        QRadialGradient gradient(at, radius);
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(at, radius, radius);
    };
    // The offsets are fixed distances from the centre. At 1000 by 800 the centre is (500, 400),
    // which puts the glows at (200, 200) and (800, 600).
    glow(centre + QPointF(-300, -200), 380, Palette::withOpacity(Palette::accentOrange(), 0.12));
    glow(centre + QPointF(300, 200), 320, Palette::withOpacity(Palette::accentOrangeDark(), 0.08));
    GridPattern::paint(painter, size(), colorFromHex(QStringLiteral("D1D5DB")));
}

TemplateGenerationLoadingView::TemplateGenerationLoadingView(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new GenerationSpinner(this))
    , m_rotation(new QVariantAnimation(this))
    , m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("templateGenerationLoading"));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("loadingCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMaximumWidth(480);
    // The id selector keeps the border and background off the labels inside the card.
    card->setStyleSheet(QStringLiteral("#loadingCard { background: #F4F4F4; border: 1px solid rgba(228, 134, 94, 0.2); border-radius: 24px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(48, 56, 48, 56);
    cardLayout->setSpacing(32);
    cardLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(12);
    for (QLabel *line : {TextStyle::label(QStringLiteral("We are preparing your"), 22, QFont::Medium, colorFromHex(QStringLiteral("111827")), card),
                         TextStyle::label(QStringLiteral("message templates"), 22, QFont::DemiBold, Palette::accentOrange(), card),
                         TextStyle::label(QStringLiteral("This might take a few seconds."), 15, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), card)}) {
        line->setAlignment(Qt::AlignHCenter);
        texts->addWidget(line);
    }
    cardLayout->addLayout(texts);
    layout->addWidget(card);

    // The member is a plain QWidget pointer because the spinner's class is known only in this
    // source file. The cast holds as the initialiser list created that very type.
    auto *spinner = static_cast<GenerationSpinner *>(m_spinner);
    m_rotation->setStartValue(0.0);
    // 360 degrees looks the same as 0, so the endless loop shows no jump; one turn takes 1.2
    // seconds.
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(1200);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, m_spinner, [spinner](const QVariant &value) {
        spinner->angle = value.toDouble();
        spinner->update();
    });
    m_pulse->setStartValue(1.0);
    // The scale rises to 1.2 at two seconds and is back at 1.0 after four, taking the ring's
    // radius from 50 to 60 and back. Equal ends make the loop seamless.
    m_pulse->setKeyValueAt(0.5, 1.2);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(4000);
    m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, m_spinner, [spinner](const QVariant &value) {
        spinner->pulse = value.toDouble();
        spinner->update();
    });
    m_rotation->start();
    m_pulse->start();
}

void TemplateGenerationLoadingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    GridPattern::paint(painter, size(), colorFromHex(QStringLiteral("E5E5E5")));
    // Laid over the grid, so it tints the lines too. It runs from corner to corner and is fully
    // clear halfway.
    QLinearGradient wash(rect().topLeft(), rect().bottomRight());
    wash.setColorAt(0, Palette::withOpacity(Palette::accentOrange(), 0.03));
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, Palette::withOpacity(Palette::accentOrangeDark(), 0.02));
    painter.fillRect(rect(), wash);
}
