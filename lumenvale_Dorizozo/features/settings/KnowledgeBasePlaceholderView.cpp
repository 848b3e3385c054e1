/*
 * Puts one question-and-answer editor on a scrolling page and keeps it in step with the profile
 * store in both directions: edits are written to the store, and a changed store list is loaded
 * into the editor.
 */
#include "features/settings/KnowledgeBasePlaceholderView.h"

#include "features/profile/editors/QABlockBuilderView.h"
#include "features/profile/store/ProfileViewModel.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "features/settings/SettingsPageParts.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

KnowledgeBasePlaceholderView::KnowledgeBasePlaceholderView(ProfileWindowViewModel *window, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("knowledgeBasePage"));
    ProfileViewModel *store = window->store();
    QVBoxLayout *column = nullptr;
    SettingsPageParts::scrollPage(this, window, 32, 40, &column);
    column->addWidget(SettingsPageParts::pageHeading(QStringLiteral("Knowledge Base Q&A")));
    m_editor = new QABlockBuilderView(QStringLiteral("Manage Q&A Pairs"), store->knowledgeBaseQABlocks());
    m_editor->setObjectName(QStringLiteral("knowledgeBaseEditor"));
    column->addWidget(m_editor);
    // The store is held through a QPointer, so an edit that arrives after the store is destroyed
    // is dropped.
    connect(m_editor, &QABlockBuilderView::blocksEdited, this, [store = QPointer<ProfileViewModel>(store)](const QList<QABlock> &blocks) {
        if (store)
            store->setKnowledgeBaseQABlocks(blocks);
    });
    connect(store, &ProfileViewModel::knowledgeBaseQABlocksChanged, m_editor, [this, store] {
        // When an edit made here comes back as a store signal, the lists are equal and the editor
        // is not reloaded under the user.
        if (m_editor->blocks() != store->knowledgeBaseQABlocks())
            m_editor->setBlocks(store->knowledgeBaseQABlocks());
    });
}
