// The assistant's pitch-deck agent: routes a question to the slide expert that fits it best,
// and otherwise answers from the whole built-in slide guidance.
#pragma once

#include "services/ai/AIAgent.h"
#include "services/ai/BaseSlideExpert.h"
#include "services/ai/OpenAIService.h"

#include <QElapsedTimer>
#include <QList>

#include <memory>

class PitchDeckExpertAgent : public AIAgent, public std::enable_shared_from_this<PitchDeckExpertAgent>
{
public:
    // A ready agent with one slide expert per slide type that has guidance.
    static QCoro::Task<std::shared_ptr<PitchDeckExpertAgent>> create(OpenAIService::Factory serviceFactory = {});

    QString agentId() const override;
    QStringList expertise() const override;
    QString systemPrompt() const override;
    double confidence() const override { return m_confidence; }
    void setConfidence(double confidence) override { m_confidence = confidence; }

    // The slide experts in deck order.
    const QList<std::shared_ptr<BaseSlideExpert>> &slideExperts() const { return m_slideExperts; }
    std::shared_ptr<BaseSlideExpert> slideExpert(const QString &slideType) const;

    // 0.95 when a slide expert fits well, 0.9 on a pitch-deck keyword, else 0.1.
    double canHandle(const QString &text) const override;
    QCoro::Task<AgentResponse> processQuery(QString query, ConversationContext context) override;
    // The best-fitting expert's answer, or an empty answer with confidence 0 when none fits.
    QCoro::Task<AgentResponse> routeToSlideExpert(QString query, ConversationContext context) const;
    QCoro::Task<AgentResponse> generateComprehensiveResponse(QString query, ConversationContext context, QElapsedTimer started) const;
    static QString buildComprehensivePrompt(const QString &query, const ConversationContext &context);

private:
    explicit PitchDeckExpertAgent(OpenAIService::Factory serviceFactory);
    void initializeSlideExperts();

    OpenAIService::Factory m_serviceFactory;
    double m_confidence = 0.9;
    QList<std::shared_ptr<BaseSlideExpert>> m_slideExperts;
};
