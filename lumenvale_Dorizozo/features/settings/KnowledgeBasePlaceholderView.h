// The settings page of the inbox knowledge base: the question-and-answer pair editor bound to
// the profile store's list.
#pragma once

#include <QWidget>

class ProfileWindowViewModel;
class QABlockBuilderView;

class KnowledgeBasePlaceholderView : public QWidget
{
    Q_OBJECT
public:
    explicit KnowledgeBasePlaceholderView(ProfileWindowViewModel *window, QWidget *parent = nullptr);

    QABlockBuilderView *editor() const { return m_editor; }

private:
    QABlockBuilderView *m_editor;
};
