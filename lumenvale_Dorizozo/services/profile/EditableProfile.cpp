/*
 * Copies a founder's profile row into an editable form and back. fromProfile() fills absent
 * optional columns with defaults, and toProfile() writes these back as set values, so a row that
 * goes through both comes out with its defaults spelled out. The knowledge base crosses as JSON
 * text through OutreachText, and the inbox days return to a number through wholeNumber(). Both
 * copies are written field by field, so a new field has to be added to both or its value is lost
 * on the way.
 */
#include "services/profile/EditableProfile.h"

#include "models/ResearchLimits.h"

EditableProfile EditableProfile::fromProfile(const Profile &profile)
{
    EditableProfile editable;
    editable.id = profile.id;
    editable.userId = profile.userId;
    editable.firstName = profile.firstName;
    editable.lastName = profile.lastName;
    editable.email = profile.email;
    editable.phoneNumber = profile.phoneNumber;
    editable.position = profile.position;
    editable.companyName = profile.companyName;
    editable.companyLocation = profile.companyLocation;
    editable.companyDescription = profile.companyDescription;
    editable.industry = profile.industry;
    editable.businessDetails = profile.businessDetails;
    editable.productDescription = profile.productDescription;
    editable.achievements = profile.achievements;
    editable.competition = profile.competition;
    editable.competitiveAdvantage = profile.competitiveAdvantage;
    editable.fundingType = profile.fundingType;
    editable.fundingAmount = profile.fundingAmount;
    editable.fundUse = profile.fundUse;
    editable.pastFunding = profile.pastFunding;
    editable.billboard = profile.billboard;
    editable.onboardingCompleted = profile.onboardingCompleted;
    editable.createdAt = profile.createdAt;
    editable.updatedAt = profile.updatedAt;
    editable.linkedinConnectionRequestTemplate = profile.linkedinConnectionRequestTemplate;
    editable.linkedinColdOutreachTemplate = profile.linkedinColdOutreachTemplate;
    // What every run reads when the profile never saved its limits.
    editable.batchSize = profile.batchSize.value_or(QString::number(ResearchLimits::defaultBatchSize));
    editable.dailyLimit = profile.dailyLimit.value_or(QString::number(ResearchLimits::defaultDailyLimit));
    editable.dailyConnectionLimit = profile.dailyConnectionLimit.value_or(QStringLiteral("15"));
    editable.myLinkedInProfileLink = profile.linkedin_profile_url.value_or(QString());
    editable.inboxDraftContext = profile.inboxDraftContext.value_or(QString());
    editable.daysInboxToProcess = profile.Days_Inbox_to_Process ? QString::number(*profile.Days_Inbox_to_Process) : QStringLiteral("7");
    editable.knowledgeBaseQABlocks = OutreachText::knowledgeBaseFromColumn(profile.knowledge_base_qa);
    editable.hideBrowserProcessing = profile.hideBrowserProcessing.value_or(false);
    return editable;
}

Profile EditableProfile::toProfile() const
{
    Profile profile;
    profile.id = id;
    profile.userId = userId;
    profile.firstName = firstName;
    profile.lastName = lastName;
    profile.email = email;
    profile.phoneNumber = phoneNumber;
    profile.position = position;
    profile.companyName = companyName;
    profile.companyLocation = companyLocation;
    profile.companyDescription = companyDescription;
    profile.industry = industry;
    profile.businessDetails = businessDetails;
    profile.productDescription = productDescription;
    profile.achievements = achievements;
    profile.competition = competition;
    profile.competitiveAdvantage = competitiveAdvantage;
    profile.fundingType = fundingType;
    profile.fundingAmount = fundingAmount;
    profile.fundUse = fundUse;
    profile.pastFunding = pastFunding;
    profile.billboard = billboard;
    profile.onboardingCompleted = onboardingCompleted;
    profile.createdAt = createdAt;
    profile.updatedAt = updatedAt;
    profile.linkedinConnectionRequestTemplate = linkedinConnectionRequestTemplate;
    profile.linkedinColdOutreachTemplate = linkedinColdOutreachTemplate;
    profile.batchSize = batchSize;
    profile.dailyLimit = dailyLimit;
    profile.dailyConnectionLimit = dailyConnectionLimit;
    profile.linkedin_profile_url = myLinkedInProfileLink;
    profile.inboxDraftContext = inboxDraftContext;
    // Text that is no whole number, such as "7 days" or an empty field, leaves the column absent,
    // and the next fromProfile() shows "7" again.
    profile.Days_Inbox_to_Process = wholeNumber(daysInboxToProcess);
    // An empty list is written as the text "[]", so the column is set even when it was absent
    // before.
    profile.knowledge_base_qa = OutreachText::writeKnowledgeBase(knowledgeBaseQABlocks);
    profile.hideBrowserProcessing = hideBrowserProcessing;
    return profile;
}

// Checks the form by hand before converting, because toLongLong() alone would also accept blanks
// around the number. "+7" gives 7 and "-3" gives -3, while "7 " and "1.5" are refused at the first
// character that is no digit.
std::optional<qint64> EditableProfile::wholeNumber(const QString &text)
{
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        start = 1;
    // Catches the empty text (start 0, size 0) and a lone sign (start 1, size 1), which have no
    // digit for the loop to look at.
    if (start == text.size())
        return std::nullopt;
    for (qsizetype index = start; index < text.size(); ++index) {
        if (text.at(index) < QLatin1Char('0') || text.at(index) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    // ok is false when the digits don't fit 64 signed bits: 9223372036854775807 is accepted,
    // 9223372036854775808 is not.
    return ok ? std::optional<qint64>(number) : std::nullopt;
}
