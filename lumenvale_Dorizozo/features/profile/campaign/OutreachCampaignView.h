// The outreach campaign editor in the main window's detail area: the explanation of how the
// sequence is used, one card per step with "Wait N days" rows between them, the add button and
// the save button, with "Unsaved changes" beside it while edits wait. An empty state points to the
// questionnaire until it has been completed.
#pragma once

#include <QWidget>

class DottedBackgroundView;
class KeyedCardColumn;
class OutreachCampaignViewModel;
class ProfileSection;
class QLabel;
class QPushButton;
class QStackedWidget;

class OutreachCampaignView : public QWidget
{
    Q_OBJECT
public:
    explicit OutreachCampaignView(QWidget *parent = nullptr);

    OutreachCampaignViewModel *viewModel() const { return m_viewModel; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildEmptyState();
    QWidget *buildEditor();
    QWidget *buildIntroSection(QWidget *parent);
    QWidget *makeStepRow(const QUuid &id);
    void showContent();
    void showEditorState();
    void showSteps();
    void showSaveButton();
    void placeSaveButton();

    OutreachCampaignViewModel *m_viewModel;
    DottedBackgroundView *m_background;
    QStackedWidget *m_content;
    QStackedWidget *m_editorArea;
    KeyedCardColumn *m_steps;
    QLabel *m_saveFailure;
    QLabel *m_saveConfirmation;
    QPushButton *m_saveButton;
    QLabel *m_unsavedMark;
};
