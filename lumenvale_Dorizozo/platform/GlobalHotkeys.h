// System-wide hot keys under X11: grabs key combinations on the root window through a display
// connection of its own and reports their presses; a combination that another program holds
// is refused with a reason instead of ending the process.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;
struct _XDisplay;

class GlobalHotkeys : public QObject
{
    Q_OBJECT
public:
    // A key and its modifiers in X11 terms, read from QKeySequence text such as "Meta+Shift+A".
    struct Combination
    {
        unsigned long keysym = 0;
        unsigned int modifiers = 0; // ShiftMask, ControlMask, Mod1Mask (Alt), Mod4Mask (Meta)
        QString text;               // the sequence in QKeySequence's portable form
    };

    enum class Outcome { Grabbed, HeldElsewhere, Invalid, NoDisplay };

    // The combination, or nothing with the reason in *problem. A hot key needs exactly one key
    // and at least one modifier: a bare key grabbed system-wide would swallow typing.
    static std::optional<Combination> parse(const QString &sequenceText, QString *problem);

    // Connects to the named display; an empty name means $DISPLAY.
    explicit GlobalHotkeys(const QString &displayName = {}, QObject *parent = nullptr);
    ~GlobalHotkeys() override;

    bool isConnected() const { return m_display != nullptr; }

    // Grabs the combination under `id` (releasing what `id` held before), with the Caps Lock
    // and Num Lock variants. On failure *problem says why, naming the combination.
    Outcome grab(int id, const QString &sequenceText, QString *problem);
    void release(int id);
    bool isGrabbed(int id) const { return m_grabs.contains(id); }

Q_SIGNALS:
    void activated(int id);

private:
    struct Grab
    {
        int keycode = 0;
        unsigned int modifiers = 0;
    };

    QList<unsigned int> lockVariants() const;
    void ungrab(const Grab &grab);
    void readEvents();

    _XDisplay *m_display = nullptr;
    unsigned long m_root = 0;
    unsigned int m_numLockMask = 0;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, Grab> m_grabs;
};
