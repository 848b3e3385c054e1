// The registry of open popups (sheets and dialogs), so that all of them can be closed at once,
// for example when the application terminates.
#pragma once

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QWidget;

// What a registered popup offers the registry.
class PopupRegistrable
{
public:
    virtual ~PopupRegistrable() = default;
    virtual QString id() const = 0;
    virtual void close() = 0;
};

class PopupRegistration : public PopupRegistrable
{
public:
    PopupRegistration(QString id, std::function<void()> closeAction);
    QString id() const override { return m_id; }
    void close() override;

private:
    const QString m_id;
    const std::function<void()> m_closeAction;
};

class PopupManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isClosingAllPopups READ isClosingAllPopups NOTIFY isClosingAllPopupsChanged)
public:
    static inline const QString AllPopupsClosed = QStringLiteral("AllPopupsClosed");
    static inline const QString AppWillTerminate = QStringLiteral("AppWillTerminate");

    static PopupManager &shared();

    const QMap<QString, QSharedPointer<PopupRegistrable>> &registeredPopups() const { return m_registeredPopups; }
    bool isClosingAllPopups() const { return m_isClosingAllPopups; }

    QSharedPointer<PopupRegistration> registerPopup(const QString &id, std::function<void()> closeAction);
    void unregisterPopup(const QString &id);
    void closeAllPopups(const QString &reason);

    // Registers the popup under id while it is shown (at once if it is already visible) and
    // unregisters it when it is hidden or destroyed; closing it from the registry closes the widget.
    void trackPopup(QWidget *popup, const QString &id);

Q_SIGNALS:
    void registeredPopupsChanged();
    void isClosingAllPopupsChanged();

private:
    PopupManager();
    void setClosingAllPopups(bool closing);

    QMap<QString, QSharedPointer<PopupRegistrable>> m_registeredPopups;
    bool m_isClosingAllPopups = false;
};
