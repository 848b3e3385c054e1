/*
 * Draws, measures and hit-tests the shortlist's rows by asking the model for each row's kind and
 * passing the work to the matching row painter. Painting and clicking build the same row
 * rectangle, from the item's top left corner and the shared column width, so a click is tested
 * against the layout that was drawn. A click changes nothing here; it leaves as a signal carrying
 * the profile id, link or investor. Photos are fetched on first need and score badges are drawn
 * once and kept, both from within const painting, which is why those caches are mutable.
 */
#include "features/shortlist/InvestorTableDelegate.h"

#include "features/shortlist/InvestorRowView.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "features/shortlist/ProcessingSkeletonRow.h"
#include "features/shortlist/QueuedInvestorNames.h"
#include "features/shortlist/ShortlistColumns.h"
#include "models/UuidText.h"
#include "services/auth/AuthService.h"
#include "services/research/ResearchFailures.h"
#include "services/session/SessionServices.h"
#include "ui/AnimationClock.h"
#include "ui/AsyncImage.h"
#include "ui/InvestorScoreView.h"
#include "ui/LoadingIndicators.h"
#include "ui/WebLinks.h"

#include <QMouseEvent>
#include <QPainter>

InvestorTableDelegate::InvestorTableDelegate(ShortlistTableModel &model, QueuedInvestorNames &names, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_names(names)
{
}

// Returns the cached photo, or a null image that makes the row show its placeholder. It never
// waits: a missing photo is requested, and photoLoaded asks for a repaint that then finds it in
// the cache.
QImage InvestorTableDelegate::photoFor(const Investor &investor) const
{
    const QUrl url = InvestorRowView::profileImageURL(investor);
    if (url.isEmpty() || !AsyncImage::isAllowedUrl(url))
        return {};
    if (const QImage *cached = AsyncImage::cachedImage(url))
        return *cached;
    // Rows are painted many times while a photo is still loading, so each URL is remembered and
    // requested only once by this delegate.
    if (!m_requestedPhotos.contains(url)) {
        m_requestedPhotos.insert(url);
        // Painting is const, but the fetch takes a non-const object and its callback emits a
        // signal.
        auto *self = const_cast<InvestorTableDelegate *>(this);
        AsyncImage::fetch(url, self, [self](const QImage &image) {
            if (!image.isNull())
                Q_EMIT self->photoLoaded();
        });
    }
    return {};
}

// Gives the badge for the investor's whole percent, or null when the row shows no score. Scores
// that truncate to the same percent share one pixmap: 0.871 and 0.876 both use the one for 87. The
// pointer leads into the hash and holds only until the next insertion, so it is to be used at
// once, as paint() does.
const QPixmap *InvestorTableDelegate::scoreBadge(const Investor &investor) const
{
    const std::optional<qint64> score = InvestorRowView::scorePercent(investor.finalSimilarityScore());
    if (!score || InvestorRowView::fitContent(investor) != InvestorRowView::FitContent::Score)
        return nullptr;
    auto found = m_scoreBadges.find(*score);
    if (found == m_scoreBadges.end()) {
        InvestorScoreView badge(*score, true);
        // The badge widget is never shown and so gets no size from a layout; it takes its size
        // hint before the pixmap is made to match.
        badge.resize(badge.sizeHint());
        QPixmap pixmap(badge.size());
        // A new pixmap has undefined content, and rendering with DrawChildren alone leaves out the
        // widget's background, so the row's own colour shows around the badge.
        pixmap.fill(Qt::transparent);
        badge.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        found = m_scoreBadges.insert(*score, pixmap);
    }
    return &found.value();
}

void InvestorTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row(option.rect.topLeft(), QSize(ShortlistColumns::columns().rowWidth(), option.rect.height()));
    switch (m_model.kind(index.row())) {
    case ShortlistTableModel::RowKind::Investor: {
        const Investor &investor = m_model.investorAt(index.row());
        InvestorRowView::State state;
        state.selected = m_model.isSelected(investor.supabaseId());
        state.expanded = m_model.isExpanded(investor.supabaseId());
        state.hovered = option.state.testFlag(QStyle::State_MouseOver);
        state.photo = photoFor(investor);
        state.score = scoreBadge(investor);
        InvestorRowView::paint(painter, row, investor, state);
        break;
    }
    case ShortlistTableModel::RowKind::Queued: {
        const QString link = m_model.queuedAt(index.row()).linkedinLink;
        // The pulse is worked out from the shared clock instead of being kept per row, so the
        // placeholders painted at one moment are in the same phase.
        ProcessingSkeletonRow::paint(painter, row, m_names.name(link), WebLinks::linkFor(link).has_value(),
                                     PulsingBar::opacityAt(AnimationClock::shared().elapsedMs()), researchFailureOf(link));
        break;
    }
    case ShortlistTableModel::RowKind::Filler:
        break;
    }
}

// Failures are looked up per founder and link; with nobody signed in there is no reason to show.
std::optional<QString> InvestorTableDelegate::researchFailureOf(const QString &link)
{
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    return user ? ResearchFailures::shared().reasonOf(UuidText::parse(user->id), link) : std::nullopt;
}

// Heights must agree with what paint() draws. Investor rows take theirs from the model, since
// expanding changes it, queued rows have a fixed one, and fillers fall through to fillerHeight, 48
// + 2 * 16 = 80.
QSize InvestorTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    const int width = ShortlistColumns::columns().rowWidth();
    switch (m_model.kind(index.row())) {
    case ShortlistTableModel::RowKind::Investor:
        return QSize(width, m_model.investorRowHeight(index.row()));
    case ShortlistTableModel::RowKind::Queued:
        return QSize(width, ProcessingSkeletonRow::height);
    case ShortlistTableModel::RowKind::Filler:
        break;
    }
    return QSize(width, fillerHeight);
}

// Acts on the release of the left button only; other events return false as not handled. A left
// release on a row returns true even where it hit nothing.
bool InvestorTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model);
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QRect row(option.rect.topLeft(), QSize(ShortlistColumns::columns().rowWidth(), option.rect.height()));
    const QPoint point = mouse->position().toPoint();
    if (m_model.kind(index.row()) == ShortlistTableModel::RowKind::Queued) {
        if (ProcessingSkeletonRow::linkIconRect(row).contains(point))
            Q_EMIT linkOpened(m_model.queuedAt(index.row()).linkedinLink);
        return true;
    }
    if (m_model.kind(index.row()) != ShortlistTableModel::RowKind::Investor)
        return true;
    const Investor &investor = m_model.investorAt(index.row());
    // The expanded state goes into the hit test because an expanded row is laid out taller than a
    // collapsed one.
    switch (InvestorRowView::hitTest(row, investor, m_model.isExpanded(investor.supabaseId()), point)) {
    case InvestorRowView::Hit::Selection:
        Q_EMIT selectionToggled(investor.supabaseId());
        break;
    case InvestorRowView::Hit::Contact:
        // Sends the wanted value, the opposite of the present one, and leaves the investor itself
        // unchanged.
        Q_EMIT contactToggled(investor.supabaseId(), !investor.reachedOut);
        break;
    case InvestorRowView::Hit::LinkedInLink:
        Q_EMIT linkOpened(investor.linkedInUrl);
        break;
    case InvestorRowView::Hit::Expand:
        Q_EMIT expandToggled(investor.supabaseId());
        break;
    case InvestorRowView::Hit::Select:
        Q_EMIT investorChosen(investor);
        break;
    case InvestorRowView::Hit::None:
        break;
    }
    return true;
}
