// One row of the sign-in screen's marketing panel: a gradient symbol beside a title and a
// one-line description.
#pragma once

#include <QString>
#include <QWidget>

class FeatureStep : public QWidget
{
    Q_OBJECT
public:
    FeatureStep(const QString &icon, const QString &title, const QString &description, QWidget *parent = nullptr);
};
