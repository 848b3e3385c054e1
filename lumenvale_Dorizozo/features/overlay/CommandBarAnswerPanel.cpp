/*
 * Draws the answer card and keeps it in step with the view model, which holds the question, the
 * answer and the flags. The constructor builds the header, question row, loading row and answer
 * block once, then connects the view model's signals to functions that show, hide, fill and
 * restyle those widgets. Input goes the other way: typing, clicks, Return and hovering call the
 * view model, whose signals bring the result back to the card. The four build functions must run
 * before the first refresh, since they create the widgets it uses.
 */
#include "features/overlay/CommandBarAnswerPanel.h"

#include "features/overlay/FrostedCommandBarViewModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"
#include "ui/TextStyle.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor answerWhiteAt(double opacity)
{
    QColor color(255, 255, 255);
    color.setAlphaF(opacity);
    return color;
}

// An icon without text or background. The empty strings and transparent colours fill Look's
// positional fields, so a change in their order has to be followed here and in the two looks
// below.
OverlayButton::Look iconOnly(const QString &icon, int size, const QColor &color)
{
    return OverlayButton::Look{icon, size, QString(), 13, QString(), false, color, Qt::transparent, Qt::transparent, 0, QMargins(), 0};
}

// The parent's pixel ratio is passed on so the icon can be drawn sharp on scaled screens; the top
// margin of 2 sets it slightly lower, beside the text.
QLabel *iconLabel(const QString &icon, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(icon, QSize(12, 12), color, parent->devicePixelRatioF()));
    label->setContentsMargins(0, 2, 0, 0);
    label->setAlignment(Qt::AlignTop);
    return label;
}

OverlayButton::Look copyLook(bool copied)
{
    const QColor color = copied ? Palette::accentOrange() : QColor(Qt::white);
    return OverlayButton::Look{copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 12,
                               copied ? QStringLiteral("Copied!") : QStringLiteral("Copy"), 12, QString(), false, color,
                               answerWhiteAt(0.1), answerWhiteAt(0.2), 8, QMargins(12, 6, 12, 6), 6};
}

OverlayButton::Look submitLook(bool hasText)
{
    return OverlayButton::Look{QStringLiteral("return.left"), 9, QStringLiteral("Submit"), 12, QString(), true, Qt::white,
                               hasText ? Palette::accentOrange() : colorFromHex(QStringLiteral("E5E5E5")), Qt::transparent, 12,
                               QMargins(12, 6, 12, 6), 4};
}

} // namespace

CommandBarAnswerPanel::CommandBarAnswerPanel(FrostedCommandBarViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("answerPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new OverlayCard(OverlayCard::commandBarLook(16), this);
    m_card->setObjectName(QStringLiteral("answerCard"));
    // Installed on the card, so hovering is tracked over the card itself. At this point m_field is
    // still null and matches no watched object.
    m_card->installEventFilter(this);
    outer->addWidget(m_card);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildQuestionRow());
    column->addWidget(buildLoadingRow());
    column->addWidget(buildAnswerBlock());

    // The list compiles only while these signals share one type, so a signal with other parameters
    // needs its own connect. askTextChanged is kept apart: a keystroke then updates the submit
    // button without refreshing the rows.
    const auto changes = {&FrostedCommandBarViewModel::showInputInResponseChanged, &FrostedCommandBarViewModel::isLoadingChanged,
                          &FrostedCommandBarViewModel::loadingTextChanged, &FrostedCommandBarViewModel::responseTextChanged,
                          &FrostedCommandBarViewModel::currentQuestionChanged, &FrostedCommandBarViewModel::isCopiedChanged,
                          &FrostedCommandBarViewModel::isHoveringResponseChanged};
    for (const auto change : changes)
        connect(m_viewModel, change, this, &CommandBarAnswerPanel::refresh);
    connect(m_viewModel, &FrostedCommandBarViewModel::askTextChanged, this, [this] {
        // Typing comes back here as an echo of the field's own text. Setting it again would move
        // the cursor to the start and drop the undo history, so only a text that differs, such as
        // one set elsewhere, is written.
        if (m_field->toPlainText() != m_viewModel->askText())
            m_field->setPlainText(m_viewModel->askText());
        refreshSubmitButton();
    });
    // Signals report changes only, so the state the view model already has is copied in by hand.
    m_field->setPlainText(m_viewModel->askText());
    refresh();
    refreshSubmitButton();
}

