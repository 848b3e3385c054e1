/*
 * Stores the selection before signalling, so slots already read the new item.
 */
#include "models/SidebarSelection.h"

SidebarSelection::SidebarSelection(QObject *parent)
    : QObject(parent)
{
}

void SidebarSelection::setItem(const std::optional<SidebarItem> &item)
{
    m_item = item;
    Q_EMIT changed();
}
