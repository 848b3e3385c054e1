// One LinkedIn work entry of the detail sheet's background card: position, company, dates and
// place, and the description when there is one.
#pragma once

#include "models/Experience.h"

#include <QWidget>

class ExperienceItemView : public QWidget
{
    Q_OBJECT
public:
    explicit ExperienceItemView(const Experience &experience, QWidget *parent = nullptr);
};
