#include "app/FlagBinding.h"

FlagBinding::FlagBinding(QObject *parent)
    : QObject(parent)
{
}

void FlagBinding::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged(value);
}
