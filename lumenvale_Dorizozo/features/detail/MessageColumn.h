// The nine outreach messages of a linkedin_profiles row, each stored in a column of its own,
// and the channel a two-channel message row shows.
#pragma once

#include <QString>

enum class MessageColumn {
    ConnectionRequest,
    LinkedInCold,
    EmailCold,
    LinkedInFollowup1,
    EmailFollowup1,
    LinkedInFollowup2,
    EmailFollowup2,
    LinkedInFollowup3,
    EmailFollowup3,
};

enum class MessageToggle { linkedin, email };

namespace MessageColumns {

// "linkedin_connection_request", "linkedin_coldoutreach", "email_cold_message", ...
QString columnName(MessageColumn column);

// The column of a two-channel row: "Cold Outreach", "Follow-up #1" and "Follow-up #2" name
// theirs (exact text); any other title stands for the third follow-up.
MessageColumn forTitle(const QString &title, MessageToggle channel);

} // namespace MessageColumns
