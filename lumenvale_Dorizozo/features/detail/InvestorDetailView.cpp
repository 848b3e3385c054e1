/*
 * Builds the investor sheet once and runs its opening and closing. The constructor decodes the
 * investor's JSON texts first, because content() then decides from the results which cards to
 * stack in the scroll area. present() hands the sheet to an overlay; the close button and the
 * overlay's loss of its presented state both end in dismissSheet(), whose work runs a single time.
 * The header and the message rows share one view model, which holds the current status and message
 * texts, and the first show starts a refresh of that status.
 */
#include "features/detail/InvestorDetailView.h"

#include "features/detail/AiAnalysisCard.h"
#include "features/detail/ApolloExperienceItemView.h"
#include "features/detail/DetailParts.h"
#include "features/detail/DetailedBackgroundCard.h"
#include "features/detail/InvestorDetailHeader.h"
#include "features/detail/InvestorDetailViewModel.h"
#include "features/detail/MessageTemplateRow.h"
#include "features/detail/ToggleableMessageRow.h"
#include "models/Palette.h"
#include "platform/Clock.h"
#include "services/infra/ConsoleLine.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/OverlayHost.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The line is a fixed one-pixel widget, so the holder's layout supplies the 8 pixel inset at each
// end that the line cannot give itself.
QWidget *rowDivider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 0, 8, 0);
    auto *line = new QWidget(holder);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E5E5E5;"));
    layout->addWidget(line);
    return holder;
}

} // namespace

// The view model stores its own copy of the investor, so the reference passed in only has to live
// until the constructor returns.
InvestorDetailView::InvestorDetailView(const Investor &investor, std::function<void()> onClose, InvestorDetailContext context,
                                       QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new InvestorDetailViewModel(investor, std::move(context), this))
    , m_onClose(std::move(onClose))
    , m_scroll(new QScrollArea(this))
    , m_closeButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("investorDetailView"));
    setFixedSize(cardWidth, cardHeight);
    // A child widget paints no background by default; without this the dimmed backdrop would show
    // through wherever no card covers it.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::pureWhite());
    setPalette(palette);

    // The investor does not change while the sheet is open: its JSON texts are read once.
    if (investor.hasApolloData() && investor.rawApolloPeopleData && !investor.rawApolloPeopleData->isEmpty())
        m_positions = ParsedApolloExperience::parseApolloExperiences(*investor.rawApolloPeopleData, investor.rawApolloCompanyData,
                                                                     Clock::now().toLocalTime().date());
    // A text that does not decode leaves the member unset, and the background card is then handed
    // an empty optional instead of a list.
    if (const Decoded<QList<Experience>> experiences = Experience::listFromJsonText(investor.experiences))
        m_experiences = experiences.value();
    if (const Decoded<QList<Education>> education = Education::listFromJsonText(investor.education))
        m_education = education.value();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("investorDetailScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This has to follow the parsing above, since content() reads m_positions, m_experiences and
    // m_education while it builds the cards. The scroll area takes ownership of the widget.
    m_scroll->setWidget(content());
    // findChildren sees only labels that already exist below the sheet, so the content must be in
    // the scroll area first. A label added later has to set its own text format.
    showTextsAsPlainText();
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(palette);
    layout->addWidget(m_scroll);

    // The button is a child of the sheet and belongs to no layout, so it stays in its corner while
    // the content scrolls; resizeEvent() positions it. The radius of 16 is half of its 32 pixel
    // side, which makes it a circle.
    m_closeButton->setObjectName(QStringLiteral("investorDetailCloseButton"));
    m_closeButton->setFixedSize(32, 32);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setIcon(Icons::named(QStringLiteral("xmark"), Palette::inkBlack()));
    m_closeButton->setIconSize({16, 16});
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; border-radius: 16px; }"));
    // closeControlClicked goes out before dismissSheet(), so a listener hears of the button before
    // onClose runs and before dismissed is sent.
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        printConsoleLine(QStringLiteral("🔍 Close button tapped"));
        Q_EMIT closeControlClicked();
        dismissSheet();
    });
}

