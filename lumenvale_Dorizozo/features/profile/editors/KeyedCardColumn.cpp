/*
 * Matches the card widgets to a list of ids in three passes: skip repeated ids, retire cards whose
 * id left, then create or move the others into place. Filling a kept card with new data is left to
 * the caller.
 */
#include "features/profile/editors/KeyedCardColumn.h"

#include <QSet>
#include <QVBoxLayout>

KeyedCardColumn::KeyedCardColumn(int spacing, CardFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void KeyedCardColumn::sync(const QList<QUuid> &ids)
{
    QList<QUuid> order;
    QSet<QUuid> kept;
    for (const QUuid &id : ids) {
        if (kept.contains(id))
            continue;
        kept.insert(id);
        order.append(id);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value()) {
            m_layout->removeWidget(it.value());
            it.value()->hide();
            // Deferred because sync can run inside a signal of this very card, as when its delete
            // button was pressed.
            it.value()->deleteLater();
        }
        it = m_cards.erase(it);
    }
    for (qsizetype position = 0; position < order.size(); ++position) {
        QPointer<QWidget> &card = m_cards[order.at(position)];
        if (!card)
            card = m_factory(order.at(position), position);
        const int current = m_layout->indexOf(card);
        // Earlier positions are final by now. Going from A B C to C A B moves only C; A and B then
        // already sit at 1 and 2 and stay untouched.
        if (current != position) {
            if (current >= 0)
                m_layout->removeWidget(card);
            m_layout->insertWidget(static_cast<int>(position), card);
        }
        card->show();
    }
    m_order = order;
}

QList<QWidget *> KeyedCardColumn::cards() const
{
    QList<QWidget *> list;
    for (const QUuid &id : m_order)
        list.append(m_cards.value(id));
    return list;
}
