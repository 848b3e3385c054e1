/*
 * Holds the state of a column picker that hands back either one link column or, in the skip flow,
 * four columns chosen in steps 1 to 4. The header row is scored once, at construction, to
 * preselect a likely link column. After that select moves a single highlight, confirmSelection
 * stores it for the current step and clears it for the next, and goBack brings the stored choice
 * back.
 */
#include "models/ColumnSelection.h"

#include "platform/ConsoleOutput.h"

namespace {

// How plainly a header names the profile link column: 2 for a LinkedIn link or profile column
// (or a header that is such a link), 1 for a bare "URL", "Link" or "Profile", 0 otherwise.
int linkHeaderPlainness(const QString &header)
{
    const QString lower = header.trimmed().toLower();
    if (lower.contains(QLatin1String("linkedin.com/in/")))
        return 2;
    // Dropping spaces and punctuation lets "LinkedIn URL", "linkedin_url" and "LinkedIn-URL" all
    // compare as "linkedinurl".
    QString letters;
    for (const QChar character : lower) {
        if (character.isLetterOrNumber())
            letters.append(character);
    }
    const QString linkedIn = QStringLiteral("linkedin");
    // The word must come first and be followed by nothing or by a link word: "LinkedIn Profile"
    // scores 2, while "LinkedIn Member ID" and "Company LinkedIn URL" fall through and score 0.
    if (letters.startsWith(linkedIn)) {
        const QString rest = letters.mid(linkedIn.size());
        if (rest.isEmpty() || rest.contains(QLatin1String("url")) || rest.contains(QLatin1String("link")) || rest.contains(QLatin1String("profile")))
            return 2;
    }
    static const QStringList bare{QStringLiteral("url"), QStringLiteral("link"), QStringLiteral("profile"), QStringLiteral("profileurl"),
                                  QStringLiteral("profilelink")};
    return bare.contains(letters) ? 1 : 0;
}

} // namespace

// The suggestion reads m_headers, not the parameter, which has already been moved from. This
// relies on m_headers being declared before m_selectedIndex, since members are initialised in
// declaration order.
ColumnSelection::ColumnSelection(QStringList headers, bool skipResearchOffered)
    : m_headers(std::move(headers))
    , m_skipResearchOffered(skipResearchOffered)
    , m_selectedIndex(suggestedLinkColumn(m_headers))
{
}

std::optional<int> ColumnSelection::suggestedLinkColumn(const QStringList &headers)
{
    std::optional<int> suggested;
    int best = 0;
    bool tied = false;
    for (int index = 0; index < headers.size(); ++index) {
        const int plainness = linkHeaderPlainness(headers[index]);
        // A plainer header replaces the suggestion and clears an earlier tie. With "URL", "Link",
        // "LinkedIn URL" the second ties at 1, then the third wins with 2, so index 2 is
        // suggested.
        if (plainness > best) {
            best = plainness;
            suggested = index;
            tied = false;
        } else if (plainness == best && plainness > 0) {
            tied = true;
        }
    }
    return tied ? std::nullopt : suggested;
}

QString ColumnSelection::stepTitle() const
{
    switch (m_currentStep) {
    case 1:
        return QStringLiteral("Select LinkedIn URL Column");
    case 2:
        return QStringLiteral("Select Name Column");
    case 3:
        return QStringLiteral("Select Connection Request Message Column");
    case 4:
        return QStringLiteral("Select Cold Outreach Message Column");
    default:
        return QStringLiteral("Select Column");
    }
}

QString ColumnSelection::stepDescription() const
{
    switch (m_currentStep) {
    case 1:
        return QStringLiteral("Select the column with LinkedIn URLs (e.g., https://www.linkedin.com/in/john-doe). "
                              "This identifies each investor profile.");
    case 2:
        return QStringLiteral("Select the column with investor names (e.g., John Doe). This will be used to personalize outreach.");
    case 3:
        return QStringLiteral("Select the column with your connection request messages. These will be sent when connecting on LinkedIn.");
    case 4:
        return QStringLiteral("Select the column with your cold outreach messages. These will be used for direct messaging after connection.");
    default:
        return QStringLiteral("Please choose the appropriate column.");
    }
}

