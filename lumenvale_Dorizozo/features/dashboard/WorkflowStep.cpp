/*
 * Supplies the wording of the three workflow steps as data, with no state and no logic. The list
 * is built afresh on each call, so a caller owns what it gets and may change it freely.
 */
#include "features/dashboard/WorkflowStep.h"

QList<WorkflowStep> WorkflowStep::workflowSteps()
{
    // The braces fill the struct by position: title, subtitle, description, icon, features. The
    // first four are all QString, so swapping two values, or two fields in the header, still
    // compiles and puts text in the wrong place. The subtitles are written out again in
    // WorkflowTimelineView::timelineSteps and have to be changed there too.
    return {
        {longList, QStringLiteral("Investor Matching"),
         QStringLiteral("We initially match thousands of investors with your startup profile through AI-powered research."),
         QStringLiteral("magnifyingglass.circle.fill"),
         {QStringLiteral("AI matching against your company profile"), QStringLiteral("Eight aspects rated per investor"),
          QStringLiteral("Scores and reasoning stored for you"), QStringLiteral("Your industry filters applied"),
          QStringLiteral("Researched investors left out")}},
        {shortList, QStringLiteral("Refine Selection"),
         QStringLiteral("Deep research on social profiles to gather the latest information and insights about each investor."),
         QStringLiteral("star.circle.fill"),
         {QStringLiteral("Best matches first"), QStringLiteral("Your daily limit respected"), QStringLiteral("Latest profile information"),
          QStringLiteral("Recent posts and experience"), QStringLiteral("Personalised messages prepared")}},
        {crmOutreach, QStringLiteral("Review & Contact"),
         QStringLiteral("Review each investor profile and decide who to contact, in the next step we will help you contact them."),
         QStringLiteral("person.2.circle.fill"),
         {QStringLiteral("One card per investor"), QStringLiteral("Approve or reject each one"), QStringLiteral("Messages ready to send"),
          QStringLiteral("Connection requests from the CRM"), QStringLiteral("Progress on the outreach board")}},
    };
}
