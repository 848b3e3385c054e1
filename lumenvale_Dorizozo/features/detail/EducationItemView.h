// One LinkedIn education entry of the detail sheet's background card: school, degree and field,
// and the dates when known.
#pragma once

#include "models/Education.h"

#include <QWidget>

class EducationItemView : public QWidget
{
    Q_OBJECT
public:
    explicit EducationItemView(const Education &education, QWidget *parent = nullptr);
};
