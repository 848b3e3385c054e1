// Answers questions about one slide type of a pitch deck from that type's guidance: it scores
// how well a question fits its slide, builds the analysis prompt and asks the AI service.
#pragma once

#include "services/ai/AgentRecords.h"
#include "services/ai/OpenAIService.h"
#include "services/ai/SlideType.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class BaseSlideExpert
{
public:
    BaseSlideExpert(QString slideType, QString expertise, QString knowledgeBase, OpenAIService::Factory serviceFactory = {});
    // The expert of a slide type, made from its built-in guidance; null when it has none.
    static std::shared_ptr<BaseSlideExpert> forSlideType(SlideType type, OpenAIService::Factory serviceFactory = {});

    QString slideType() const { return m_slideType; }
    QString expertise() const { return m_expertise; }
    QString knowledgeBase() const { return m_knowledgeBase; }

    // 0.9 when the question names the slide type, 0.8 on one of its search terms (0.95 for an
    // explicit "go to market"), else 0.1.
    double canHandle(const QString &query) const;
    QString buildPrompt(const QString &query, const ConversationContext &context) const;
    // Never fails: Responses API first, chat completions as fallback, else an apology.
    QCoro::Task<AgentResponse> analyze(QString query, ConversationContext context) const;
    QStringList searchTerms() const;

    // "business_model" -> "Business_model": first letter of each blank-separated word upper case.
    static QString capitalized(const QString &slideType);

private:
    QString m_slideType;
    QString m_expertise;
    QString m_knowledgeBase;
    OpenAIService::Factory m_serviceFactory;
};
