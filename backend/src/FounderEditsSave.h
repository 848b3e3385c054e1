// The remote procedure save_founder_edits: the founder's edited outreach steps (upserted), the
// steps they removed (deleted) and the changed columns of their profile row, written in one
// transaction for the caller alone, so that a save is stored whole or not at all.
#pragma once

#include "BackendContext.h"

#include <QJsonObject>

class FounderEditsSave
{
public:
    explicit FounderEditsSave(BackendContext &context);

    // The body's p_steps (objects of outreach_sequences' columns), p_deleted_step_ids (ids) and
    // p_profile (columns of onboarding_profiles). Answers 204, or the first refusal with nothing
    // written.
    BackendResponse run(const Caller &caller, const QJsonObject &body);

private:
    ApiError upsertStep(const Caller &caller, const TableInfo &steps, const QJsonObject &step);
    ApiError deleteStep(const Caller &caller, const TableInfo &steps, const QJsonValue &id);
    ApiError updateProfile(const Caller &caller, const TableInfo &profiles, const QJsonObject &columns);

    BackendContext &m_context;
};
