// The dialog around one of our sheets. None of its push buttons is a default button: Return or
// Enter in a field does what the field itself does with it (a field with an action of its own
// handles the key first) and otherwise nothing, so a key meant to finish typing never presses
// "Cancel" or the last button clicked. Presented, it keeps the founder's input away from the
// window it lies over (CoveredWindowShield) without blocking that window: its menus, its menu
// commands' shortcuts and its close button still work, so a quit is reached from behind it.
// Content that implements SheetCloseGuard has a say when the founder closes the sheet.
#pragma once

#include <QDialog>

#include <functional>

// Content that needs to finish something (a save, a question) before its sheet closes.
class SheetCloseGuard
{
public:
    virtual ~SheetCloseGuard() = default;
    // The user closes the sheet (Escape, the window manager's close button): true lets it close
    // now; false keeps it open, and the content closes it later with closeSheet().
    virtual bool sheetCloseRequested() = 0;
    // The sheet is closed from outside (its flag, the popup registry) and closes whatever the
    // content answers.
    virtual void sheetClosingFromOutside() = 0;

protected:
    // Closes the sheet without asking the guard again.
    void closeSheet();

private:
    friend class SheetDialog;
    std::function<void()> m_closeSheet;
};

class SheetDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Shows the sheet over its parent's window, which takes no input of the founder's until the
    // sheet closes. Use this, not open() or exec(): those block the window's quit.
    void present();
    // The content that has a say when the founder closes the sheet.
    void setGuard(SheetCloseGuard *guard);
    // Closes the sheet without asking the guard.
    void closeNow();

    // The sheet lying highest over window (a sheet over a sheet over it), or window itself when
    // none shows: where a question about the whole window is asked.
    static QWidget *topmostOver(QWidget *window);

    void reject() override;

protected:
    SheetCloseGuard *guard() const { return m_guard; }
    bool isClosingNow() const { return m_closing; }

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    SheetCloseGuard *m_guard = nullptr;
    bool m_closing = false;
};
