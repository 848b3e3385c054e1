// One relevant experience in the quick detail sheet: company in bold, what it does, its
// categories in italics and the investor's relation as an accent badge; empty fields are left out.
#pragma once

#include "features/search/SimplifiedExperience.h"

#include <QWidget>

class SimplifiedExperienceItemView : public QWidget
{
    Q_OBJECT
public:
    explicit SimplifiedExperienceItemView(const SimplifiedExperience &experience, QWidget *parent = nullptr);

    // Every word with its first letter upper case and the rest lower case.
    static QString capitalized(const QString &text);
};
