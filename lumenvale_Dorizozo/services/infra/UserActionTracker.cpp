/*
 * Records what a user did by inserting one row per action into a backend table. trackAction()
 * finds the user, has buildRow() assemble and check the row, then awaits the insert. Each way out
 * prints one console line, and failures go no further than that: the caller gets no result and
 * nothing is retried. The user lookup and client come from configure() or, failing that, from the
 * auth service on first use.
 */
#include "services/infra/UserActionTracker.h"

#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cmath>

namespace {

// JSON has no place for NaN, infinities or values Qt cannot express (pointers, custom types).
bool isJsonSerialisable(const QVariant &value)
{
    // Maps and lists are checked recursively, so one bad value at any depth rejects the whole: a
    // map holding the list [1, NaN] fails.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // Qt would write a non-finite number as null, which loses the value without an error.
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isJsonSerialisable);
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isJsonSerialisable);
    }
    case QMetaType::QStringList:
        return true;
    // Types not listed are refused even where Qt could convert them. A QDateTime, for instance,
    // must be turned into text by the caller.
    default:
        return false;
    }
}

// The user id is upper case in this line but lower case in the stored row, so a search across both
// must ignore case.
QString trackedLine(const QString &type, const QString &name, const QString &userId)
{
    return QStringLiteral("✅ Tracked action: %1.%2 for user %3").arg(type, name, userId.toUpper());
}

QString errorLine(const QString &description)
{
    return QStringLiteral("❌ Error tracking action: %1").arg(description);
}

QString notSignedInLine()
{
    return QStringLiteral("❌ Cannot track action: No authenticated user");
}

QString userActionsTable()
{
    return QStringLiteral("user_actions");
}

} // namespace

// These texts are stored in the rows, so changing one separates new rows from old ones. Without a
// default case the compiler can warn about an enumerator that was left out; a value outside the
// enum gives an empty string.
QString UserActionTracker::rawValue(ActionType type)
{
    switch (type) {
    case ActionType::Onboarding: return QStringLiteral("onboarding");
    case ActionType::Dashboard: return QStringLiteral("dashboard");
    case ActionType::Qualification: return QStringLiteral("qualification");
    case ActionType::Outreach: return QStringLiteral("outreach");
    }
    return {};
}

QString UserActionTracker::rawValue(OnboardingAction action)
{
    switch (action) {
    case OnboardingAction::FirstButtonClicked: return QStringLiteral("first_button_clicked");
    case OnboardingAction::FormCompleted: return QStringLiteral("form_completed");
    case OnboardingAction::DataProtectionAccepted: return QStringLiteral("data_protection_accepted");
    case OnboardingAction::TermsAccepted: return QStringLiteral("terms_accepted");
    case OnboardingAction::NextButtonClicked: return QStringLiteral("next_button_clicked");
    case OnboardingAction::OnboardingCompleted: return QStringLiteral("onboarding_completed");
    }
    return {};
}

QString UserActionTracker::rawValue(DashboardAction action)
{
    switch (action) {
    case DashboardAction::QualifyInvestorClicked: return QStringLiteral("qualify_investor_clicked");
    case DashboardAction::StepCompleted: return QStringLiteral("step_completed");
    case DashboardAction::NextStepClicked: return QStringLiteral("next_step_clicked");
    case DashboardAction::DashboardCompleted: return QStringLiteral("dashboard_completed");
    }
    return {};
}

UserActionTracker &UserActionTracker::shared()
{
    static UserActionTracker *instance = new UserActionTracker;
    return *instance;
}

// Passing an empty function does not switch tracking off: the next trackAction() then falls back
// to the auth service and replaces the client given here as well.
void UserActionTracker::configure(BackendClient *client, std::function<QString()> currentUserId)
{
    m_client = client;
    m_currentUserId = std::move(currentUserId);
}

// Takes effect once, since it fills the function it tests for. The client is fixed at that moment,
// but the user is looked up at each call, so a later sign-in or sign-out is noticed.
void UserActionTracker::useAuthServiceUnlessConfigured()
{
    if (m_currentUserId)
        return;
    m_client = AuthService::shared().supabase();
    m_currentUserId = [] {
        const std::optional<BackendUser> user = AuthService::shared().currentUser();
        return user ? user->id.toUpper() : QString();
    };
}

// Returns either a filled row or an error text, and the caller must test the error first.
UserActionTracker::Row UserActionTracker::buildRow(const QString &userId, ActionType type, const QString &actionName,
                                                   std::optional<int> stepNumber, const QString &viewName, const QVariantMap &metadata)
{
    Row result;
    QJsonObject row{{QStringLiteral("user_id"), userId.toLower()},
                    {QStringLiteral("action_type"), rawValue(type)},
                    {QStringLiteral("action_name"), actionName},
                    {QStringLiteral("view_name"), viewName}};
    // Tests for presence, not value: step 0 is written, while a missing step leaves the key out
    // instead of sending null.
    if (stepNumber)
        row.insert(QStringLiteral("step_number"), *stepNumber);
    if (!metadata.isEmpty()) {
        if (!isJsonSerialisable(metadata)) {
            result.error = QStringLiteral("The metadata holds a value that cannot be written as JSON");
            return result;
        }
        // Metadata travels as a string that contains JSON, not as a nested object, so a reader has
        // to parse it again. Should decoding fail, the row is still sent without it.
        const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(metadata)).toJson(QJsonDocument::Compact);
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(json);
        if (!decoder.hasError())
            row.insert(QStringLiteral("metadata"), text);
    }
    result.row = row;
    return result;
}

// The arguments are taken by value because the coroutine still uses them after the await, when the
// caller's own objects may be gone.
QCoro::Task<> UserActionTracker::trackAction(ActionType type, QString actionName, std::optional<int> stepNumber, QString viewName,
                                             QVariantMap metadata)
{
    useAuthServiceUnlessConfigured();
    const QString userId = m_currentUserId();
    if (userId.isEmpty()) {
        printConsoleLine(notSignedInLine());
        co_return;
    }
    const Row built = buildRow(userId, type, actionName, stepNumber, viewName, metadata);
    if (!built.error.isEmpty()) {
        printConsoleLine(errorLine(built.error));
        co_return;
    }
    // A QPointer turns null when its object is destroyed, so this also catches a client deleted
    // since it was configured.
    QPointer<BackendClient> client = m_client;
    if (!client) {
        printConsoleLine(errorLine(QStringLiteral("The backend client is not set up")));
        co_return;
    }
    // The success line below is printed only once the backend has answered without an error.
    const BackendResult<QueryResponse> result = co_await client->from(userActionsTable()).insert(built.row).execute();
    if (!result) {
        printConsoleLine(errorLine(result.error().description()));
        co_return;
    }
    printConsoleLine(trackedLine(rawValue(type), actionName, userId));
}
