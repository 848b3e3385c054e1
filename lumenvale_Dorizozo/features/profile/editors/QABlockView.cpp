#include "features/profile/editors/QABlockView.h"

#include "features/profile/editors/CardControls.h"
#include "features/profile/editors/EditorParts.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

QABlockView::QABlockView(const QABlock &block, bool isNewlyAdded, QWidget *parent)
    : QFrame(parent)
    , m_block(block)
    , m_arrow(new CollapseArrowButton(22, 12, {}, this))
    , m_title(EditorParts::cardTitleField(QStringLiteral("Type the name of the question and answer pair"), 14, this))
    , m_body(new QWidget(this))
    , m_question(new CardTextEditor(QStringLiteral("Enter the question..."), 40, m_body))
    , m_answer(new CardTextEditor(QStringLiteral("Enter the answer..."), 60, m_body))
{
    setObjectName(QStringLiteral("qaBlockCard"));
    setStyleSheet(QStringLiteral("#qaBlockCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(Palette::withOpacity(colorFromHex(QStringLiteral("F4F4F4")), 0.8).name(QColor::HexArgb),
                           Palette::withOpacity(colorFromHex(QStringLiteral("D1D5DB")), 0.3).name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    m_arrow->setObjectName(QStringLiteral("collapseArrow"));
    header->addWidget(m_arrow);
    header->addWidget(EditorParts::moveHandle(this, [this](int offset) { Q_EMIT moveRequested(m_block.id, offset); }));
    header->addSpacing(8);
    m_title->setObjectName(QStringLiteral("qaTitle"));
    header->addWidget(m_title, 1);
    auto *remove = new HoverDeleteButton(12, this);
    remove->setObjectName(QStringLiteral("deletePair"));
    header->addWidget(remove);
    layout->addLayout(header);

    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    body->addWidget(TextStyle::label(QStringLiteral("Question:"), 11, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), m_body));
    m_question->setObjectName(QStringLiteral("qaQuestion"));
    body->addWidget(m_question);
    body->addSpacing(8);
    body->addWidget(TextStyle::label(QStringLiteral("Answer:"), 11, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), m_body));
    m_answer->setObjectName(QStringLiteral("qaAnswer"));
    body->addWidget(m_answer);
    layout->addWidget(m_body);
    m_body->setVisible(false);

    connect(m_arrow, &QAbstractButton::clicked, this, &QABlockView::toggleCollapsed);
    connect(remove, &QAbstractButton::clicked, this, [this] { Q_EMIT deleteRequested(m_block.id); });
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_block.title = text;
        Q_EMIT blockEdited(m_block);
    });
    connect(m_question, &QPlainTextEdit::textChanged, this, [this] {
        if (m_question->toPlainText() == m_block.question)
            return;
        m_block.question = m_question->toPlainText();
        Q_EMIT blockEdited(m_block);
    });
    connect(m_answer, &QPlainTextEdit::textChanged, this, [this] {
        if (m_answer->toPlainText() == m_block.answer)
            return;
        m_block.answer = m_answer->toPlainText();
        Q_EMIT blockEdited(m_block);
    });
    showBlock();
    if (isNewlyAdded) {
        toggleCollapsed();
        QTimer::singleShot(DelayScale::scaledMs(100), this, [this] { m_title->setFocus(Qt::OtherFocusReason); });
    }
}

void QABlockView::setBlock(const QABlock &block)
{
    if (block.id == m_block.id && block.title == m_block.title && block.question == m_block.question && block.answer == m_block.answer)
        return;
    m_block = block;
    showBlock();
}

void QABlockView::toggleCollapsed()
{
    m_collapsed = !m_collapsed;
    m_arrow->setCollapsed(m_collapsed);
    m_body->setVisible(!m_collapsed);
}

void QABlockView::showBlock()
{
    if (m_title->text() != m_block.title)
        m_title->setText(m_block.title);
    const QSignalBlocker questionBlocker(m_question);
    const QSignalBlocker answerBlocker(m_answer);
    m_question->showText(m_block.question);
    m_answer->showText(m_block.answer);
}
