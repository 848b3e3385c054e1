// Small persistent client state (the user-defaults store): flags, texts, numbers and blobs
// under plain keys, kept in the application's QSettings file. The values are read from a copy
// held here, and every change is written to the file by DefaultsWriter's worker, in order: the
// file holds large lists, and a settings object waits for any other one in the process while
// that one writes the file, so the main thread never uses one.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

class Defaults
{
public:
    static Defaults &standard();

    bool flag(const QString &key, bool fallback = false) const;
    void setFlag(const QString &key, bool value);

    QString text(const QString &key, const QString &fallback = {}) const;
    void setText(const QString &key, const QString &value);

    qint64 integer(const QString &key, qint64 fallback = 0) const;
    void setInteger(const QString &key, qint64 value);

    double number(const QString &key, double fallback = 0.0) const;
    void setNumber(const QString &key, double value);

    QByteArray data(const QString &key) const;
    void setData(const QString &key, const QByteArray &value);

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    void setValue(const QString &key, const QVariant &value);

    bool contains(const QString &key) const;
    void remove(const QString &key);
    QStringList keys() const;

    // A settings object of its own over the same file, for another thread: a QSettings object
    // is used by one thread, while all of them in the process share the file's contents.
    static std::unique_ptr<QSettings> openSettings();

    // What DefaultsWriter's worker stored (value) or removed (none) under key, for the reads here.
    void noteStored(const QString &key, const std::optional<QVariant> &value);

private:
    static inline const QString organization = QStringLiteral("lumenvale");
    static inline const QString application = QStringLiteral("Dorizozo");

    Defaults();

    mutable std::mutex m_mutex;
    QMap<QString, QVariant> m_values;
};
