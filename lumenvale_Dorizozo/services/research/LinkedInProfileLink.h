// A LinkedIn member profile link as the imports, typed links and research accept it: the
// canonical link to queue and store and the key that tells one person from another, or why a
// text is not such a link.
#pragma once

#include <QString>

#include <optional>

class LinkedInProfileLink
{
public:
    // Why a text is not a profile link; each kind is named in its own words to the founder.
    enum class Refusal {
        // Empty, no link at all, or a link to another site or one a browser must not open.
        NotALinkedInLink,
        // A LinkedIn page that is not a member profile (a company, a redirect, a post).
        NotAProfile,
        // A Sales Navigator page: it names the person only inside Sales Navigator.
        SalesNavigator,
    };

    static inline const QString salesNavigatorSentence =
        QStringLiteral("Sales Navigator links can’t be researched: open the person’s LinkedIn profile and copy its linkedin.com/in/ link.");

    // Reads one cell or typed text: surrounding spaces go, the text is cut at the first space
    // (a note after the link), letter case does not matter. The host is parsed strictly: an
    // optional http(s) scheme, then linkedin.com or one of its subdomains, nothing else.
    static std::optional<LinkedInProfileLink> parse(const QString &text, Refusal *refusal = nullptr);
    // The key of any queued link: that of the profile it names, else the workflow's canonical key.
    static QString keyOf(const QString &link);

    // What is queued and stored: "https://www.linkedin.com/in/<name>" with the name as written
    // (letter case and percent-encoding kept), whatever the host, scheme, form (mobile, legacy,
    // sub-page), query or fragment of the text.
    const QString &link() const { return m_link; }
    // "linkedin.com/in/<name>": the profile name percent-decoded, lower-cased and in Unicode NFC.
    const QString &key() const { return m_key; }

private:
    LinkedInProfileLink(QString link, QString key);

    QString m_link;
    QString m_key;
};
