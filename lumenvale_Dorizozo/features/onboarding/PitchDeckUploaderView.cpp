/*
 * Paints a rounded, dashed drop area and keeps its content in step with the onboarding model. The
 * model's changed signal, a resize and the pointer entering or leaving all lead to refresh(),
 * which reads the upload state and either fills the icon and texts through showState() or switches
 * to the spinner page. Clicks and drops are handed to the model and alter no widget here directly.
 */
#include "features/onboarding/PitchDeckUploaderView.h"

#include "features/onboarding/OnboardingViewModel.h"
#include "models/Palette.h"
#include "services/infra/ConsoleLine.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int uploaderHeight = 150;

} // namespace

PitchDeckUploaderView::PitchDeckUploaderView(OnboardingViewModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_stack(new QStackedLayout(this))
    , m_icon(new QLabel(this))
    , m_text(TextStyle::label(QString(), 13, QFont::Medium, Palette::inkBlack(), this))
    , m_subtext(TextStyle::label(QString(), 11, QFont::Normal, Palette::steelGray(), this))
{
    setObjectName(QStringLiteral("pitchDeckUploader"));
    setFixedHeight(uploaderHeight);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    auto *statePage = new QWidget(this);
    auto *stateLayout = new QVBoxLayout(statePage);
    stateLayout->setContentsMargins(12, 12, 12, 12);
    stateLayout->setSpacing(10);
    m_icon->setObjectName(QStringLiteral("uploaderIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_text->setObjectName(QStringLiteral("uploaderText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_subtext->setObjectName(QStringLiteral("uploaderSubtext"));
    m_subtext->setAlignment(Qt::AlignCenter);
    m_subtext->setWordWrap(true);
    stateLayout->addStretch(1);
    stateLayout->addWidget(m_icon);
    // Takes back part of the layout's spacing of 10, so the text sits closer to the icon: 10 - 6 =
    // 4 pixels.
    stateLayout->addSpacing(-6);
    stateLayout->addWidget(m_text);
    stateLayout->addWidget(m_subtext);
    stateLayout->addStretch(1);

    auto *uploadingPage = new QWidget(this);
    uploadingPage->setObjectName(QStringLiteral("uploaderUploading"));
    auto *uploadingLayout = new QVBoxLayout(uploadingPage);
    uploadingLayout->setSpacing(16);
    uploadingLayout->addStretch(1);
    uploadingLayout->addWidget(new Spinner(uploadingPage, 24), 0, Qt::AlignHCenter);
    QLabel *uploadingText = TextStyle::label(QStringLiteral("Uploading..."), 13, QFont::Normal, Palette::steelGray(), uploadingPage);
    uploadingText->setAlignment(Qt::AlignCenter);
    uploadingLayout->addWidget(uploadingText);
    uploadingLayout->addStretch(1);

    // The order of adding sets the indexes used later: 0 is the state page, 1 the spinner page.
    m_stack->addWidget(statePage);
    m_stack->addWidget(uploadingPage);
    // Both pages let the mouse through, so that a press and its release reach this widget's own
    // handler wherever they fall.
    for (QWidget *child : {statePage, uploadingPage})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(model, &OnboardingViewModel::changed, this, &PitchDeckUploaderView::refresh);
    // The signal tells only of later changes, so the present state is drawn here once.
    refresh();
}

void PitchDeckUploaderView::showState(const QString &icon, const QString &text, const QString &subtext, std::optional<QColor> iconColor)
{
    m_iconName = icon;
    m_iconColor = iconColor;
    // Without a colour of its own (the idle state) the icon follows the pointer, orange when
    // hovered and gray otherwise. The other states keep their green or red.
    const QColor color = iconColor.value_or(m_isHovered ? Palette::accentOrange() : Palette::steelGray());
    m_icon->setPixmap(Icons::pixmap(icon, {32, 32}, color, devicePixelRatioF()));
    const QFontMetrics metrics(m_text->font());
    // Leaves 20 pixels on each side but never asks for less than 80: a width of 300 gives 260, a
    // width of 100 gives 80 and not 60. Cutting the middle keeps the start of the name and its
    // extension; the tooltip holds the whole text.
    m_text->setText(metrics.elidedText(text, Qt::ElideMiddle, qMax(80, width() - 40)));
    m_text->setToolTip(text);
    // A refused file is said under the deck that stays chosen.
    const QString refusal = m_model->deckRefusal();
    m_subtext->setText(refusal.isEmpty() ? subtext : refusal);
    TextStyle::apply(m_subtext, 11, QFont::Normal, refusal.isEmpty() ? Palette::steelGray() : Palette::systemRed());
    // Needed after an upload, when the spinner page is still the current one.
    m_stack->setCurrentIndex(0);
}

void PitchDeckUploaderView::refresh()
{
    const PitchDeckUploadState &state = m_model->pitchDeckUploadState();
    switch (state.kind) {
    case PitchDeckUploadState::Kind::Idle:
        showState(QStringLiteral("doc.text.image"), QStringLiteral("Click or drag & drop to upload a PDF"), QStringLiteral("PDF up to 50 MB"), std::nullopt);
        break;
    case PitchDeckUploadState::Kind::Selected:
        // The value is a path here, and only its last part is shown: "/home/decks/seed.pdf"
        // becomes "seed.pdf".
        showState(QStringLiteral("checkmark.circle.fill"), QFileInfo(state.value).fileName(), QStringLiteral("Ready to upload"), Palette::systemGreen());
        break;
    case PitchDeckUploadState::Kind::Uploading:
        m_stack->setCurrentIndex(1);
        break;
    case PitchDeckUploadState::Kind::Success:
        showState(QStringLiteral("checkmark.circle.fill"), state.value, QStringLiteral("Upload successful!"), Palette::systemGreen());
        break;
    case PitchDeckUploadState::Kind::Failure:
        showState(QStringLiteral("xmark.circle.fill"), QStringLiteral("Upload Failed"), state.value, Palette::systemRed());
        break;
    }
    // The border and the fill depend on the hover flag and the model, not on the labels, so they
    // need a repaint of their own.
    update();
}

QColor PitchDeckUploaderView::borderColor() const
{
    // A missing deck outranks the hover colour, so the red stays while the pointer is over the
    // area.
    if (m_model->shouldShowPitchDeckError())
        return Palette::systemRed();
    return m_isHovered ? Palette::accentOrange() : Palette::silverGray();
}

void PitchDeckUploaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 2 pixels wide and centred on the outline, so half of it falls outside. Drawing 1
    // pixel in keeps it whole: at a height of 150 the outline runs from 1 to 149 and the stroke
    // from 0 to 150.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_isHovered ? Palette::lightGray().darker(103) : Palette::lightGray());
    painter.drawRoundedRect(area, 12, 12);
    QPen dashes(borderColor(), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths: 4 times 2 gives 8 pixels of line and 8 of gap. The flat
    // cap adds nothing to the dashes.
    dashes.setDashPattern({4, 4});
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 12, 12);
}

void PitchDeckUploaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The file name is shortened to the new width.
    refresh();
}

void PitchDeckUploaderView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_isHovered = true;
    refresh();
}

void PitchDeckUploaderView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_isHovered = false;
    refresh();
}

void PitchDeckUploaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the area cancels the click, as with an ordinary button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    printConsoleLine(QStringLiteral("PitchDeckUploaderView: User tapped upload area"));
    if (m_model->pitchDeckUploadState().is(PitchDeckUploadState::Kind::Uploading)) {
        printConsoleLine(QStringLiteral("PitchDeckUploaderView: Ignoring tap - upload in progress"));
        return;
    }
    printConsoleLine(QStringLiteral("PitchDeckUploaderView: Calling selectPitchDeck()"));
    m_model->selectPitchDeck();
}

void PitchDeckUploaderView::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepting here is what lets the drop arrive at all. Only the presence of URLs is checked;
    // dropEvent() leaves the decision on them to the model.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void PitchDeckUploaderView::dropEvent(QDropEvent *event)
{
    if (m_model->dropPitchDeck(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}
