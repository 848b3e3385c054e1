// A sheet bound two ways to a flag: presenting opens a window-modal dialog around freshly
// built content, closing it by any means clears the flag. While open, the sheet is listed in
// the popup registry under its id, so that closing all popups closes it too.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

class SheetPresenter : public QObject
{
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget *()>;

    SheetPresenter(QString popupId, QWidget *presenter, ContentFactory makeContent);
    ~SheetPresenter() override;

    bool isPresented() const { return m_dialog != nullptr; }

public Q_SLOTS:
    void setPresented(bool presented);

Q_SIGNALS:
    // Changes of the flag, whichever side made them.
    void presentedChanged(bool presented);

private:
    void open();
    void finish();

    QString m_popupId;
    QPointer<QWidget> m_presenter;
    ContentFactory m_makeContent;
    QPointer<QDialog> m_dialog;
};