// Outside the skip flow one pick finishes the job; inside it only step 4 does, so steps 1 to 3
// read "Next".
QString ColumnSelection::confirmButtonTitle() const
{
    if (!inSkipFlow())
        return QStringLiteral("Confirm");
    return m_currentStep == 4 ? QStringLiteral("Confirm & Skip Research") : QStringLiteral("Next");
}

// A rejected index leaves the previous highlight in place.
void ColumnSelection::select(int index)
{
    if (index >= 0 && index < m_headers.size())
        m_selectedIndex = index;
}

void ColumnSelection::toggleSkipResearch()
{
    m_skipResearch = !m_skipResearch;
}

// Returns a reference so that confirmSelection can write a step's choice and goBack can read it
// through the same mapping. Both keep the step within 1 to 4, so m_noColumn only serves to give
// the default branch something to refer to.
std::optional<int> &ColumnSelection::stepColumn(int step)
{
    switch (step) {
    case 1:
        return m_linkedinColumnIndex;
    case 2:
        return m_nameColumnIndex;
    case 3:
        return m_connectionMessageColumnIndex;
    case 4:
        return m_coldMessageColumnIndex;
    default:
        return m_noColumn;
    }
}

// Returns a Choice of kind nothing while there is no highlight or more steps remain, so a caller
// has to look at the kind before using the columns.
ColumnSelection::Choice ColumnSelection::confirmSelection()
{
    if (!m_selectedIndex)
        return {};
    if (!inSkipFlow())
        return {Choice::Kind::linkColumn, {*m_selectedIndex, 0, 0, 0}};
    if (m_currentStep < 1 || m_currentStep > 4)
        return {};
    stepColumn(m_currentStep) = m_selectedIndex;
    if (m_currentStep < 4) {
        ++m_currentStep;
        // The next step starts without a highlight, so it cannot be confirmed until a header is
        // selected.
        m_selectedIndex.reset();
        return {};
    }
    if (!m_linkedinColumnIndex || !m_nameColumnIndex || !m_connectionMessageColumnIndex || !m_coldMessageColumnIndex) {
        ConsoleOutput::printLine(QStringLiteral("❌ Missing required column indices"));
        return {};
    }
    printSkipFlowColumns();
    return {Choice::Kind::fourColumns,
            {*m_linkedinColumnIndex, *m_nameColumnIndex, *m_connectionMessageColumnIndex, *m_coldMessageColumnIndex}};
}

// Dereferences all four stored indices, so it may be called only once confirmSelection has checked
// that they are set.
void ColumnSelection::printSkipFlowColumns() const
{
    ConsoleOutput::printLine(QStringLiteral("🔍 DEBUG: Selected column indices - LinkedIn: %1, Name: %2, Connection: %3, Cold: %4")
                                 .arg(*m_linkedinColumnIndex)
                                 .arg(*m_nameColumnIndex)
                                 .arg(*m_connectionMessageColumnIndex)
                                 .arg(*m_coldMessageColumnIndex));
    ConsoleOutput::printLine(QStringLiteral("🔍 DEBUG: Column headers - LinkedIn: '%1', Name: '%2', Connection: '%3', Cold: '%4'")
                                 .arg(m_headers.value(*m_linkedinColumnIndex), m_headers.value(*m_nameColumnIndex),
                                      m_headers.value(*m_connectionMessageColumnIndex), m_headers.value(*m_coldMessageColumnIndex)));
}

// The step is lowered first, so the highlight becomes the choice stored for the earlier step. A
// highlight not yet confirmed on the step being left is lost.
void ColumnSelection::goBack()
{
    if (m_currentStep <= 1)
        return;
    --m_currentStep;
    m_selectedIndex = stepColumn(m_currentStep);
}

QString ColumnSelection::appearanceLogLine() const
{
    QStringList quoted;
    quoted.reserve(m_headers.size());
    for (const QString &header : m_headers)
        quoted << QLatin1Char('"') + header + QLatin1Char('"');
    // The header texts are filled in last, so a "%1" inside a header is printed as it stands.
    return QStringLiteral("📊 COLUMN SELECTOR: Popup appeared with %1 headers: [%2]").arg(m_headers.size()).arg(quoted.join(QStringLiteral(", ")));
}
