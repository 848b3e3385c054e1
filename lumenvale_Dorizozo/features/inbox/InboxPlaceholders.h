// The inbox's stand-ins for content still loading or missing: pulsing bubbles and rows in the
// shape of the real ones, and the big-icon messages of the empty list and the empty conversation.
#pragma once

#include <QMargins>
#include <QString>

class QWidget;

namespace InboxPlaceholders {

// A grey bubble of three pulsing bars, on the right for the founder's lines.
QWidget *skeletonBubble(bool fromUser, QWidget *parent);
// A grey circle and three bars in the shape of a conversation row.
QWidget *skeletonRow(QWidget *parent);
// An icon over a title and a caption, centred.
QWidget *iconMessage(const QString &icon, const QString &title, const QString &caption, const QMargins &margins, QWidget *parent);

} // namespace InboxPlaceholders
