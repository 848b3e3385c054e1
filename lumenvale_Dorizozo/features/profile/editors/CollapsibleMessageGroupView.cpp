/*
 * Joins a title field, a collapse arrow and a block editor into one step card and passes their
 * edits on as signals. A typed title goes to the block editor first, which derives its
 * connection-request state from it, and then to the host. Values coming in through setStep are
 * compared with what is shown, so an echo of the user's own edit changes nothing. Collapsing just
 * hides the block editor, which keeps its blocks and cards meanwhile.
 */
#include "features/profile/editors/CollapsibleMessageGroupView.h"

#include "features/profile/editors/CardControls.h"
#include "features/profile/editors/DashedBorderFrame.h"
#include "features/profile/editors/EditorParts.h"
#include "features/profile/editors/MessageBlockBuilderView.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CollapsibleMessageGroupView::CollapsibleMessageGroupView(const QString &title, const QList<MessageBlock> &blocks, bool deletable, QWidget *parent)
    : QWidget(parent)
    , m_frame(new DashedBorderFrame(10, Palette::withOpacity(colorFromHex(QStringLiteral("F4F4F4")), 0.7), this))
    , m_arrow(new CollapseArrowButton(28, 12, {QStringLiteral("Click to expand and view message blocks"), QStringLiteral("Click to collapse message blocks")},
                                      m_frame))
    , m_title(EditorParts::cardTitleField(QStringLiteral("Sequence Step Title"), 15, m_frame))
    , m_blockEditor(new MessageBlockBuilderView(title, blocks, false, m_frame))
{
    setObjectName(QStringLiteral("sequenceStepCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    header->setSpacing(10);
    m_arrow->setObjectName(QStringLiteral("stepCollapseArrow"));
    header->addWidget(m_arrow);
    m_title->setObjectName(QStringLiteral("stepTitle"));
    m_title->setText(title);
    header->addWidget(m_title, 1);
    if (deletable) {
        auto *remove = new HoverDeleteButton(13, m_frame);
        remove->setObjectName(QStringLiteral("deleteStep"));
        header->addWidget(remove);
        connect(remove, &QAbstractButton::clicked, this, &CollapsibleMessageGroupView::deleteRequested);
    }
    layout->addLayout(header);
    layout->addSpacing(8);
    layout->addWidget(m_blockEditor);
    // Matches m_collapsed and the arrow, which both start out collapsed; toggleCollapsed flips all
    // three together from there.
    m_blockEditor->setVisible(false);

    connect(m_arrow, &QAbstractButton::clicked, this, &CollapsibleMessageGroupView::toggleCollapsed);
    // textEdited fires for typing but not for setText, so a title set by setStep is not reported
    // back as an edit.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_blockEditor->setTitle(text);
        Q_EMIT titleEdited(text);
    });
    connect(m_title, &QLineEdit::returnPressed, m_title, &QWidget::clearFocus);
    connect(m_blockEditor, &MessageBlockBuilderView::blocksEdited, this, &CollapsibleMessageGroupView::blocksEdited);
}

void CollapsibleMessageGroupView::setStep(const QString &title, const QList<MessageBlock> &blocks)
{
    // setText would move the caret to the end, so a title that is already shown is left alone.
    if (m_title->text() != title) {
        m_title->setText(title);
        m_blockEditor->setTitle(title);
    }
    // Skips a full refresh of cards and preview when the host merely returns the list it was just
    // sent.
    if (m_blockEditor->blocks() != blocks)
        m_blockEditor->setBlocks(blocks);
}

void CollapsibleMessageGroupView::toggleCollapsed()
{
    m_collapsed = !m_collapsed;
    m_arrow->setCollapsed(m_collapsed);
    m_blockEditor->setVisible(!m_collapsed);
    m_frame->layout()->setContentsMargins(12, 12, 12, m_collapsed ? 12 : 24);
}
