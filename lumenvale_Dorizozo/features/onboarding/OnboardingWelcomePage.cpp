/*
 * Builds a fixed welcome card, centred vertically in its page, with a partly coloured headline on
 * the left and a picture on the right. The constructor does the work once: the plain title becomes
 * rich text, and the SVG is rendered to a pixmap after its resource has been registered. The card
 * paints its own rounded background behind both.
 */
#include "features/onboarding/OnboardingWelcomePage.h"

#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

// The picture lives in a static library, whose resources the linker keeps only when referenced.
static void ensureOnboardingResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stays out of the
    // anonymous one below. The static initialiser runs it only once.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(onboarding);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

class WelcomeCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::withOpacity(Palette::pureWhite(), 0.1), 1));
        painter.setBrush(Palette::withOpacity(Palette::lightGray(), 0.6));
        // A pen 1 wide is centred on its path; the half-pixel inset keeps the whole border inside
        // the widget instead of cutting off its outer half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

QPixmap welcomePicture()
{
    ensureOnboardingResources();
    const QSize size(400, 480);
    // Holds 800 by 960 pixels but is drawn in 400 by 480 units, which keeps the picture sharp on a
    // display scaled by two. The ratio must be set before the painter opens.
    QPixmap picture(size * 2);
    picture.setDevicePixelRatio(2);
    // A new pixmap has undefined content; clearing it lets the card show through at the clipped
    // corners.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 12, 12);
    painter.setClipPath(clip);
    QSvgRenderer(QStringLiteral(":/onboarding/images/Men_Design.svg")).render(&painter, QRectF(QPointF(0, 0), size));
    return picture;
}

} // namespace

QString OnboardingWelcomePage::titleHtml()
{
    // Escaping comes first, as it would otherwise destroy the tags inserted below.
    QString html = title.toHtmlEscaped();
    const QString accent = Palette::accentOrange().name();
    for (const QString &phrase : {QStringLiteral("find"), QStringLiteral("and contact"), QStringLiteral("Fast.")}) {
        // Colours the first occurrence only. Later phrases are also searched for in the markup
        // already inserted, so one such as "color" would break it.
        const qsizetype at = html.indexOf(phrase);
        if (at < 0)
            continue;
        html.replace(at, phrase.size(), QStringLiteral("<span style=\"color:%1\">%2</span>").arg(accent, phrase));
    }
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(Palette::inkBlack().name(), html);
}

OnboardingWelcomePage::OnboardingWelcomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("onboardingWelcomePage"));
    auto *card = new WelcomeCard(this);
    card->setObjectName(QStringLiteral("welcomeCard"));
    card->setFixedHeight(500);

    auto *titleLabel = new QLabel(titleHtml(), card);
    titleLabel->setObjectName(QStringLiteral("welcomeTitle"));
    titleLabel->setTextFormat(Qt::RichText);
    // Our system font runs wider than the one the title was sized for: 32 keeps its three lines.
    titleLabel->setFont(TextStyle::font(32, QFont::Bold));
    titleLabel->setWordWrap(true);
    titleLabel->setContentsMargins(8, 0, 0, 0);

    auto *picture = new QLabel(card);
    picture->setObjectName(QStringLiteral("welcomePicture"));
    picture->setFixedSize(400, 480);
    picture->setPixmap(welcomePicture());

    auto *row = new QHBoxLayout(card);
    // The card's 500 less 10 above and below leaves 480, exactly the picture's height.
    row->setContentsMargins(32, 10, 32, 10);
    row->setSpacing(32);
    // The headline's last line sits level with the floor line of the picture beside it, clear of
    // the card's bottom edge.
    auto *titleColumn = new QVBoxLayout;
    titleColumn->addStretch(1);
    titleColumn->addWidget(titleLabel);
    titleColumn->addSpacing(48);
    row->addLayout(titleColumn, 1);
    row->addWidget(picture, 0, Qt::AlignBottom);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40 + 24, 40, 40 + 24, 40);
    column->addStretch(1);
    column->addWidget(card);
    column->addStretch(1);
}
