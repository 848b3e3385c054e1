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
// The bars of a draft still being written: paragraphs of four, three and two lines, clipped to
// the first two; `scale` shrinks their widths for narrow bubbles.
QWidget *skeletonDraftText(double scale, QWidget *parent);
// The founder's draft bubble still being written: the draft's light fill with an accent outline
// around the bars, and a pulsing label row under it, on the right.
QWidget *skeletonNewDraft(QWidget *parent);
// An icon over a title and a caption, centred.
QWidget *iconMessage(const QString &icon, const QString &title, const QString &caption, const QMargins &margins, QWidget *parent);

} // namespace InboxPlaceholders
