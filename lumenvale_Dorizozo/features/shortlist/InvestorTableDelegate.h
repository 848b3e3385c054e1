// Paints the shortlist's rows (investors, queued placeholders, invisible fillers) and turns a
// click into the row action it hit: ticking, the contact toggle, the LinkedIn link, expanding,
// or opening the investor.
#pragma once

#include "models/Investor.h"

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUrl>

#include <optional>

class ShortlistTableModel;
class QueuedInvestorNames;

class InvestorTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int fillerHeight = 48 + 2 * 16;

    InvestorTableDelegate(ShortlistTableModel &model, QueuedInvestorNames &names, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;

Q_SIGNALS:
    void selectionToggled(const QString &profileId);
    void contactToggled(const QString &profileId, bool contacted);
    void expandToggled(const QString &profileId);
    void investorChosen(const Investor &investor);
    void linkOpened(const QString &link);
    // A photo arrived: the rows showing it need painting again.
    void photoLoaded();

private:
    // Why the research of a queued link failed, for the signed-in founder; none when it did not.
    static std::optional<QString> researchFailureOf(const QString &link);
    QImage photoFor(const Investor &investor) const;
    const QPixmap *scoreBadge(const Investor &investor) const;

    ShortlistTableModel &m_model;
    QueuedInvestorNames &m_names;
    mutable QHash<qint64, QPixmap> m_scoreBadges;
    mutable QSet<QUrl> m_requestedPhotos;
};
