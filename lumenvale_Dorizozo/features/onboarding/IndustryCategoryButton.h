// The industry question's field: shows the chosen industries (grey until some are applied),
// opens the industry picker's popover below itself, and is outlined in red while in error.
#pragma once

#include <QPushButton>

class CompatiblePopover;
class IndustryPicker;
class OnboardingViewModel;
class QLabel;

class IndustryCategoryButton : public QPushButton
{
    Q_OBJECT
public:
    IndustryCategoryButton(const QString &title, OnboardingViewModel *model, QWidget *parent = nullptr);

    IndustryPicker *picker() const { return m_picker; }
    CompatiblePopover *popover() const { return m_popover; }
    // The same red outline the question's text fields get when their answer is missing.
    void setError(bool isError);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    OnboardingViewModel *m_model;
    IndustryPicker *m_picker;
    CompatiblePopover *m_popover;
    QLabel *m_summary;
};
