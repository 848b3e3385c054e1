// What the column selector card knows and decides: the highlighted header (at first the column
// plainly holding the profile links, when one does), the optional skip-research walk through
// four columns, the texts of each step and what confirming hands back.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class ColumnSelection
{
public:
    // What a confirm asks the card to report.
    struct Choice
    {
        enum class Kind { nothing, linkColumn, fourColumns };
        Kind kind = Kind::nothing;
        // linkColumn: columns[0]; fourColumns: link, name, connection message, cold message.
        std::array<int, 4> columns{};
    };

    ColumnSelection(QStringList headers, bool skipResearchOffered);

    // The one header that plainly names the profile link column ("URL", "LinkedIn", "Profile
    // URL"...), or that is itself a profile link (a file without a header row); none when no
    // header or several headers are equally plain.
    static std::optional<int> suggestedLinkColumn(const QStringList &headers);

    const QStringList &headers() const { return m_headers; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    int currentStep() const { return m_currentStep; }
    bool skipResearch() const { return m_skipResearch; }
    bool skipResearchOffered() const { return m_skipResearchOffered; }
    bool inSkipFlow() const { return m_skipResearch && m_skipResearchOffered; }

    bool showsSkipToggle() const { return m_currentStep == 1 && m_skipResearchOffered; }
    bool showsBack() const { return m_currentStep >= 2; }
    bool canConfirm() const { return m_selectedIndex.has_value(); }

    QString stepTitle() const;
    QString stepDescription() const;
    QString confirmButtonTitle() const;

    // Highlights a row; indices outside the headers are ignored.
    void select(int index);
    void toggleSkipResearch();
    Choice confirmSelection();
    void goBack();

    // The console line the card writes when it appears.
    QString appearanceLogLine() const;

private:
    std::optional<int> &stepColumn(int step);
    void printSkipFlowColumns() const;

    QStringList m_headers;
    bool m_skipResearchOffered;
    std::optional<int> m_selectedIndex;
    bool m_skipResearch = false;
    std::optional<int> m_linkedinColumnIndex;
    std::optional<int> m_nameColumnIndex;
    std::optional<int> m_connectionMessageColumnIndex;
    std::optional<int> m_coldMessageColumnIndex;
    std::optional<int> m_noColumn;
    int m_currentStep = 1;
};
