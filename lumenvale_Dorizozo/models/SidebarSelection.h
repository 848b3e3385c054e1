// The main window's current selection, shared as a two-way binding by the window, its sidebar
// and the screens that send the window elsewhere (for example to the shortlist).
#pragma once

#include "models/SidebarItem.h"

#include <QObject>

#include <optional>

class SidebarSelection : public QObject
{
    Q_OBJECT
public:
    explicit SidebarSelection(QObject *parent = nullptr);

    const std::optional<SidebarItem> &item() const { return m_item; }
    // Every write is announced, also one that repeats the current entry.
    void setItem(const std::optional<SidebarItem> &item);

Q_SIGNALS:
    void changed();

private:
    std::optional<SidebarItem> m_item;
};
