#include "ui/TypingSheetGuard.h"

#include "services/session/SessionServices.h"
#include "ui/QuestionBox.h"

#include <QWidget>

TypingSheetGuard::TypingSheetGuard(QWidget *content, UnsavedWork::Place place)
    : m_content(content)
    , m_place(std::move(place))
{
}

void TypingSheetGuard::requestSheetClose()
{
    if (sheetCloseRequested())
        closeSheet();
}

bool TypingSheetGuard::sheetCloseRequested()
{
    if (m_asking)
        return false;
    if (!SessionServices::currentUnsavedWork().holds(m_place.key))
        return true;
    askBeforeClosing();
    return false;
}

QCoro::Task<> TypingSheetGuard::askBeforeClosing()
{
    const QPointer<QWidget> content = m_content;
    m_asking = true;
    QuestionBox::Question question;
    question.objectName = QStringLiteral("discardTypingQuestion");
    question.title = QStringLiteral("Close");
    question.text = QStringLiteral("Not saved yet:\n• ") + m_place.caption;
    question.informativeText = QStringLiteral("If you close this now, it is lost. Discard it and close, or keep editing?");
    question.buttons = {{QStringLiteral("Discard"), QMessageBox::DestructiveRole, QStringLiteral("discardTypingButton")},
                        {QStringLiteral("Keep Editing"), QMessageBox::RejectRole, QStringLiteral("keepEditingButton")}};
    const std::optional<int> answer = co_await QuestionBox::ask(content, question);
    // The content went with its sheet meanwhile, and this guard with it.
    if (!content)
        co_return;
    m_asking = false;
    if (answer != 0)
        co_return;
    SessionServices::currentUnsavedWork().discard(m_place.key);
    closeSheet();
}
