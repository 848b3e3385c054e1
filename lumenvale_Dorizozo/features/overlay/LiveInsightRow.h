// One suggested question in the live-insights panel: its emoji, its title and a chevron on a
// faint rounded row that the user clicks to hand the question to the command bar.
#pragma once

#include "features/overlay/LiveInsightSuggestion.h"

#include <QAbstractButton>

class LiveInsightRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit LiveInsightRow(const LiveInsightSuggestion &suggestion, QWidget *parent = nullptr);

    const LiveInsightSuggestion &suggestion() const { return m_suggestion; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect titleRect(int width) const;

    LiveInsightSuggestion m_suggestion;
};
