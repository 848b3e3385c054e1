// The industry picker's popover: groups on the left, the highlighted group's industries on the
// right, "(Select Up to 5)" that shakes when the limit refuses a choice, Clear and Apply.
#pragma once

#include <QWidget>

class IndustryPicker;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

class IndustryPickerPopover : public QWidget
{
    Q_OBJECT
public:
    IndustryPickerPopover(const QString &title, IndustryPicker *picker, QWidget *parent = nullptr);

private:
    void rebuild();
    void rebuildGroups();
    void rebuildIndustries();
    QPushButton *row(const QString &name, const QString &icon, const QColor &iconColor, bool highlighted, bool chevron);
    void shake();

    IndustryPicker *m_picker;
    QLabel *m_limitLabel;
    QWidget *m_groupList;
    QVBoxLayout *m_groupLayout;
    QWidget *m_industryColumn;
    QVBoxLayout *m_industryLayout;
    QVariantAnimation *m_shake;
};
