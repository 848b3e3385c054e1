#include "features/dashboard/InvestorReviewCardViewModel.h"

#include "models/PersonName.h"
#include "models/UuidText.h"
#include "platform/backend/BackendQuery.h"
#include "services/infra/ConsoleLine.h"
#include "services/session/HeldTyping.h"
#include "services/session/SessionServices.h"
#include "ui/ScoreBands.h"

#include <QJsonObject>

#include <QPointer>

#include <algorithm>
#include <cmath>

const QStringList &InvestorReviewCardViewModel::tabTitles()
{
    static const QStringList titles = {QStringLiteral("Connection Request"), QStringLiteral("Cold Outreach")};
    return titles;
}

std::optional<QUrl> InvestorReviewCardViewModel::profileImageURL(const std::optional<QString> &reference, const QUrl &backendBase)
{
    if (!reference || reference->isEmpty())
        return std::nullopt;
    QString address = *reference;
    if (reference->startsWith(QLatin1Char('/'))) {
        const QString base = backendBase.toString(QUrl::StripTrailingSlash);
        address = base + QStringLiteral("/storage/v1/object/public") + *reference;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<int> InvestorReviewCardViewModel::ringPercent(const std::optional<double> &finalSimilarityScore)
{
    if (!finalSimilarityScore || !std::isfinite(*finalSimilarityScore) || *finalSimilarityScore < 0)
        return std::nullopt;
    return static_cast<int>(std::clamp(std::trunc(*finalSimilarityScore * 100), 0.0, 100.0));
}

QColor InvestorReviewCardViewModel::scoreColor(int percentage)
{
    return ScoreBands::badgeColor(percentage);
}

QString InvestorReviewCardViewModel::subtitle(const Investor &investor)
{
    if (!investor.headline.isEmpty())
        return investor.headline;
    if (!investor.company.isEmpty())
        return investor.company;
    return QStringLiteral("Investor");
}

bool InvestorReviewCardViewModel::hasBullets(const QString &shortReason)
{
    return shortReason.contains(QChar(0x2022));
}

QStringList InvestorReviewCardViewModel::reasons(const QString &shortReason)
{
    if (shortReason.isEmpty() || shortReason == u"?")
        return {};
    if (!hasBullets(shortReason))
        return {shortReason};
    QStringList parts;
    for (const QString &part : shortReason.split(QChar(0x2022))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts;
}

QString InvestorReviewCardViewModel::columnOf(Tab tab)
{
    return tab == connectionRequestTab ? QStringLiteral("linkedin_connection_request") : QStringLiteral("linkedin_coldoutreach");
}

InvestorReviewCardViewModel::InvestorReviewCardViewModel(const Investor &investor, WorkflowContext context, QObject *parent)
    : QObject(parent)
    , m_investor(investor)
    , m_context(std::move(context))
    , m_connectionMessage(investor.linkedinConnectionMessage)
    , m_coldMessage(investor.linkedinColdMessage)
    , m_typing(new HeldTyping(placeOf(m_selectedTab), [this](const QJsonValue &typed) { beginEditing(m_selectedTab, typed.toString()); },
                              [this] { endEditing(); }, this))
{
    printConsoleLine(QStringLiteral("🎴 [CARD_INIT] %1 (%2) %3: %4").arg(investor.name, investor.supabaseId(), investor.linkedInUrl, investor.shortReason));
    resumeHeldEdit();
}

UnsavedWork::Place InvestorReviewCardViewModel::placeOf(Tab tab) const
{
    return {.key = QStringLiteral("review/message/%1/%2").arg(m_investor.supabaseId(), columnOf(tab)),
            .caption = QStringLiteral("your %1 message to %2 on the review card")
                           .arg(tabTitles().at(tab), PersonName::shown(m_investor.name, m_investor.linkedInUrl))};
}

void InvestorReviewCardViewModel::resumeHeldEdit()
{
    const UnsavedWork &home = SessionServices::currentUnsavedWork();
    for (const Tab tab : {coldOutreachTab, connectionRequestTab}) {
        if (home.holds(placeOf(tab).key)) {
            m_selectedTab = tab;
            m_typing->setPlace(placeOf(tab));
            m_typing->bringBack();
            return;
        }
    }
}

void InvestorReviewCardViewModel::beginEditing(Tab tab, const QString &text)
{
    m_selectedTab = tab;
    m_editingTab = tab;
    m_editableMessage = text;
    m_typing->setPlace(placeOf(tab));
    Q_EMIT changed();
}

void InvestorReviewCardViewModel::endEditing()
{
    m_editingTab.reset();
    Q_EMIT changed();
}

void InvestorReviewCardViewModel::setEditableMessage(const QString &text)
{
    m_editableMessage = text;
    if (!m_editingTab)
        return;
    if (text == message(*m_editingTab))
        m_typing->release();
    else
        m_typing->hold(text);
}

void InvestorReviewCardViewModel::selectTab(Tab tab)
{
    m_selectedTab = tab;
    Q_EMIT changed();
}

QString InvestorReviewCardViewModel::messageShown() const
{
    return message(m_selectedTab);
}

std::optional<QUrl> InvestorReviewCardViewModel::photoUrl() const
{
    return profileImageURL(m_investor.investorImage, m_context.client ? m_context.client->baseUrl() : QUrl());
}

void InvestorReviewCardViewModel::toggleEditOrSave()
{
    if (!m_editingTab) {
        beginEditing(m_selectedTab, messageShown());
        return;
    }
    saveMessage();
}

QCoro::Task<bool> InvestorReviewCardViewModel::saveMessage()
{
    if (!m_editingTab)
        co_return false;
    const std::optional<QUuid> user = m_context.currentUserId ? m_context.currentUserId() : std::nullopt;
    if (!user || !m_context.client) {
        printConsoleLine(QStringLiteral("❌ No user ID available for saving message"));
        co_return false;
    }
    // The message belongs to the tab on which editing began.
    const Tab tab = *m_editingTab;
    const QString text = m_editableMessage;
    QPointer<InvestorReviewCardViewModel> self(this);
    BackendQuery query(m_context.client, QStringLiteral("linkedin_profiles"));
    query.update(QJsonObject{{columnOf(tab), text}})
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("id"), m_investor.supabaseId())
        .returningNothing();
    const auto written = co_await query.execute();
    if (!self)
        co_return false;
    if (!written) {
        printConsoleLine(QStringLiteral("❌ Error saving message: %1").arg(written.error().description()));
        co_return false;
    }
    printConsoleLine(QStringLiteral("✅ Message saved successfully"));
    if (tab == connectionRequestTab)
        m_connectionMessage = text;
    else
        m_coldMessage = text;
    m_typing->release();
    endEditing();
    co_return true;
}
