// A column of cards keyed by record id: syncing it with a new id list keeps the card of every
// id that stays (its collapse state and keyboard focus with it), makes cards for new ids,
// drops the cards of ids that left and puts the cards in list order.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QVBoxLayout;

class KeyedCardColumn : public QWidget
{
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget *(const QUuid &id, qsizetype position)>;

    KeyedCardColumn(int spacing, CardFactory factory, QWidget *parent = nullptr);

    // Cards in the order of ids. With duplicate ids only the first one gets a card.
    void sync(const QList<QUuid> &ids);
    QWidget *card(const QUuid &id) const { return m_cards.value(id); }
    QList<QWidget *> cards() const;

private:
    CardFactory m_factory;
    QVBoxLayout *m_layout;
    QHash<QUuid, QPointer<QWidget>> m_cards;
    QList<QUuid> m_order;
};
