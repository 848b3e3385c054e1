// A mode tab of the outreach board ("Cold Outreach", "Warm Outreach"): its label with a help
// mark, on a grey gradient with rounded top corners while selected.
#pragma once

#include <QPushButton>

class OutreachModeTab : public QPushButton
{
    Q_OBJECT
public:
    OutreachModeTab(const QString &text, const QString &help, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};
