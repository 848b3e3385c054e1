// One position of an investor's enriched work history as a company card: logo, title and
// company with its links and badges, dates and duration, place and industry, description,
// keywords and company facts.
#pragma once

#include "features/detail/ParsedApolloExperience.h"

#include <QWidget>

class QLabel;
class QPushButton;

class ApolloExperienceItemView : public QWidget
{
    Q_OBJECT
public:
    explicit ApolloExperienceItemView(const ParsedApolloExperience &experience, QWidget *parent = nullptr);

    // Descriptions longer than this fold to three lines behind "Show more".
    static constexpr int foldingLength = 300;

private:
    QWidget *logoBox(const ParsedApolloExperience &experience);
    QWidget *companyRow(const ParsedApolloExperience &experience);
    QWidget *dateRow(const ParsedApolloExperience &experience);
    QWidget *descriptionBlock(const ParsedApolloExperience &experience);
    QWidget *keywordChips(const QStringList &keywords);
    QWidget *factsRow(const ParsedApolloExperience &experience);
    void setDescriptionExpanded(bool expanded);

    QString m_description;
    QLabel *m_descriptionLabel = nullptr;
    QPushButton *m_showMore = nullptr;
    bool m_isDescriptionExpanded = false;
};
