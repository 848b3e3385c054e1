#include "platform/Defaults.h"

#include "platform/DefaultsWriter.h"

#include <QEvent>

namespace {

// The main thread's settings object: it leaves writing the file to DefaultsWriter's worker, as
// the file holds large values whose writing would hold up the window.
class MainThreadSettings : public QSettings
{
public:
    using QSettings::QSettings;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            return true;
        return QSettings::event(event);
    }
};

} // namespace

Defaults &Defaults::standard()
{
    static Defaults instance;
    return instance;
}

Defaults::Defaults()
    : m_settings(std::make_unique<MainThreadSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, application))
{
}

std::unique_ptr<QSettings> Defaults::openSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, application);
}

bool Defaults::flag(const QString &key, bool fallback) const
{
    return m_settings->value(key, fallback).toBool();
}

void Defaults::setFlag(const QString &key, bool value)
{
    m_settings->setValue(key, value);
    fileChanged();
}

QString Defaults::text(const QString &key, const QString &fallback) const
{
    return m_settings->value(key, fallback).toString();
}

void Defaults::setText(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    fileChanged();
}

qint64 Defaults::integer(const QString &key, qint64 fallback) const
{
    bool ok = false;
    const qint64 stored = m_settings->value(key).toLongLong(&ok);
    return ok ? stored : fallback;
}

void Defaults::setInteger(const QString &key, qint64 value)
{
    m_settings->setValue(key, value);
    fileChanged();
}

double Defaults::number(const QString &key, double fallback) const
{
    bool ok = false;
    const double stored = m_settings->value(key).toDouble(&ok);
    return ok ? stored : fallback;
}

void Defaults::setNumber(const QString &key, double value)
{
    m_settings->setValue(key, value);
    fileChanged();
}

QByteArray Defaults::data(const QString &key) const
{
    return m_settings->value(key).toByteArray();
}

void Defaults::setData(const QString &key, const QByteArray &value)
{
    m_settings->setValue(key, value);
    fileChanged();
}

QVariant Defaults::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    fileChanged();
}

bool Defaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void Defaults::remove(const QString &key)
{
    m_settings->remove(key);
    fileChanged();
}

void Defaults::fileChanged()
{
    DefaultsWriter::shared().requestSync();
}

QStringList Defaults::keys() const
{
    return m_settings->allKeys();
}
