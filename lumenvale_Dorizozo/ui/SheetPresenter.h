// A sheet bound two ways to a flag: presenting opens a window-modal dialog around freshly
// built content, closing it by any means clears the flag. While open, the sheet is listed in
// the popup registry under its id, so that closing all popups closes it too. Content that
// implements SheetCloseGuard has a say when the user closes the sheet. The second click of a
// double click that closed it reaches nothing in the window it covered.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// Content that needs to finish something (a save) before its sheet closes.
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
    friend class SheetPresenter;
    std::function<void()> m_closeSheet;
};

class SheetPresenter : public QObject
{
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget *()>;

    SheetPresenter(QString popupId, QWidget *presenter, ContentFactory makeContent);
    ~SheetPresenter() override;

    bool isPresented() const { return m_dialog != nullptr; }
    QDialog *dialog() const { return m_dialog; }

    // The sheet covers the presenting window without a frame of its own and follows its moves
    // and resizes; the content draws the backdrop (over a picture of the window when no
    // compositor lets the window show through).
    void setCoversWindow(bool covers) { m_coversWindow = covers; }
    // The sheet covers the presenting window as above, dimmed, with the content as a card in its
    // middle (SheetBackdrop): for content that does not draw a backdrop of its own.
    void setCardOverWindow(bool card) { m_coversWindow = m_cardOverWindow = card; }

public Q_SLOTS:
    void setPresented(bool presented);

Q_SIGNALS:
    // Changes of the flag, whichever side made them.
    void presentedChanged(bool presented);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void finish();
    enum class Follow { PlaceOnly, SizeAndPicture };
    void followPresenterWindow(Follow follow);

    QString m_popupId;
    QPointer<QWidget> m_presenter;
    ContentFactory m_makeContent;
    QPointer<QDialog> m_dialog;
    bool m_coversWindow = false;
    bool m_cardOverWindow = false;
};
