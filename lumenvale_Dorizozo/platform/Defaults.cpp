/*
 * Serves settings from a map in memory that is filled from the settings file once, at
 * construction. The typed getters and setters all pass through value() and setValue(), which guard
 * the map with a mutex. A change goes into the map first and is then queued with DefaultsWriter.
 * Values the writer's worker makes itself come back through noteStored().
 */
#include "platform/Defaults.h"

#include "platform/DefaultsWriter.h"

Defaults &Defaults::standard()
{
    static Defaults instance;
    return instance;
}

Defaults::Defaults()
{
    const std::unique_ptr<QSettings> settings = openSettings();
    for (const QString &key : settings->allKeys())
        m_values.insert(key, settings->value(key));
}

std::unique_ptr<QSettings> Defaults::openSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, application);
}

bool Defaults::flag(const QString &key, bool fallback) const
{
    return value(key, fallback).toBool();
}

void Defaults::setFlag(const QString &key, bool value)
{
    setValue(key, value);
}

QString Defaults::text(const QString &key, const QString &fallback) const
{
    return value(key, fallback).toString();
}

void Defaults::setText(const QString &key, const QString &value)
{
    setValue(key, value);
}

qint64 Defaults::integer(const QString &key, qint64 fallback) const
{
    bool ok = false;
    // Read without the fallback, so a missing key and a stored value that is no integer both leave
    // ok false: a stored "abc" gives the fallback, a stored "42" gives 42.
    const qint64 stored = value(key).toLongLong(&ok);
    return ok ? stored : fallback;
}

void Defaults::setInteger(const QString &key, qint64 value)
{
    setValue(key, value);
}

double Defaults::number(const QString &key, double fallback) const
{
    bool ok = false;
    const double stored = value(key).toDouble(&ok);
    return ok ? stored : fallback;
}

void Defaults::setNumber(const QString &key, double value)
{
    setValue(key, value);
}

QByteArray Defaults::data(const QString &key) const
{
    return value(key).toByteArray();
}

void Defaults::setData(const QString &key, const QByteArray &value)
{
    setValue(key, value);
}

QVariant Defaults::value(const QString &key, const QVariant &fallback) const
{
    const std::lock_guard lock(m_mutex);
    return m_values.value(key, fallback);
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    {
        // The map is updated before the write is queued, so a read straight after sees the new
        // value. The lock ends with this block and is not held while the writer takes its own.
        const std::lock_guard lock(m_mutex);
        m_values.insert(key, value);
    }
    DefaultsWriter::shared().store(key, value);
}

bool Defaults::contains(const QString &key) const
{
    const std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

void Defaults::remove(const QString &key)
{
    {
        const std::lock_guard lock(m_mutex);
        m_values.remove(key);
    }
    // An empty optional makes the worker remove the key from the file.
    DefaultsWriter::shared().store(key, std::nullopt);
}

QStringList Defaults::keys() const
{
    const std::lock_guard lock(m_mutex);
    return m_values.keys();
}

void Defaults::noteStored(const QString &key, const std::optional<QVariant> &value)
{
    // Changes the map alone: going through setValue() would queue another write of what the worker
    // has just stored.
    const std::lock_guard lock(m_mutex);
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
}
