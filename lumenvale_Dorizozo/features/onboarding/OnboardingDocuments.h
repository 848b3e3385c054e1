// The terms of service and the privacy policy that the onboarding's last step shows: fixed
// plain texts, a heading per section and "• " list items.
#pragma once

#include <QString>

namespace OnboardingDocuments {

QString termsOfService();
QString privacyPolicy();

} // namespace OnboardingDocuments
