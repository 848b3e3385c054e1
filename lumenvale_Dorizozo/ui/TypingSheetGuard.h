// The say over its sheet's close of content whose typing the home of unsaved work holds in one
// place (a form's answers): the founder's close (the sheet's ×, Escape, the window manager's close
// button) with typing held asks first whether to discard it or keep editing, and keeping is the
// answer Return gives; without typing the sheet closes at once. A close from outside (a quit the
// founder has answered, the popup registry) asks nothing and leaves the typing held.
#pragma once

#include "services/session/UnsavedWork.h"
#include "ui/SheetDialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QWidget;

class TypingSheetGuard : public SheetCloseGuard
{
public:
    // content: the sheet's content, over which the question is asked.
    TypingSheetGuard(QWidget *content, UnsavedWork::Place place);

    // The sheet's own close button: closes it as the founder's close does, asking first.
    void requestSheetClose();

    bool sheetCloseRequested() override;
    void sheetClosingFromOutside() override {}

private:
    QCoro::Task<> askBeforeClosing();

    QPointer<QWidget> m_content;
    UnsavedWork::Place m_place;
    bool m_asking = false;
};
