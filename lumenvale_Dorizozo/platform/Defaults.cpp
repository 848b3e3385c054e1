#include "platform/Defaults.h"

Defaults &Defaults::standard()
{
    static Defaults instance;
    return instance;
}

Defaults::Defaults()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("lumenvale"),
                 QStringLiteral("Dorizozo"))
{
}

bool Defaults::flag(const QString &key, bool fallback) const
{
    return m_settings.value(key, fallback).toBool();
}

void Defaults::setFlag(const QString &key, bool value)
{
    m_settings.setValue(key, value);
}

QString Defaults::text(const QString &key, const QString &fallback) const
{
    return m_settings.value(key, fallback).toString();
}

void Defaults::setText(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
}

qint64 Defaults::integer(const QString &key, qint64 fallback) const
{
    bool ok = false;
    const qint64 stored = m_settings.value(key).toLongLong(&ok);
    return ok ? stored : fallback;
}

void Defaults::setInteger(const QString &key, qint64 value)
{
    m_settings.setValue(key, value);
}

double Defaults::number(const QString &key, double fallback) const
{
    bool ok = false;
    const double stored = m_settings.value(key).toDouble(&ok);
    return ok ? stored : fallback;
}

void Defaults::setNumber(const QString &key, double value)
{
    m_settings.setValue(key, value);
}

QByteArray Defaults::data(const QString &key) const
{
    return m_settings.value(key).toByteArray();
}

void Defaults::setData(const QString &key, const QByteArray &value)
{
    m_settings.setValue(key, value);
}

QVariant Defaults::value(const QString &key, const QVariant &fallback) const
{
    return m_settings.value(key, fallback);
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
}

bool Defaults::contains(const QString &key) const
{
    return m_settings.contains(key);
}

void Defaults::remove(const QString &key)
{
    m_settings.remove(key);
}

QStringList Defaults::keys() const
{
    return m_settings.allKeys();
}

void Defaults::sync()
{
    m_settings.sync();
}
