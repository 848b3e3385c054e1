// The live preview under a template's block cards: the examples put together (one line cut
// at 300 characters for a connection request, paragraphs otherwise) and, for a connection
// request, the character counter against the limit.
#pragma once

#include "services/profile/OutreachRecords.h"

#include <QWidget>

class QFrame;
class QLabel;

class MessagePreviewView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int connectionRequestLimit = 300;
    static inline const QString placeholder = QStringLiteral("Preview appears here as you add/edit example text in the blocks above...");

    explicit MessagePreviewView(QWidget *parent = nullptr);
    void setBlocks(const QList<MessageBlock> &blocks, bool isConnectionRequest);

    // The trimmed, non-empty examples joined; empty when there are none.
    static QString combinedPreviewText(const QList<MessageBlock> &blocks, bool isConnectionRequest);
    // The characters of every example, untrimmed, without separators.
    static int totalCharacters(const QList<MessageBlock> &blocks);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // In this nested layout a wrapped label is not asked its height for the width it gets: the
    // preview asks it whenever that width changes and keeps that much room for its lines.
    void holdPreviewLines();

    QLabel *m_text;
    QFrame *m_box;
    QLabel *m_counter;
};
