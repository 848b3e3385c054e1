/*
 * Maps message slots to their table columns, and a row's title plus its chosen channel to a slot.
 * The title is matched by its exact spelling, so both functions must keep pace with the enum and
 * the row titles.
 */
#include "features/detail/MessageColumn.h"

namespace MessageColumns {

QString columnName(MessageColumn column)
{
    switch (column) {
    case MessageColumn::ConnectionRequest:
        return QStringLiteral("linkedin_connection_request");
    case MessageColumn::LinkedInCold:
        return QStringLiteral("linkedin_coldoutreach");
    case MessageColumn::EmailCold:
        return QStringLiteral("email_cold_message");
    case MessageColumn::LinkedInFollowup1:
        return QStringLiteral("linkedin_followup_1");
    case MessageColumn::EmailFollowup1:
        return QStringLiteral("email_followup_1");
    case MessageColumn::LinkedInFollowup2:
        return QStringLiteral("linkedin_followup_2");
    case MessageColumn::EmailFollowup2:
        return QStringLiteral("email_followup_2");
    case MessageColumn::LinkedInFollowup3:
        return QStringLiteral("linkedin_followup_3");
    // The last slot leaves the switch and shares the final return, so every path gives a name.
    // With no default label, compilers can warn about a slot that was forgotten.
    case MessageColumn::EmailFollowup3:
        break;
    }
    return QStringLiteral("email_followup_3");
}

MessageColumn forTitle(const QString &title, MessageToggle channel)
{
    const bool email = channel == MessageToggle::email;
    if (title == QLatin1String("Cold Outreach"))
        return email ? MessageColumn::EmailCold : MessageColumn::LinkedInCold;
    if (title == QLatin1String("Follow-up #1"))
        return email ? MessageColumn::EmailFollowup1 : MessageColumn::LinkedInFollowup1;
    if (title == QLatin1String("Follow-up #2"))
        return email ? MessageColumn::EmailFollowup2 : MessageColumn::LinkedInFollowup2;
    // Any title not matched above counts as the third follow-up; the connection request is never
    // returned.
    return email ? MessageColumn::EmailFollowup3 : MessageColumn::LinkedInFollowup3;
}

} // namespace MessageColumns
