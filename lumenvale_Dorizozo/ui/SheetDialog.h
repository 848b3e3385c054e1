// The dialog around one of our sheets. None of its push buttons is a default button: Return or
// Enter in a field does what the field itself does with it (a field with an action of its own
// handles the key first) and otherwise nothing, so a key meant to finish typing never presses
// "Cancel" or the last button clicked.
#pragma once

#include <QDialog>

class SheetDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
