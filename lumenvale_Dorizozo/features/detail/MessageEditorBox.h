// The parts both message rows share: the title, the message box with its read-only text or
// editor, and the bar with Edit, Copy, Cancel, Save and the saved or not-saved notice. The row
// supplies the text shown and the save; the box runs the editing around them. An edit that
// differs from the stored text is held by the session's home of unsaved work at the place the
// row gives, so it outlives the sheet: the row resumes it when the sheet shows again.
#pragma once

#include "features/detail/InvestorDetailViewModel.h"
#include "services/session/UnsavedWork.h"

#include <QWidget>

#include <functional>

class CardFrame;
class HeldTyping;
class MessageWithHighlightsView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Spinner;

class MessageEditorBox : public QWidget
{
    Q_OBJECT
public:
    using Saver = std::function<QCoro::Task<InvestorDetailViewModel::SaveOutcome>(QString text)>;

    MessageEditorBox(const QString &title, Saver saver, QWidget *parent = nullptr);

    // A widget above the message (the channel tabs), inside the box.
    void setHeader(QWidget *header);
    void setShownText(const QString &text);
    QString shownText() const { return m_shownText; }
    bool isEditing() const { return m_isEditing; }
    bool isSaving() const { return m_isSaving; }
    // Where the edit's typing is held from now on (the message being edited).
    void holdTypingAt(const UnsavedWork::Place &place);
    // Goes on with the edit held at the place given last, if there is one; false otherwise.
    bool resumeHeldEdit();

Q_SIGNALS:
    // Edit was pressed; the editor holds the shown text.
    void editingStarted();

private:
    void startEditing();
    void editHeld(const QString &typed);
    void holdTyping();
    void setEditing(bool editing);
    void setSaving(bool saving);
    QCoro::Task<> saveEdit();
    void copyMessage();
    void showSavedNotice();
    void showFailureNotice(const QString &reason);
    void refreshButtons();

    Saver m_saver;
    QString m_shownText;
    // The stored text the edit began from: typing back at it holds nothing.
    QString m_editBase;
    HeldTyping *m_typing = nullptr;
    bool m_isEditing = false;
    bool m_isSaving = false;
    CardFrame *m_box;
    QVBoxLayout *m_boxLayout;
    MessageWithHighlightsView *m_text;
    QWidget *m_textArea;
    QPlainTextEdit *m_editor;
    QPushButton *m_cancel;
    QPushButton *m_save;
    Spinner *m_saveSpinner;
    QPushButton *m_edit;
    QPushButton *m_copy;
    QWidget *m_savedNotice;
    QLabel *m_failureNotice;
};
