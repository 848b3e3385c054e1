// The detail sheet's "AI Analysis" card: matching highlights, the recommendation (or, for an
// investor not scored yet, how to score them), the reason
// (as bullets when it has any) and, for investors without enrichment data, the rationale of
// each matching aspect behind a disclosure button.
#pragma once

#include <QString>
#include <QWidget>

class Investor;
class QPushButton;

class AiAnalysisCard : public QWidget
{
    Q_OBJECT
public:
    explicit AiAnalysisCard(const Investor &investor, QWidget *parent = nullptr);

    // Where the recommendation stands for an investor with no score.
    static inline const QString notScoredText = QStringLiteral("Not scored yet: run Find Matches to score this investor.");

private:
    QWidget *highlightsBlock(const QStringList &keywords);
    QWidget *reasonBlock(const QString &label, const QString &reason);
    QWidget *rationaleBlock(const QString &reasonToInvest);
    QWidget *rationaleContent(const QString &reasonToInvest);

    QPushButton *m_rationaleButton = nullptr;
    QWidget *m_rationaleContent = nullptr;
};
