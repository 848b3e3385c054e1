#include "app/PendingScreenPanel.h"

#include "models/Palette.h"
#include "app/TextStyle.h"

#include <QLabel>
#include <QVBoxLayout>

PendingScreenPanel::PendingScreenPanel(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("pendingScreenPanel"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    QLabel *heading = TextStyle::label(title, 24, QFont::Bold, Palette::inkBlack(), this);
    heading->setObjectName(QStringLiteral("pendingScreenTitle"));
    column->addWidget(heading, 0, Qt::AlignCenter);
}