InvestorDetailView *InvestorDetailView::present(QWidget *host, const Investor &investor, std::function<void()> onClose)
{
    return present(host, investor, std::move(onClose), InvestorDetailContext::fromAuthService());
}

// The overlay is created on the host's top-level window, so it does not matter how deeply the host
// is nested. Do not keep the returned pointer past the dismissed signal, as the overlay is deleted
// soon after it.
InvestorDetailView *InvestorDetailView::present(QWidget *host, const Investor &investor, std::function<void()> onClose,
                                                InvestorDetailContext context)
{
    auto *overlay = new OverlayHost(host->window(), Palette::scrim());
    overlay->setObjectName(QStringLiteral("investorDetailOverlay"));
    auto *sheet = new InvestorDetailView(investor, std::move(onClose), std::move(context));
    overlay->setCard(sheet);
    // This handler only writes the log line; the closing itself comes through isPresentedChanged
    // below. Using the sheet as context drops both connections when it is destroyed.
    connect(overlay, &OverlayHost::backdropClicked, sheet,
            [] { printConsoleLine(QStringLiteral("🔍 Background tapped - closing popup")); });
    connect(overlay, &OverlayHost::isPresentedChanged, sheet, [sheet](bool presented) {
        if (!presented)
            sheet->dismissSheet();
    });
    overlay->setPresented(true);
    return sheet;
}

void InvestorDetailView::dismissSheet()
{
    if (m_closed)
        return;
    // The flag is set before any outside code runs. setPresented(false) below can bring the
    // isPresentedChanged handler back into this method, and onClose could call it too; such a
    // second call stops at the check above.
    m_closed = true;
    if (m_onClose)
        m_onClose();
    Q_EMIT dismissed();
    // The overlay is recognised as the direct parent of the sheet, so wrapping the sheet in
    // another widget would send it down the other branch, which hides it and leaves its deletion
    // to its owner.
    if (auto *overlay = qobject_cast<OverlayHost *>(parentWidget())) {
        overlay->setPresented(false);
        // Deletion waits for the event loop because this may be running inside a signal of the
        // overlay or of the sheet's own close button.
        overlay->deleteLater();
    } else {
        hide();
    }
}

void InvestorDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again, for instance after the window was minimised, but the status is
    // fetched for the first one alone.
    if (m_refreshed)
        return;
    m_refreshed = true;
    // The task is not awaited: the sheet appears at once with the status it was given and changes
    // when the answer arrives.
    m_viewModel->refreshContactStatus();
}

void InvestorDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At the fixed width of 800 this gives x = 800 - 20 - 32 = 748.
    m_closeButton->move(width() - 20 - m_closeButton->width(), 20);
    m_closeButton->raise();
}

