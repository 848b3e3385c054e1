// The settings pages' text inputs bound to one text field of the profile store: a borderless
// single-line field (ProfileField) or a growing multi-line editor (ProfileTextArea) under its
// caption, over an underline that turns accent and 2 pt thick while active. A field that asks for
// a number says under its underline why what is typed is not one, and shows a number it read in
// its stored form once the founder leaves the field.
#pragma once

#include "features/profile/store/ProfileViewModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;

class ProfileField : public QWidget
{
    Q_OBJECT
public:
    // What a field that asks for a number reads its text as (TypedNumber).
    enum class Number { None, Amount, Count };

    ProfileField(const QString &title, ProfileViewModel *store, ProfileViewModel::TextField field, QWidget *parent = nullptr);
    ProfileField(const QString &title, ProfileViewModel *store, ProfileViewModel::TextField field, Number number, QWidget *parent = nullptr);

    QLineEdit *input() const { return m_input; }
    bool isActive() const { return m_focused || m_hovering; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showStoredText();
    void refreshUnderline();
    void showRefusal();
    // The founder left the field: a number it read takes its stored form.
    void settleNumber();

    QPointer<ProfileViewModel> m_store;
    ProfileViewModel::TextField m_field;
    Number m_number;
    QLineEdit *m_input;
    QWidget *m_underline;
    QLabel *m_refusal = nullptr;
    bool m_focused = false;
    bool m_hovering = false;
};

class ProfileTextArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumEditorHeight = 32;

    ProfileTextArea(const QString &title, ProfileViewModel *store, ProfileViewModel::TextField field, QWidget *parent = nullptr);

    QTextEdit *editor() const { return m_editor; }
    bool isActive() const { return m_focused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showStoredText();
    void fitHeight();
    void refreshUnderline();

    QPointer<ProfileViewModel> m_store;
    ProfileViewModel::TextField m_field;
    QTextEdit *m_editor;
    QWidget *m_underline;
    bool m_focused = false;
};
