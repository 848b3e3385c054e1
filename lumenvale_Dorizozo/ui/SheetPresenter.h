// A sheet bound two ways to a flag: presenting opens a dialog around freshly built content that
// keeps the founder's input from the window under it but leaves its menus and its quit in reach
// (SheetDialog::present), closing it by any means clears the flag. While open, the sheet is listed in
// the popup registry under its id, so that closing all popups closes it too. Content that
// implements SheetCloseGuard (SheetDialog.h) has a say when the user closes the sheet. The second click of a
// double click that closed it reaches nothing in the window it covered.
#pragma once

#include "ui/SheetDialog.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

class SheetPresenter : public QObject
{
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget *()>;

    SheetPresenter(QString popupId, QWidget *presenter, ContentFactory makeContent);
    ~SheetPresenter() override;

    bool isPresented() const { return m_dialog != nullptr; }
    QDialog *dialog() const { return m_dialog; }

    // The sheet covers the presenting window (but a main window's menu bar) without a frame of
    // its own and follows its moves and resizes; the content draws the backdrop (over a picture
    // of the window when no compositor lets the window show through).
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
