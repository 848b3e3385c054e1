// The window of at most four progress rows of a slide review, 240 high and at most 600 wide,
// rebuilt as the review moves on. The progress panel and the labelling panel both show it.
#pragma once

#include <QStringList>
#include <QWidget>

class PitchDeckAnalysisProgressViewModel;
class QVBoxLayout;

class AnalysisProgressList : public QWidget
{
    Q_OBJECT
public:
    explicit AnalysisProgressList(PitchDeckAnalysisProgressViewModel *model, QWidget *parent = nullptr);

    // The ids of the rows on screen, top to bottom.
    QStringList visibleIds() const { return m_ids; }

private:
    void refresh();

    PitchDeckAnalysisProgressViewModel *m_model;
    QVBoxLayout *m_rows;
    QStringList m_ids;
};
