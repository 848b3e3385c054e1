/*
 * Turns clicks and typing into one signal per input, and keeps an answer shown by code from coming
 * back as an edit. The chips rely on clicked and the one-line field on textEdited, neither of
 * which is emitted for changes made by code. The multi-line area has only textChanged, which is
 * emitted for both, so it blocks its signals while showing an answer. The chips also spread over
 * as many columns as the width holds, recomputed on each resize.
 */
#include "features/profile/questionnaire/QuestionnaireInputs.h"

#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// Starts inside a rule: the caller puts the opening selector and brace in front, and %1 names the
// same type again for the hover rule. The resting border has the background's colour and the hover
// border's width, so hovering does not shift the text.
const QString answerInputStyle = QStringLiteral(
    "background: #F4F4F4; color: #111827; border: 1px solid #F4F4F4; border-radius: 12px; padding: 14px; }"
    "%1:hover { border: 1px solid rgba(228, 134, 94, 0.2); }");

} // namespace

const QStringList &FundingTypeSelector::fundingOptions()
{
    static const QStringList options{QStringLiteral("Angel"),    QStringLiteral("Pre-Seed"), QStringLiteral("Seed"),     QStringLiteral("Series A"),
                                     QStringLiteral("Series B"), QStringLiteral("Series C"), QStringLiteral("Series D"), QStringLiteral("Series E")};
    return options;
}

FundingTypeSelector::FundingTypeSelector(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("fundingTypeSelector"));
    m_grid->setContentsMargins(20, 0, 20, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    for (const QString &option : fundingOptions()) {
        auto *chip = new QPushButton(option, this);
        chip->setObjectName(QStringLiteral("fundingOption"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumWidth(120);
        chip->setFont(TextStyle::font(14, QFont::Medium));
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { color: #6B7280; background: #F4F4F4; border: 1px solid rgba(255,255,255,0.1); border-radius: 18px; padding: 8px 16px; }"
            "QPushButton:checked { color: #111827; border: none; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E4865E, stop:1 #D97550); }"));
        // A click on the checked chip unchecks it first; setSelection checks it again, so a click
        // cannot clear the answer. The same option is then reported once more.
        connect(chip, &QPushButton::clicked, this, [this, option] {
            setSelection(option);
            Q_EMIT selectionEdited(option);
        });
        m_chips.append(chip);
    }
    layoutChips();
}

void FundingTypeSelector::setSelection(const QString &selection)
{
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->text() == selection);
}

void FundingTypeSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChips();
}

void FundingTypeSelector::layoutChips()
{
    const int available = std::max(120, width() - 40);
    // The 40 above is the two side margins of 20. n chips of 120 need n - 1 gaps of 12, hence the
    // extra 12: a width of 600 leaves 560, and 572 / 132 gives 4 columns, so two rows for the
    // eight options.
    const int columns = std::max(1, std::min<int>(static_cast<int>(m_chips.size()), (available + 12) / (120 + 12)));
    // m_columns starts at 0 and columns is at least 1, so the constructor's call does lay the
    // chips out.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QPushButton *chip : std::as_const(m_chips))
        m_grid->removeWidget(chip);
    for (int index = 0; index < m_chips.size(); ++index)
        m_grid->addWidget(m_chips.at(index), index / columns, index % columns);
}

CustomTextField::CustomTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("answerField"));
    setFont(TextStyle::font(14));
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { ") + answerInputStyle.arg(QStringLiteral("QLineEdit")));
    connect(this, &QLineEdit::textEdited, this, &CustomTextField::answerEdited);
}

void CustomTextField::showAnswer(const QString &text)
{
    // Setting the same text again would throw the cursor to the end while the founder types in the
    // middle.
    if (this->text() != text)
        setText(text);
}

EnhancedTextArea::EnhancedTextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("answerArea"));
    setFont(TextStyle::font(14));
    setMinimumHeight(150 + 28);
    setStyleSheet(QStringLiteral("QPlainTextEdit { ") + answerInputStyle.arg(QStringLiteral("QPlainTextEdit")));
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT answerEdited(toPlainText()); });
}

void EnhancedTextArea::showAnswer(const QString &text)
{
    if (toPlainText() == text)
        return;
    // Without this, setPlainText would reach the constructor's textChanged handler and report the
    // shown answer as typed.
    const QSignalBlocker blocker(this);
    setPlainText(text);
    // setPlainText leaves the cursor at the start; typing should go on after the answer.
    moveCursor(QTextCursor::End);
}
