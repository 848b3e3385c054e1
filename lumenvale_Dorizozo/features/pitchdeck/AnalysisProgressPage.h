// A slide review's progress as the dark panels show it: the dotted backdrop, the progress rows
// in the middle and a wrapped, centred note along the bottom.
#pragma once

#include <QWidget>

class PitchDeckAnalysisProgressViewModel;
class QLabel;

class AnalysisProgressPage : public QWidget
{
    Q_OBJECT
public:
    // noteGap: the room between the rows and the note; -1 leaves it to the style.
    AnalysisProgressPage(PitchDeckAnalysisProgressViewModel *model, int bottomMargin, int noteGap, QWidget *parent = nullptr);

    QLabel *note() const { return m_note; }

private:
    QLabel *m_note;
};