// Both close buttons call clearResponse, and the copy buttons here and in the answer block call
// copyToClipboard, so each pair acts alike.
QWidget *CommandBarAnswerPanel::buildHeader()
{
    auto *header = new QWidget(m_card);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignTop);
    row->addWidget(iconLabel(QStringLiteral("sparkles"), answerWhiteAt(0.8), header));
    row->addSpacing(8);
    row->addWidget(TextStyle::label(QStringLiteral("AI Response"), 13, QFont::Medium, answerWhiteAt(0.8), header));
    row->addStretch();

    auto *close = new OverlayButton(iconOnly(QStringLiteral("xmark.circle.fill"), 16, answerWhiteAt(0.6)), header);
    close->setObjectName(QStringLiteral("answerClose"));
    close->setToolTip(QStringLiteral("Close AI Response"));
    connect(close, &QAbstractButton::clicked, m_viewModel, &FrostedCommandBarViewModel::clearResponse);
    row->addWidget(close);

    m_chip = TextStyle::label(QString(), 11, QFont::Medium, Qt::white, header);
    m_chip->setObjectName(QStringLiteral("questionChip"));
    // The styled padding takes 12 on each side, which leaves 260 - 24 = 236 for the text; refresh
    // shortens the question to that width, so the two numbers must change together.
    m_chip->setMaximumWidth(260);
    m_chip->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,38); border-radius: 12px; padding: 6px 12px; }"));
    row->addSpacing(8);
    row->addWidget(m_chip);

    m_chipIcons = new QWidget(header);
    auto *icons = new QHBoxLayout(m_chipIcons);
    icons->setContentsMargins(8, 0, 0, 0);
    icons->setSpacing(4);
    icons->addWidget(new OverlayButton(iconOnly(QStringLiteral("bolt.fill"), 10, answerWhiteAt(0.7)), m_chipIcons));
    m_headerCopy = new OverlayButton(iconOnly(QStringLiteral("doc.on.doc"), 10, answerWhiteAt(0.7)), m_chipIcons);
    m_headerCopy->setObjectName(QStringLiteral("headerCopy"));
    connect(m_headerCopy, &QAbstractButton::clicked, m_viewModel, &FrostedCommandBarViewModel::copyToClipboard);
    icons->addWidget(m_headerCopy);
    m_hoverClose = new OverlayButton(iconOnly(QStringLiteral("xmark"), 10, answerWhiteAt(0.7)), m_chipIcons);
    m_hoverClose->setObjectName(QStringLiteral("hoverClose"));
    connect(m_hoverClose, &QAbstractButton::clicked, m_viewModel, &FrostedCommandBarViewModel::clearResponse);
    icons->addWidget(m_hoverClose);
    row->addWidget(m_chipIcons);
    return header;
}

QWidget *CommandBarAnswerPanel::buildQuestionRow()
{
    const OverlayCard::Look look{answerWhiteAt(0.05), answerWhiteAt(0.1), answerWhiteAt(0.1), 0.5, 20};
    auto *rowCard = new OverlayCard(look, m_card);
    m_questionRow = rowCard;
    m_questionRow->setObjectName(QStringLiteral("questionRow"));
    auto *row = new QHBoxLayout(m_questionRow);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_field = new QPlainTextEdit(m_questionRow);
    m_field->setObjectName(QStringLiteral("askField"));
    m_field->setPlaceholderText(QStringLiteral("Ask about your screen"));
    m_field->setFont(TextStyle::font(13));
    m_field->setFrameShape(QFrame::NoFrame);
    // The field grows with its lines only, never with the space around it.
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; selection-background-color: #111827; }"));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, answerWhiteAt(0.6));
    m_field->setPalette(palette);
    // fitFieldHeight counts lines and adds 4; the default document margin would take room it does
    // not allow for.
    m_field->document()->setDocumentMargin(0);
    m_field->installEventFilter(this);
    // Runs for pasted text and setPlainText as well as typing, so the view model is told of each
    // edit before the height is adjusted.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        m_viewModel->setAskText(m_field->toPlainText());
        fitFieldHeight();
    });
    row->addWidget(m_field, 1);
    m_submit = new OverlayButton(submitLook(false), m_questionRow);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &QAbstractButton::clicked, m_viewModel, &FrostedCommandBarViewModel::submitQuery);
    row->addWidget(m_submit, 0, Qt::AlignVCenter);
    fitFieldHeight();
    return m_questionRow;
}

