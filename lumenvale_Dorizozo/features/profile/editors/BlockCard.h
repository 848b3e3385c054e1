// The frame the block cards of the outreach editors share: a translucent rounded plate, a header
// of collapse arrow, move handle, title field and delete button, and a body shown only while the
// card is expanded. A card type fills the body, keeps its block and reports its edits.
#pragma once

#include <QFrame>
#include <QStringList>
#include <QUuid>

class CardTextEditor;
class CollapseArrowButton;
class QLineEdit;
class QVBoxLayout;

class BlockCard : public QFrame
{
    Q_OBJECT
public:
    bool isCollapsed() const { return m_collapsed; }
    void toggleCollapsed();

Q_SIGNALS:
    void deleteRequested(const QUuid &id);
    // The handle's menu: -1 moves the block up, +1 down.
    void moveRequested(const QUuid &id, int offset);

protected:
    // Object names (the card's is also its style-sheet selector) and the header's looks.
    struct Look
    {
        QString cardName;
        int arrowDiameter;
        int arrowChevronSize;
        QStringList arrowHelpTexts;
        QString titleName;
        QString titlePlaceholder;
        QString deleteName;
    };

    BlockCard(const Look &look, QWidget *parent);

    virtual QUuid blockId() const = 0;
    // Emits the card's own edit signal with the whole block.
    virtual void reportBlockEdited() = 0;

    QLineEdit *titleField() const { return m_title; }
    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const;
    // Writes what the user types into the title field or an editor to *text, a text of the
    // card's block, and reports the edit; a text shown by the card itself is not an edit.
    void keepTitleIn(QString *text);
    void keepEditorIn(CardTextEditor *editor, QString *text);
    // Shows the block's title unless it is shown already, so the caret stays put.
    void showTitle(const QString &title);

private:
    bool m_collapsed = true;
    CollapseArrowButton *m_arrow;
    QLineEdit *m_title;
    QWidget *m_body;
};
