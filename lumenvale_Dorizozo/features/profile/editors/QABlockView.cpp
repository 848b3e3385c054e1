#include "features/profile/editors/QABlockView.h"

#include "features/profile/editors/EditorParts.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/TextStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

QABlockView::QABlockView(const QABlock &block, bool isNewlyAdded, QWidget *parent)
    : BlockCard({QStringLiteral("qaBlockCard"), 22, 12, {}, QStringLiteral("qaTitle"),
                 QStringLiteral("Type the name of the question and answer pair"), QStringLiteral("deletePair")},
                parent)
    , m_block(block)
    , m_question(new CardTextEditor(QStringLiteral("Enter the question..."), 40, body()))
    , m_answer(new CardTextEditor(QStringLiteral("Enter the answer..."), 60, body()))
{
    QVBoxLayout *layout = bodyLayout();
    layout->addWidget(TextStyle::label(QStringLiteral("Question:"), 11, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), body()));
    m_question->setObjectName(QStringLiteral("qaQuestion"));
    layout->addWidget(m_question);
    layout->addSpacing(8);
    layout->addWidget(TextStyle::label(QStringLiteral("Answer:"), 11, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), body()));
    m_answer->setObjectName(QStringLiteral("qaAnswer"));
    layout->addWidget(m_answer);

    keepTitleIn(&m_block.title);
    keepEditorIn(m_question, &m_block.question);
    keepEditorIn(m_answer, &m_block.answer);
    showBlock();
    if (isNewlyAdded) {
        toggleCollapsed();
        QTimer::singleShot(DelayScale::scaledMs(100), this, [this] { titleField()->setFocus(Qt::OtherFocusReason); });
    }
}

void QABlockView::setBlock(const QABlock &block)
{
    if (block.id == m_block.id && block.title == m_block.title && block.question == m_block.question && block.answer == m_block.answer)
        return;
    m_block = block;
    showBlock();
}

void QABlockView::reportBlockEdited()
{
    Q_EMIT blockEdited(m_block);
}

void QABlockView::showBlock()
{
    showTitle(m_block.title);
    const QSignalBlocker questionBlocker(m_question);
    const QSignalBlocker answerBlocker(m_answer);
    m_question->showText(m_block.question);
    m_answer->showText(m_block.answer);
}