QWidget *CommandBarAnswerPanel::buildLoadingRow()
{
    m_loadingRow = new QWidget(m_card);
    m_loadingRow->setObjectName(QStringLiteral("loadingRow"));
    auto *row = new QHBoxLayout(m_loadingRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(iconLabel(QStringLiteral("sparkles"), answerWhiteAt(0.6), m_loadingRow));
    row->addWidget(new Spinner(m_loadingRow, 12, Qt::white));
    m_loadingText = TextStyle::label(QString(), 13, QFont::Normal, answerWhiteAt(0.8), m_loadingRow);
    m_loadingText->setObjectName(QStringLiteral("loadingText"));
    row->addWidget(m_loadingText, 1);
    return m_loadingRow;
}

QWidget *CommandBarAnswerPanel::buildAnswerBlock()
{
    m_answerBlock = new QWidget(m_card);
    m_answerBlock->setObjectName(QStringLiteral("answerBlock"));
    auto *column = new QVBoxLayout(m_answerBlock);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *textRow = new QHBoxLayout;
    textRow->setSpacing(12);
    textRow->addWidget(iconLabel(QStringLiteral("doc.text"), answerWhiteAt(0.6), m_answerBlock), 0, Qt::AlignTop);
    m_answerText = TextStyle::label(QString(), 13, QFont::Normal, Qt::white, m_answerBlock);
    m_answerText->setObjectName(QStringLiteral("answerText"));
    // Answers are shown exactly as written: markers of any markup stay visible.
    m_answerText->setTextFormat(Qt::PlainText);
    m_answerText->setWordWrap(true);
    m_answerText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textRow->addWidget(m_answerText, 1);
    column->addLayout(textRow);
    auto *copyRow = new QHBoxLayout;
    copyRow->addStretch();
    m_copy = new OverlayButton(copyLook(false), m_answerBlock);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    connect(m_copy, &QAbstractButton::clicked, m_viewModel, &FrostedCommandBarViewModel::copyToClipboard);
    copyRow->addWidget(m_copy);
    column->addLayout(copyRow);
    return m_answerBlock;
}

void CommandBarAnswerPanel::refresh()
{
    // At most one of the three blocks is shown: the question field wins over loading, and loading
    // over the answer. With showInputInResponse and isLoading both true only the field appears,
    // text that arrives during loading stays hidden until it ends, and an empty response with
    // neither flag set shows none of them.
    const bool asking = m_viewModel->showInputInResponse();
    const bool loading = !asking && m_viewModel->isLoading();
    const bool answered = !asking && !loading && !m_viewModel->responseText().isEmpty();
    m_questionRow->setVisible(asking);
    m_loadingRow->setVisible(loading);
    m_answerBlock->setVisible(answered);
    m_loadingText->setText(m_viewModel->loadingText());
    m_answerText->setText(m_viewModel->responseText());

    const bool hasQuestion = !m_viewModel->currentQuestion().isEmpty();
    m_chip->setVisible(hasQuestion);
    m_chip->setText(m_chip->fontMetrics().elidedText(m_viewModel->currentQuestion(), Qt::ElideRight, 236));
    m_chipIcons->setVisible(hasQuestion);
    // Seen only when there is a question as well, because its parent m_chipIcons is hidden without
    // one.
    m_hoverClose->setVisible(m_viewModel->isHoveringResponse());
    const bool copied = m_viewModel->isCopied();
    m_headerCopy->setLook(copied ? iconOnly(QStringLiteral("checkmark"), 10, Palette::accentOrange())
                                 : iconOnly(QStringLiteral("doc.on.doc"), 10, answerWhiteAt(0.7)));
    m_copy->setLook(copyLook(copied));
}

void CommandBarAnswerPanel::refreshSubmitButton()
{
    // The colour follows the text as typed, the button only a question with something in it.
    m_submit->setLook(submitLook(!m_viewModel->askText().isEmpty()));
    // Example: two spaces give the orange look but leave the button disabled.
    m_submit->setEnabled(!m_viewModel->askText().trimmed().isEmpty());
}

void CommandBarAnswerPanel::fitFieldHeight()
{
    const int lineHeight = m_field->fontMetrics().lineSpacing();
    // A paragraph that wraps over three lines is one block but three lines, so the larger count is
    // used.
    const int textLines = std::max(m_field->document()->lineCount(), m_field->document()->blockCount());
    // With a line height of 16, three lines give 3 * 16 + 4 = 52, and nine are held at six, giving
    // 100, with a scroll bar to reach the rest.
    m_field->setFixedHeight(std::clamp(textLines, 1, maximumFieldLines) * lineHeight + 4);
    m_field->setVerticalScrollBarPolicy(textLines > maximumFieldLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void CommandBarAnswerPanel::focusQuestionField()
{
    // Waits for the event loop, by which time a show requested by the caller can have taken
    // effect. Passing this as context cancels the call if the panel is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_field->isVisible())
            return;
        // A window that is not active gets no key presses, so it is activated before the field
        // takes the focus.
        window()->activateWindow();
        m_field->setFocus(Qt::OtherFocusReason);
    });
}

bool CommandBarAnswerPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only noted, not swallowed: the event goes on to the base call below, so the card still gets
    // its own enter and leave handling.
    if (watched == m_card && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        m_viewModel->setIsHoveringResponse(event->type() == QEvent::Enter);
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Return and the keypad's Enter submit, and returning true keeps the line break out of the
        // text. With Shift held the key passes on to the field and adds a line.
        if (returnKey && !(key->modifiers() & Qt::ShiftModifier)) {
            m_viewModel->submitQuery();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
