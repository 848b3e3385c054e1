// The industry picker's popover: groups on the left, the highlighted group's industries on the
// right, "(Select Up to 5)" that shakes when the limit refuses a choice, Clear and Apply.
#pragma once

#include <QWidget>

class IndustryPicker;
class QLabel;
class QPushButton;
class QVariantAnimation;
class TickList;

class IndustryPickerPopover : public QWidget
{
    Q_OBJECT
public:
    IndustryPickerPopover(const QString &title, IndustryPicker *picker, QWidget *parent = nullptr);

private:
    QWidget *industryColumn();
    void rebuild();
    void rebuildGroups();
    void rebuildIndustries();
    void toggleIndustry(qsizetype position);
    void toggleAllIndustries();
    void shake();

    IndustryPicker *m_picker;
    QLabel *m_limitLabel;
    TickList *m_groupList;
    TickList *m_industryList = nullptr;
    QLabel *m_groupCaption = nullptr;
    QPushButton *m_selectAll = nullptr;
    QLabel *m_selectCategoryHint = nullptr;
    QVariantAnimation *m_shake;
};
