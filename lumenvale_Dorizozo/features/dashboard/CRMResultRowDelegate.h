// The rows of step three's CRM table and their drawing: one approved investor per row with its
// contact status (a shimmering placeholder while the requests are being sent to an investor not
// yet contacted), photo, LinkedIn mark and name, headline, location, fit badge and reason. A
// click on the mark opens the link; a click elsewhere selects the row; the row under the pointer
// is lighter.
#pragma once

#include "models/Investor.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>
#include <optional>

class CRMResultModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(const QList<Investor> &investors, bool isLoadingOutreach);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const Investor *investorAt(int row) const;
    bool isLoadingOutreach() const { return m_isLoadingOutreach; }

private:
    QList<Investor> m_investors;
    bool m_isLoadingOutreach = false;
};

class CRMResultRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;
    static constexpr int rowSpacing = 6;
    static constexpr int inset = 8;

    // The LinkedIn link of a row: the link as a web address, else the LinkedIn site; none for "".
    static std::optional<QUrl> linkTarget(const QString &linkedInUrl);
    // The placeholder stands for the status of an approved, not yet contacted investor while sending.
    static bool showsSendingPlaceholder(const Investor &investor, bool isLoadingOutreach);

    explicit CRMResultRowDelegate(QObject *parent = nullptr);
    void setLinkOpener(std::function<void(const QUrl &)> opener) { m_openLink = std::move(opener); }
    void setHoveredRow(int row) { m_hoveredRow = row; }
    // The backend address stored photo paths load from.
    void setBackendBase(const QUrl &base) { m_backendBase = base; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;

    static QRect linkMarkRect(const QRect &itemRect);

Q_SIGNALS:
    void rowSelected(int row);

private:
    std::function<void(const QUrl &)> m_openLink;
    int m_hoveredRow = -1;
    QUrl m_backendBase;
};
