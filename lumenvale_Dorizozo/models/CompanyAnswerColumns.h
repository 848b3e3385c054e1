// The founder's answers about the company and its funding: text columns of onboarding_profiles
// that Profile and OnboardingProfile both carry, read and written by the same rules.
#pragma once

#include "models/JsonRowReader.h"

#include <QJsonObject>
#include <QString>

#include <array>

template<typename Record>
struct CompanyAnswerColumn
{
    const char *key;
    QString Record::*member;
};

// In the order the records read them, which decides the column a failed row names.
template<typename Record>
constexpr std::array<CompanyAnswerColumn<Record>, 14> companyAnswerColumns()
{
    return {{
        {"company_name", &Record::companyName},
        {"company_location", &Record::companyLocation},
        {"company_description", &Record::companyDescription},
        {"industry", &Record::industry},
        {"business_details", &Record::businessDetails},
        {"product_description", &Record::productDescription},
        {"achievements", &Record::achievements},
        {"competition", &Record::competition},
        {"competitive_advantage", &Record::competitiveAdvantage},
        {"funding_type", &Record::fundingType},
        {"funding_amount", &Record::fundingAmount},
        {"fund_use", &Record::fundUse},
        {"past_funding", &Record::pastFunding},
        {"billboard", &Record::billboard},
    }};
}

// Each answer is a required text.
template<typename Record>
void readCompanyAnswers(JsonRowReader &reader, Record &record)
{
    for (const CompanyAnswerColumn<Record> &column : companyAnswerColumns<Record>())
        record.*column.member = reader.requiredText(QString::fromLatin1(column.key));
}

template<typename Record>
void writeCompanyAnswers(QJsonObject &object, const Record &record)
{
    for (const CompanyAnswerColumn<Record> &column : companyAnswerColumns<Record>())
        object.insert(QString::fromLatin1(column.key), record.*column.member);
}
