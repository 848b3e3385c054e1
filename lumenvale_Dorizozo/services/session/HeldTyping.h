// One place of the founder's typing as its screen sees it: what is typed goes to the session's
// home of unsaved work, what the home holds comes back into the screen (when the screen is built
// again, and when kept typing returns at a sign-in), and the screen's field is cleared when the
// home lets the typing go without the screen asking (a discard at a quit or a sign-out, or the
// account's session ending, which keeps it for that account).
#pragma once

#include "services/session/UnsavedWork.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include <functional>

class HeldTyping : public QObject
{
    Q_OBJECT
public:
    using Restore = std::function<void(const QJsonValue &typed)>;
    using Clear = std::function<void()>;

    // restore puts held typing back into the screen's fields; clear empties them.
    HeldTyping(UnsavedWork::Place place, Restore restore, Clear clear, QObject *parent);

    const UnsavedWork::Place &place() const { return m_place; }
    // Another place for the typing to come (an edit of another message); nothing typed moves.
    void setPlace(UnsavedWork::Place place);
    // The typing as it stands: an empty text, null or an empty object releases it.
    void hold(const QJsonValue &typed);
    // Saved, sent or given up by the founder: the home no longer holds it.
    void release();
    // Puts back what the home holds at this place; false when it holds nothing there.
    bool bringBack();

private:
    // The home the session's services give now; a new one is followed from then on.
    UnsavedWork &home();
    void followHome();

    // The home last reached, whose changes are followed.
    QPointer<UnsavedWork> m_home;
    UnsavedWork::Place m_place;
    Restore m_restore;
    Clear m_clear;
    // The home holds this place's typing as the screen handed it over.
    bool m_holding = false;
};
