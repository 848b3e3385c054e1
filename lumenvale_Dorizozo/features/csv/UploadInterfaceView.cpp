#include "features/csv/UploadInterfaceView.h"

#include "features/csv/CsvFileDrop.h"
#include "features/csv/GradientPillButton.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int uploadAreaSide = 600;
constexpr int uploadAreaRadius = 20;
constexpr int uploadRequirementsInset = 40;

QColor blendedColor(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t), float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

QWidget *uploadBulletRow(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(TextStyle::label(QStringLiteral("•"), 12, QFont::Normal, Palette::inkBlack(), row), 0, Qt::AlignTop);
    QLabel *label = TextStyle::label(text, 12, QFont::Normal, Palette::inkBlack(), row);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

UploadInterfaceView::UploadInterfaceView(QWidget *parent)
    : QWidget(parent)
    , m_dragAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("uploadInterface"));
    setAcceptDrops(true);
    setMaximumWidth(uploadAreaSide);
    setFixedHeight(uploadAreaSide);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_dragAnimation->setDuration(200);
    m_dragAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_dragAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_dragBlend = value.toDouble();
        update();
    });

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(32);
    stack->addStretch();
    stack->addWidget(buildPrompt());
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, Palette::withOpacity(Palette::coolGray(), 0.3));
    divider->setPalette(dividerPalette);
    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(uploadRequirementsInset, 0, uploadRequirementsInset, 0);
    dividerRow->addWidget(divider);
    stack->addLayout(dividerRow);
    stack->addWidget(buildRequirements());
    stack->addStretch();
}

QWidget *UploadInterfaceView::buildPrompt()
{
    auto *prompt = new QWidget(this);
    auto *layout = new QVBoxLayout(prompt);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    m_promptSymbol = new QLabel(prompt);
    m_promptSymbol->setObjectName(QStringLiteral("uploadPromptSymbol"));
    refreshPromptSymbol();
    layout->addWidget(m_promptSymbol, 0, Qt::AlignHCenter);
    // Dark text: the area is light, where white text could not be read.
    layout->addWidget(TextStyle::label(QStringLiteral("Drag and drop your CSV file here"), 13, QFont::DemiBold, Palette::inkBlack(), prompt),
                      0, Qt::AlignHCenter);
    layout->addWidget(TextStyle::label(QStringLiteral("or"), 11, QFont::Normal, Palette::steelGray(), prompt), 0, Qt::AlignHCenter);
    auto *select = new GradientPillButton(QStringLiteral("Select CSV File"), QStringLiteral("plus.circle.fill"), 12, 20, 44, prompt);
    select->setObjectName(QStringLiteral("selectCsvFileButton"));
    connect(select, &QPushButton::clicked, this, &UploadInterfaceView::selectFileRequested);
    m_selectButton = select;
    layout->addWidget(select, 0, Qt::AlignHCenter);
    return prompt;
}

QWidget *UploadInterfaceView::buildRequirements()
{
    auto *block = new QWidget(this);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(uploadRequirementsInset, 0, uploadRequirementsInset, 0);
    layout->setSpacing(16);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *info = new QLabel(block);
    info->setPixmap(Icons::pixmap(QStringLiteral("info.circle.fill"), {14, 14}, Palette::accentOrange(), devicePixelRatioF()));
    heading->addWidget(info);
    heading->addWidget(TextStyle::label(QStringLiteral("CSV Requirements"), 14, QFont::Medium, Palette::inkBlack(), block));
    heading->addStretch();
    layout->addLayout(heading);

    auto *required = new QVBoxLayout;
    required->setSpacing(6);
    required->addWidget(TextStyle::label(QStringLiteral("Required Column:"), 12, QFont::Medium, Palette::steelGray(), block));
    auto *columnRow = new QHBoxLayout;
    columnRow->setSpacing(8);
    columnRow->addWidget(TextStyle::label(QStringLiteral("•"), 12, QFont::Normal, Palette::inkBlack(), block));
    QLabel *chip = TextStyle::label(QStringLiteral("LinkedIn_Link"), 12, QFont::Medium, Palette::inkBlack(), block);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; padding: 4px 8px; }")
                            .arg(Palette::withOpacity(Palette::accentOrange(), 0.1).name(QColor::HexArgb)));
    columnRow->addWidget(chip);
    columnRow->addStretch();
    required->addLayout(columnRow);
    layout->addLayout(required);

    auto *next = new QVBoxLayout;
    next->setSpacing(6);
    next->addWidget(TextStyle::label(QStringLiteral("What happens next?"), 12, QFont::Medium, Palette::steelGray(), block));
    for (const QString &text : {QStringLiteral("Our AI will automatically research each investor's LinkedIn profile"),
                                QStringLiteral("Analyze if you should contact them"), QStringLiteral("Generate personalized outreach messages")})
        next->addWidget(uploadBulletRow(text, block));
    layout->addLayout(next);
    return block;
}

void UploadInterfaceView::refreshPromptSymbol()
{
    const QColor tint = m_isDragging ? Palette::accentOrange() : Palette::steelGray();
    m_promptSymbol->setPixmap(Icons::pixmap(QStringLiteral("arrow.down.doc"), {40, 40}, tint, devicePixelRatioF()));
}

void UploadInterfaceView::setDragging(bool dragging)
{
    if (dragging == m_isDragging)
        return;
    m_isDragging = dragging;
    refreshPromptSymbol();
    m_dragAnimation->stop();
    m_dragAnimation->setStartValue(m_dragBlend);
    m_dragAnimation->setEndValue(dragging ? 1.0 : 0.0);
    m_dragAnimation->start();
}

void UploadInterfaceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, Palette::withOpacity(Palette::accentOrange(), 0.15));
    gradient.setColorAt(1, Palette::lightGray());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::pureWhite());
    painter.drawRoundedRect(area, uploadAreaRadius, uploadAreaRadius);
    painter.setBrush(gradient);
    painter.drawRoundedRect(area, uploadAreaRadius, uploadAreaRadius);
    QPen dashed(blendedColor(Palette::coolGray(), Palette::accentOrange(), m_dragBlend), 2, Qt::CustomDashLine);
    dashed.setDashPattern({5, 5});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, uploadAreaRadius, uploadAreaRadius);
}

void UploadInterfaceView::setAcceptsFiles(bool accepts)
{
    m_selectButton->setEnabled(accepts);
    setAcceptDrops(accepts);
}

void UploadInterfaceView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!CsvFileDrop::carriesUrls(event->mimeData()))
        return;
    event->acceptProposedAction();
    setDragging(true);
}

void UploadInterfaceView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    setDragging(false);
}

void UploadInterfaceView::dropEvent(QDropEvent *event)
{
    setDragging(false);
    if (!CsvFileDrop::carriesUrls(event->mimeData()))
        return;
    event->acceptProposedAction();
    Q_EMIT urlsDropped(event->mimeData()->urls());
}
