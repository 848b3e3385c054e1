#include "features/search/AddBulkPopover.h"

#include "features/search/FilterPopoverParts.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

AddBulkPopover::AddBulkPopover(ExploreInvestorsViewModel *model, QWidget *parent)
    : QFrame(parent)
    , m_viewModel(new AddBulkViewModel(model, this))
    , m_countSpinner(new Spinner(nullptr, 12, QColor(0x8E, 0x8E, 0x93)))
    , m_count(FilterPopoverParts::caption(QString(), Palette::textSecondary(), 10))
    , m_threshold(FilterPopoverParts::caption(QString(), Palette::accentOrange(), 12, true))
    , m_slider(new QSlider(Qt::Horizontal))
    , m_failure(FilterPopoverParts::caption(QString(), Palette::systemRed(), 10))
    , m_add(FilterPopoverParts::filledButton(QString(), Palette::accentOrange(), 6, 8, 8))
{
    setObjectName(QStringLiteral("AddBulkPopover"));
    setFixedWidth(350);
    setStyleSheet(QStringLiteral("#AddBulkPopover { background: #FFFFFF; border: 1px solid #DADADA; border-radius: 12px; }"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(20);

    auto *header = new QHBoxLayout;
    header->addWidget(FilterPopoverParts::caption(QStringLiteral("Bulk Add by Score"), Palette::inkBlack(), 13, true));
    header->addStretch(1);
    QPushButton *close = FilterPopoverParts::iconButton(QStringLiteral("xmark"), Palette::textSecondary());
    close->setObjectName(QStringLiteral("closeButton"));
    header->addWidget(close);
    stack->addLayout(header);

    auto *thresholdSection = new QVBoxLayout;
    thresholdSection->setSpacing(10);
    // The matching count stands under the title: beside it the three texts are wider than the
    // popover in the fonts found here.
    auto *labelRow = new QHBoxLayout;
    auto *titleAndCount = new QVBoxLayout;
    titleAndCount->setSpacing(2);
    titleAndCount->addWidget(FilterPopoverParts::caption(QStringLiteral("Minimum Score Threshold"), Palette::textSecondary()));
    auto *countRow = new QHBoxLayout;
    m_countSpinner->setObjectName(QStringLiteral("countSpinner"));
    m_count->setObjectName(QStringLiteral("matchingCount"));
    countRow->addWidget(m_countSpinner);
    countRow->addWidget(m_count);
    countRow->addStretch(1);
    titleAndCount->addLayout(countRow);
    labelRow->addLayout(titleAndCount, 1);
    m_threshold->setObjectName(QStringLiteral("thresholdLabel"));
    labelRow->addWidget(m_threshold, 0, Qt::AlignTop);
    thresholdSection->addLayout(labelRow);
    m_slider->setObjectName(QStringLiteral("thresholdSlider"));
    m_slider->setRange(0, 20);
    thresholdSection->addWidget(m_slider);
    stack->addLayout(thresholdSection);

    QLabel *note = FilterPopoverParts::caption(QStringLiteral("Adds ALL investors matching the current filters and score threshold to your shortlist."),
                                               QColor(0x8E, 0x8E, 0x93, 204), 10);
    TextStyle::holdWrappedText(note, 350 - 2 * 20);
    stack->addWidget(note);
    m_failure->setObjectName(QStringLiteral("addFailureNotice"));
    m_failure->hide();
    stack->addWidget(m_failure);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setStyleSheet(m_add->styleSheet() + QStringLiteral("QPushButton:disabled { color: #111827; background: rgba(228, 134, 94, 179); }"));
    m_add->setIconSize(QSize(14, 14));
    stack->addWidget(m_add);

    connect(close, &QPushButton::clicked, this, &AddBulkPopover::closeRequested);
    connect(m_slider, &QSlider::valueChanged, this, [this](int steps) { m_viewModel->scheduleCountUpdate(steps * 5.0); });
    connect(m_add, &QPushButton::clicked, this, [this] { m_viewModel->addAllMatchingToShortlist(); });
    connect(m_viewModel, &AddBulkViewModel::changed, this, &AddBulkPopover::refresh);
    connect(m_viewModel, &AddBulkViewModel::closeRequested, this, &AddBulkPopover::closeRequested);
    refresh();
}

void AddBulkPopover::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_viewModel->calculateMatchingCount(m_viewModel->scoreThreshold() / 100.0);
}

void AddBulkPopover::refresh()
{
    const bool adding = m_viewModel->isAdding();
    m_countSpinner->setVisible(m_viewModel->isCalculatingCount());
    const std::optional<qint64> &count = m_viewModel->matchingScoreCount();
    m_count->setVisible(!m_viewModel->isCalculatingCount() && count.has_value());
    m_count->setText(count ? QStringLiteral("(%1 matching)").arg(*count) : QString());
    m_threshold->setText(QString::number(qint64(m_viewModel->scoreThreshold())) + QLatin1Char('%'));
    // The handle stands on the threshold the label reads, however the threshold was set.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(qRound(m_viewModel->scoreThreshold() / 5.0));
    m_slider->setEnabled(!adding);
    // Nothing matching, nothing to add.
    m_add->setEnabled(!adding && count.value_or(1) > 0);
    m_add->setText(adding ? QStringLiteral("Adding...") : QStringLiteral("Add to Shortlist"));
    m_add->setIcon(adding ? QIcon() : Icons::named(QStringLiteral("plus.circle.fill"), Palette::inkBlack()));
    showFailure(m_viewModel->addFailure());
}

void AddBulkPopover::showFailure(const QString &failure)
{
    if (m_failure->text() == failure)
        return;
    m_failure->setText(failure);
    TextStyle::holdWrappedText(m_failure, 350 - 2 * 20);
    m_failure->setVisible(!failure.isEmpty());
    // The panel grows downwards to hold the reason, and shrinks back when it goes.
    adjustSize();
}
