#include "features/onboarding/OnboardingDocuments.h"

#include "platform/AppSettings.h"

#include <QStringList>

namespace {

struct DocumentList
{
    const char *caption;
    QStringList items;
};

struct DocumentSection
{
    const char *heading;
    QList<DocumentList> lists;
};

QString documentText(const QString &opening, const QList<DocumentSection> &sections)
{
    QStringList blocks;
    if (!opening.isEmpty())
        blocks << opening;
    for (const DocumentSection &section : sections) {
        QStringList lines{QString::fromUtf8(section.heading), QString()};
        for (const DocumentList &list : section.lists) {
            lines << QString::fromUtf8(list.caption);
            for (const QString &item : list.items)
                lines << QStringLiteral("• ") + item;
            lines << QString();
        }
        lines.removeLast();
        blocks << lines.join(QLatin1Char('\n'));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QStringList contactLines(const OnboardingDocuments::PrivacyContact &contact)
{
    if (contact.email.isEmpty() && contact.address.isEmpty())
        return {QStringLiteral("The operator of this installation has not given a privacy contact.")};
    return {QStringLiteral("Email: ") + (contact.email.isEmpty() ? QStringLiteral("none given by the operator of this installation") : contact.email),
            QStringLiteral("Address: ")
                + (contact.address.isEmpty() ? QStringLiteral("none given by the operator of this installation") : contact.address)};
}

} // namespace

namespace OnboardingDocuments {

QString termsOfService()
{
    return documentText({}, {
        {"Data Collection and Processing",
         {{"By using lumenvale, you agree that we may collect and process data about potential investors:",
           {"Public LinkedIn profile information, in compliance with LinkedIn's platform terms", "Professional history and career information",
            "Investment preferences drawn from public information", "Contact information when publicly available and legally obtainable",
            "Interaction data from your outreach"}},
          {"Data Collection Principles:",
           {"We collect only the data necessary for the service", "We apply data minimisation to everything we store",
            "We keep records of processing activities as the GDPR requires", "We carry out regular data protection impact assessments",
            "Privacy is built into all collection from the start and by default"}}}},
        {"AI Outreach Authorization",
         {{"You authorize lumenvale's AI system to:",
           {"Analyse investor profiles in compliance with the EU AI Act", "Generate personalised outreach messages, subject to your review",
            "Run automated communication sequences with your explicit approval", "Learn from interaction patterns to improve suggestions",
            "Keep records of communications"}},
          {"AI System Transparency:",
           {"The system is classified as limited risk under the EU AI Act", "Its decisions are explainable and under human oversight",
            "You control all AI-generated communications", "We document the system's capabilities and limits", "The system is audited regularly"}},
          {"You acknowledge that:",
           {"Every generated message needs your review and approval before it is sent", "You are responsible for the content and timing of your messages",
            "You must follow LinkedIn's terms of service", "AI-generated content is disclosed where the law requires it",
            "The system may not be used for prohibited or discriminatory purposes"}}}},
        {"Liability and Disclaimers",
         {{"lumenvale's liability disclaimer covers:",
           {"Investment decisions and their outcomes", "AI-generated communications", "Availability and performance of the service",
            "Accuracy of data", "Integrations with other services and dependencies on them"}},
          {"Limitation of Liability:",
           {"Damages are limited to the fees paid in the last 12 months", "No liability for indirect or consequential damages",
            "No liability in cases of force majeure", "No liability for technical issues not caused by our negligence",
            "No liability for the actions or content of others"}},
          {"We are not liable for:",
           {"Investment losses", "The outcome of relationships with investors", "Business decisions based on our recommendations",
            "Technical issues beyond our reasonable control", "Compliance with regulations local to you"}},
          {"However, nothing in these terms excludes our liability for:",
           {"Death or personal injury caused by negligence", "Fraud or fraudulent misrepresentation", "Any liability that the law does not allow to be excluded"}}}},
        {"Terms of Service Agreement",
         {{"By using lumenvale, you agree to:",
           {"Use the service for legitimate business purposes only", "Keep your credentials confidential",
            "Not reverse engineer the AI system or its algorithms", "Not use automated scripts, bots or tools that circumvent our limits",
            "Obey all applicable laws", "Not use the service for purposes prohibited under the EU AI Act", "Keep your account secure",
            "Report security incidents promptly", "Comply with data protection rules", "Obtain the consents needed for the data you process"}},
          {"We reserve the right to:",
           {"Change or end the service with reasonable notice", "Suspend accounts that violate these terms",
            "Update these terms for new regulations", "Monitor usage for security and compliance", "Report illegal activities to the authorities",
            "Carry out compliance audits", "Request verification of your identity or business", "Add security measures at any time"}},
          {"Governing Law:",
           {"These terms are governed by EU law and the law of your local jurisdiction", "Disputes are resolved under EU regulations",
            "Certain disputes go to arbitration where permitted", "The forum is chosen by applicable law",
            "Class actions are waived where permitted"}}}},
        {"AI Compliance Statement",
         {{"AI System Compliance (EU AI Act):",
           {"The system is designed and operated in compliance with the EU AI Act", "We carry out regular risk assessments",
            "Human oversight is built into every significant action", "Decision-making is transparent", "The system is fully documented",
            "Models are tested and validated before release", "We monitor the system for bias", "We keep procedures for incidents",
            "Training data passes data quality controls", "The system is monitored continuously"}},
          {"You acknowledge that:",
           {"The system is classified as limited risk", "It makes no autonomous decisions that affect your rights",
            "Significant actions require human oversight", "You have the right to contest AI-generated results",
            "Its training data is audited regularly"}}}},
    });
}

PrivacyContact privacyContactFromSettings()
{
    const AppSettings &settings = AppSettings::shared();
    return {settings.value(AppSettings::PrivacyContactEmail).trimmed(), settings.value(AppSettings::PrivacyContactAddress).trimmed()};
}

QString privacyPolicy(const PrivacyContact &contact)
{
    return documentText(QStringLiteral("Privacy Policy\n\nDorizozo takes your privacy seriously. This policy explains how we collect, use and safeguard "
                                       "your information when you use our service."),
                        {
        {"Data Collection and Storage",
         {{"We collect and store the following types of information:",
           {"Account information such as name, e-mail and company details", "Professional and business information", "Usage data",
            "Communication preferences and history", "Technical data such as IP address and device information"}},
          {"All data is:",
           {"Encrypted in transit and at rest", "Stored in EU-based data centres", "Backed up with encryption",
            "Kept only as long as necessary", "Protected by access controls and monitoring"}},
          {"User consent is obtained for:",
           {"Collection and processing of data", "AI analysis and profiling", "Communication preferences", "Sharing with other parties",
            "Marketing communications"}}}},
        {"Data Usage and Processing",
         {{"Your data is used for:",
           {"Providing and improving our services", "Personalising your experience", "Analysing platform performance",
            "Security and compliance", "Communication and support"}},
          {"AI Processing:",
           {"Investor matching and analysis", "Communication optimisation", "Pattern recognition", "Risk assessment and scoring",
            "Performance analytics"}},
          {"We ensure:",
           {"Transparent processing", "Purpose limitation", "Data minimisation", "Regular processing audits", "Complete documentation"}}}},
        {"Security Measures",
         {{"We implement robust security measures:",
           {"End-to-end encryption", "Regular security audits", "Access control", "Intrusion detection", "Vulnerability scanning"}},
          {"Our security protocols include:",
           {"Multi-factor authentication", "Regular security updates", "Staff training", "Incident response plans", "Continuous monitoring"}},
          {"Third-party processors must:",
           {"Meet our security standards", "Sign data processing agreements", "Keep their certifications current",
            "Report incidents promptly", "Allow audits"}}}},
        {"User Rights under GDPR",
         {{"You have the right to:",
           {"Access your data", "Correct your data", "Delete your data", "Restrict processing", "Data portability", "Object to processing"}},
          {"We provide:",
           {"Easy access to your data", "Prompt responses to your requests", "Clear explanations of your rights", "A simple withdrawal process",
            "Regular privacy updates"}},
          {"Response times:",
           {"Access requests: 30 days", "Correction requests: 72 hours", "Deletion requests: 7 days", "Restriction requests: 24 hours",
            "Portability requests: 30 days"}}}},
        {"Data Breach Procedures",
         {{"In case of a data breach:",
           {"An immediate internal investigation", "Notification within 72 hours", "An incident report", "Remediation", "Preventive actions"}},
          {"We maintain:",
           {"An incident response team", "Regular breach simulations", "Documentation procedures", "Communication templates", "Recovery protocols"}},
          {"Affected users receive:",
           {"Notification of the breach", "An assessment of its impact", "The steps taken to remedy it", "Support contacts", "Regular updates"}}}},
        {"Children's Privacy",
         {{"We do not knowingly:",
           {"Collect data from minors", "Target users under 18", "Process children's data", "Market to young users", "Store information about minors"}},
          {"If we discover collected data belongs to a minor:",
           {"We delete it immediately", "We notify a parent or guardian", "We review how it was collected", "We act to prevent it happening again",
            "We document the case"}},
          {"Parents/guardians can:",
           {"Request a review", "Demand deletion", "File complaints", "Request information", "Contact our data protection officer"}}}},
        {"Contact Information", {{"For privacy matters:", contactLines(contact)}}},
    });
}

} // namespace OnboardingDocuments
