// The detail sheet's "AI Analysis" card: matching highlights, the recommendation, the reason
// (as bullets when it has any) and, for investors without enrichment data, the rationale of
// each matching aspect behind a disclosure button.
#pragma once

#include <QWidget>

class Investor;
class QPushButton;

class AiAnalysisCard : public QWidget
{
    Q_OBJECT
public:
    explicit AiAnalysisCard(const Investor &investor, QWidget *parent = nullptr);

private:
    QWidget *highlightsBlock(const QStringList &keywords);
    QWidget *reasonBlock(const QString &label, const QString &reason);
    QWidget *rationaleBlock(const QString &reasonToInvest);
    QWidget *rationaleContent(const QString &reasonToInvest);

    QPushButton *m_rationaleButton = nullptr;
    QWidget *m_rationaleContent = nullptr;
};
