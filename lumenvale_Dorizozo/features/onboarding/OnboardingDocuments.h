// The terms of service and the privacy policy that the onboarding's last step shows: plain
// texts, a heading per section and "• " list items. The policy's contact section names the
// operator's privacy e-mail and postal address from the settings, or says plainly that the
// operator has not given them.
#pragma once

#include <QString>

namespace OnboardingDocuments {

struct PrivacyContact
{
    QString email;
    QString address;
};

// DORIZOZO_PRIVACY_EMAIL and DORIZOZO_PRIVACY_ADDRESS, trimmed.
PrivacyContact privacyContactFromSettings();

QString termsOfService();
QString privacyPolicy(const PrivacyContact &contact);

} // namespace OnboardingDocuments
