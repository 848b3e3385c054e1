/*
 * Wraps a password line edit with a title label and restyles it as the pointer enters and leaves.
 * The widget filters the edit's events, records the hover state in one flag and rebuilds the style
 * sheet from it.
 */
#include "features/settings/DorizozoTextFieldStyle.h"

#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

DorizozoTextFieldStyle::DorizozoTextFieldStyle(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(TextStyle::label(title, 14, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), this));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(title);
    m_field->setAccessibleName(title);
    m_field->setFont(TextStyle::font(14));
    m_field->installEventFilter(this);
    layout->addWidget(m_field);
    refreshOutline();
}

void DorizozoTextFieldStyle::refreshOutline()
{
    // The border stays 1px in both states and only its colour changes, so hovering does not shift
    // the layout.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: #F4F4F4; padding: 13px; border-radius: 8px; border: 1px solid %1; }")
                               .arg(m_isFocused ? QStringLiteral("#E4865E") : QStringLiteral("#F4F4F4")));
}

bool DorizozoTextFieldStyle::eventFilter(QObject *watched, QEvent *event)
{
    // The flag follows the pointer, not the keyboard focus.
    if (watched == m_field && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_isFocused = event->type() == QEvent::Enter;
        refreshOutline();
    }
    // Passing the event on lets the line edit still handle it.
    return QWidget::eventFilter(watched, event);
}