void InvestorDetailView::showTextsAsPlainText()
{
    // Names, headlines, positions, keywords and messages come from research data and the backend:
    // a "<" in them is a character, never markup.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

void InvestorDetailView::scrollToMessages()
{
    // The content is sized first so that the card's position is up to date when it is measured. A
    // card at y = 900 scrolls to 876, leaving a 24 pixel gap above it; the scroll bar clamps
    // values outside its range.
    m_scroll->widget()->adjustSize();
    m_scroll->verticalScrollBar()->setValue(m_messagesCard->mapTo(m_scroll->widget(), QPoint(0, 0)).y() - 24);
}

QWidget *InvestorDetailView::content()
{
    const Investor &investor = m_viewModel->investor();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("investorDetailContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new InvestorDetailHeader(m_viewModel, content));

    auto *sections = new QVBoxLayout;
    sections->setContentsMargins(32, 24, 32, 32);
    sections->setSpacing(24);
    if (m_positions)
        sections->addWidget(experienceCard(*m_positions));
    sections->addWidget(new AiAnalysisCard(investor, content));
    // A non-empty profile summary wins over the plain summary. When both are empty the card is
    // left out altogether.
    const bool hasProfileSummary = investor.profileSummary && !investor.profileSummary->isEmpty();
    if (hasProfileSummary || !investor.summary.isEmpty())
        sections->addWidget(aboutCard(hasProfileSummary ? *investor.profileSummary : investor.summary));
    // m_positions is filled only for investors with Apollo data, so this card and the experience
    // card never appear together.
    if (!investor.hasApolloData() && DetailedBackgroundCard::hasContent(investor, m_experiences, m_education))
        sections->addWidget(new DetailedBackgroundCard(investor, m_experiences, m_education, content));
    // Kept so that scrollToMessages() can find the card's position later.
    m_messagesCard = messagesCard();
    sections->addWidget(m_messagesCard);
    sections->addStretch();
    // Until this call the sections layout belongs to no widget; adding it to the column gives the
    // cards that were created without a parent their place under content.
    column->addLayout(sections);
    return content;
}

QWidget *InvestorDetailView::experienceCard(const QList<ParsedApolloExperience> &positions)
{
    QVBoxLayout *stack = nullptr;
    CardFrame *card = DetailParts::sectionCard(QStringLiteral("experienceCard"), 32, 20, &stack, nullptr);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(TextStyle::label(tr("Experience"), 22, QFont::DemiBold, Palette::inkBlack(), card));
    // One position reads "(1 position)", three read "(3 positions)", before translation.
    const QString count = positions.size() == 1 ? tr("(1 position)") : tr("(%1 positions)").arg(positions.size());
    auto *countLabel = TextStyle::label(count, 14, QFont::Normal, Palette::steelGray(), card);
    countLabel->setObjectName(QStringLiteral("positionCount"));
    heading->addWidget(countLabel);
    heading->addStretch();
    stack->addLayout(heading);
    for (const ParsedApolloExperience &position : positions)
        stack->addWidget(new ApolloExperienceItemView(position, card));
    return card;
}

QWidget *InvestorDetailView::aboutCard(const QString &text)
{
    QVBoxLayout *stack = nullptr;
    CardFrame *card = DetailParts::sectionCard(QStringLiteral("aboutCard"), 24, 16, &stack, nullptr);
    stack->addWidget(TextStyle::label(tr("About"), 20, QFont::DemiBold, Palette::inkBlack(), card));
    stack->addWidget(DetailParts::wrappedText(text, 15, QFont::Normal, Palette::inkBlack(), card));
    return card;
}

QWidget *InvestorDetailView::messagesCard()
{
    QVBoxLayout *stack = nullptr;
    CardFrame *card = DetailParts::sectionCard(QStringLiteral("messagesCard"), 24, 20, &stack, nullptr);
    stack->addWidget(TextStyle::label(tr("Personalized Messages"), 20, QFont::DemiBold, Palette::inkBlack(), card));
    QList<QWidget *> rows;
    rows.append(new MessageTemplateRow(QStringLiteral("LinkedIn Connection Request"), MessageTemplateRow::MessageType::connectionRequest, m_viewModel, card));
    // Apollo data gives five rows in total, otherwise there are two. MessageColumns::forTitle
    // compares against the same four spellings, so a title changed here has to change there as
    // well.
    if (m_viewModel->investor().hasApolloData()) {
        for (const QString &title : {QStringLiteral("Cold Outreach"), QStringLiteral("Follow-up #1"), QStringLiteral("Follow-up #2"), QStringLiteral("Follow-up #3")})
            rows.append(new ToggleableMessageRow(title, m_viewModel, card));
    } else {
        rows.append(new MessageTemplateRow(QStringLiteral("LinkedIn Cold Outreach"), MessageTemplateRow::MessageType::coldOutreach, m_viewModel, card));
    }
    for (qsizetype index = 0; index < rows.size(); ++index) {
        // Dividers go between rows only: two rows get one, five rows get four.
        if (index > 0)
            stack->addWidget(rowDivider(card));
        stack->addWidget(rows.at(index));
    }
    return card;
}
