#include "features/pitchdeck/PitchDeckUploadOverlayView.h"

#include "features/pitchdeck/PitchDeckButtons.h"
#include "features/pitchdeck/PitchDeckUploadOverlayViewModel.h"
#include "features/pitchdeck/PulsatingDot.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"
#include "ui/TextStyle.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The dashed drop zone: a grey rounded rectangle with an accent dash around the file button.
class UploadDropZoneButton : public QAbstractButton
{
public:
    explicit UploadDropZoneButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("selectFileButton"));
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 24, 0, 24);
        column->setSpacing(14);
        auto *icon = new QLabel(this);
        icon->setPixmap(Icons::pixmap(QStringLiteral("arrow.up.doc.fill"), QSize(28, 28), Palette::accentOrange(), devicePixelRatioF()));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(TextStyle::label(QStringLiteral("Select PDF File"), 16, QFont::DemiBold, Palette::inkBlack(), this), 0, Qt::AlignHCenter);
        column->addWidget(TextStyle::label(QStringLiteral("Choose your pitch deck PDF"), 12, QFont::Normal, Palette::textSecondary(), this), 0,
                          Qt::AlignHCenter);
        for (QLabel *label : findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(shape, Palette::paleGray());
        QPen dash(Palette::withOpacity(Palette::accentOrange(), 0.4), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dash.setDashPattern({12, 6});
        painter.setPen(dash);
        painter.drawPath(shape);
    }
};

} // namespace

PitchDeckUploadOverlayView::PitchDeckUploadOverlayView(PitchDeckUploadOverlayViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_card(new OverlayCard(OverlayCard::Look{Palette::pureWhite(), Qt::transparent, Qt::transparent, 0, 24}, this))
    , m_body(new QStackedWidget(m_card))
    , m_progress(TextStyle::label(QString(), 15, QFont::Medium, Palette::inkBlack(), m_card))
    , m_error(TextStyle::label(QString(), 12, QFont::Normal, Palette::systemRed(), m_card))
    , m_cancel(PitchDeckButtons::filled(QStringLiteral("Cancel"), 12, Palette::textSecondary(), Qt::transparent, 16, 8, m_card))
{
    setObjectName(QStringLiteral("pitchDeckUploadOverlayView"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto *grid = new QGridLayout(m_card);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    // Tighter than a roomy card would be: header, drop zone, failure text and "Cancel" share 400 points.
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(16);
    column->addStretch(1);

    auto *header = new QVBoxLayout;
    header->setSpacing(12);
    auto *icon = new QLabel(m_card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("doc.text.fill"), QSize(40, 40), Palette::accentOrange(), devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignHCenter);
    header->addWidget(TextStyle::label(QStringLiteral("Upload Your Pitch Deck"), 22, QFont::Bold, Palette::inkBlack(), m_card), 0, Qt::AlignHCenter);
    QLabel *subtitle = TextStyle::label(QStringLiteral("We need your pitch deck to provide personalized analysis"), 14, QFont::Normal,
                                        Palette::inkBlack(), m_card);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    header->addWidget(subtitle);
    column->addLayout(header);

    auto *zonePage = new QWidget(m_body);
    auto *zoneRow = new QHBoxLayout(zonePage);
    zoneRow->setContentsMargins(20, 0, 20, 0);
    auto *zone = new UploadDropZoneButton(zonePage);
    connect(zone, &QAbstractButton::clicked, this, &PitchDeckUploadOverlayView::selectFileRequested);
    zoneRow->addWidget(zone);
    auto *dotsPage = new QWidget(m_body);
    auto *dotsColumn = new QVBoxLayout(dotsPage);
    dotsColumn->setContentsMargins(0, 40, 0, 40);
    dotsColumn->setSpacing(20);
    auto *dots = new QHBoxLayout;
    dots->setSpacing(8);
    dots->addStretch(1);
    for (int index = 0; index < 3; ++index)
        dots->addWidget(new PulsatingDot(index, dotsPage));
    dots->addStretch(1);
    dotsColumn->addLayout(dots);
    m_progress->setObjectName(QStringLiteral("uploadProgress"));
    m_progress->setParent(dotsPage);
    m_progress->setAlignment(Qt::AlignCenter);
    dotsColumn->addWidget(m_progress);
    m_body->addWidget(zonePage);
    m_body->addWidget(dotsPage);
    column->addWidget(m_body);

    m_error->setObjectName(QStringLiteral("uploadError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setContentsMargins(24, 0, 24, 0);
    column->addWidget(m_error);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QAbstractButton::clicked, this, &PitchDeckUploadOverlayView::closeRequested);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    grid->addLayout(column, 0, 0);

    // While uploading "Cancel" is gone; the cross still hides the panel (the upload goes on).
    OverlayButton *close = PitchDeckButtons::cornerClose(grid, false, m_card);
    connect(close, &QAbstractButton::clicked, this, &PitchDeckUploadOverlayView::closeRequested);

    connect(m_viewModel, &PitchDeckUploadOverlayViewModel::changed, this, &PitchDeckUploadOverlayView::refresh);
    refresh();
}

void PitchDeckUploadOverlayView::refresh()
{
    const bool uploading = m_viewModel->isUploading();
    m_body->setCurrentIndex(uploading ? 1 : 0);
    m_progress->setText(m_viewModel->uploadProgress());
    m_error->setText(m_viewModel->uploadError());
    m_error->setVisible(!m_viewModel->uploadError().isEmpty());
    m_cancel->setVisible(!uploading);
}
