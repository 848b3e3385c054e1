// The rows of the settings menu: a display-only row of symbol, label and value, and the
// clickable row of a section, which ends in a chevron.
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QHBoxLayout;

class SettingsStaticItem : public QWidget
{
    Q_OBJECT
public:
    SettingsStaticItem(const QString &iconName, const QString &label, const QString &value, QWidget *parent = nullptr);
};

class SettingsNavigationItem : public QAbstractButton
{
    Q_OBJECT
public:
    SettingsNavigationItem(const QString &iconName, const QString &label, const std::optional<QString> &value = std::nullopt,
                           QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
};
