/*
 * Turns hot key text into X11 keycodes and modifier masks, grabs them on the root window and emits
 * activated() when they are pressed. grab() drops what the id held, parses the text, sends one
 * request per lock-key state and waits for the server's verdict under an error trap; only an
 * accepted grab enters m_grabs. Presses arrive on the private connection, where a socket notifier
 * starts readEvents(), which matches them against m_grabs. With no display open, m_display stays
 * null and grab() reports NoDisplay.
 */
#include "platform/GlobalHotkeys.h"

#include <QKeySequence>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Xlib's default error handler ends the process. While a request of ours is in flight this
// trap records its errors instead and hands every other connection's errors on unchanged.
class GlobalHotkeysErrorTrap
{
public:
    explicit GlobalHotkeysErrorTrap(Display *display)
    {
        s_display = display;
        s_errorCode = 0;
        s_previous = XSetErrorHandler(&GlobalHotkeysErrorTrap::handle);
    }
    ~GlobalHotkeysErrorTrap()
    {
        // Errors arrive asynchronously, so call sync() before the trap goes; a late one would
        // reach the previous handler, which may end the process.
        XSetErrorHandler(s_previous);
        s_display = nullptr;
    }
    GlobalHotkeysErrorTrap(const GlobalHotkeysErrorTrap &) = delete;
    GlobalHotkeysErrorTrap &operator=(const GlobalHotkeysErrorTrap &) = delete;

    // Waits until the server has answered everything sent so far; the first error, or 0.
    int sync()
    {
        XSync(s_display, False);
        return s_errorCode;
    }

private:
    static int handle(Display *display, XErrorEvent *event)
    {
        if (display != s_display)
            return s_previous ? s_previous(display, event) : 0;
        // Keeps the first error only, since one refused combination can fail for several lock
        // variants.
        if (!s_errorCode)
            s_errorCode = event->error_code;
        return 0;
    }

    // Static because Xlib's handler is a plain function without a user pointer; hence only one
    // trap may exist at a time.
    static inline Display *s_display = nullptr;
    static inline int s_errorCode = 0;
    static inline XErrorHandler s_previous = nullptr;
};

unsigned int x11Modifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    return mask;
}

// Letters map to the lower-case keysym, digits and F keys by offset: Qt::Key_C gives XK_a + 2,
// which is XK_c.
unsigned long keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    // Other keys go by name, first as Qt spells it and then in lower case: "Space" is unknown to
    // Xlib, "space" is found.
    const QByteArray name = QKeySequence(key).toString(QKeySequence::PortableText).toLatin1();
    KeySym keysym = XStringToKeysym(name.constData());
    if (keysym == NoSymbol)
        keysym = XStringToKeysym(name.toLower().constData());
    return keysym;
}

unsigned int numLockMaskOf(Display *display)
{
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return Mod2Mask;
    unsigned int mask = 0;
    // The map has eight rows of max_keypermod keycodes, one row per modifier bit; Num Lock in row
    // 4 gives 1u << 4 = 16, which is Mod2Mask. A zero numLock must skip the search because unused
    // slots hold 0 and would match.
    for (int modifier = 0; modifier < 8 && numLock; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

} // namespace

std::optional<GlobalHotkeys::Combination> GlobalHotkeys::parse(const QString &sequenceText, QString *problem)
{
    const QKeySequence sequence = QKeySequence::fromString(sequenceText.trimmed(), QKeySequence::PortableText);
    // Text such as "Ctrl+K, Ctrl+C" counts 2 and empty text 0; the count is tested first so that
    // sequence[0] exists.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) {
        *problem = QStringLiteral("\"%1\" is not one key combination").arg(sequenceText);
        return std::nullopt;
    }
    const QKeyCombination combination = sequence[0];
    Combination result;
    result.modifiers = x11Modifiers(combination.keyboardModifiers());
    result.keysym = keysymOf(combination.key());
    result.text = sequence.toString(QKeySequence::PortableText);
    if (result.keysym == NoSymbol) {
        *problem = QStringLiteral("\"%1\" names a key that X11 does not know").arg(sequenceText);
        return std::nullopt;
    }
    if (result.modifiers == 0) {
        *problem = QStringLiteral("\"%1\" has no modifier; a global hot key needs at least one").arg(sequenceText);
        return std::nullopt;
    }
    return result;
}

GlobalHotkeys::GlobalHotkeys(const QString &displayName, QObject *parent)
    : QObject(parent)
{
    const QByteArray name = displayName.toLocal8Bit();
    m_display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!m_display)
        return;
    m_root = DefaultRootWindow(m_display);
    m_numLockMask = numLockMaskOf(m_display);
    // Without this a held key repeats as release-press pairs and would fire again and again.
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &GlobalHotkeys::readEvents);
}

GlobalHotkeys::~GlobalHotkeys()
{
    if (!m_display)
        return;
    for (const Grab &grab : std::as_const(m_grabs))
        ungrab(grab);
    // The notifier must go before the connection closes the descriptor it watches.
    delete m_notifier;
    XCloseDisplay(m_display);
}

// X11 matches modifiers exactly, so a grab without the lock bits would miss presses made while
// Caps Lock or Num Lock is on.
QList<unsigned int> GlobalHotkeys::lockVariants() const
{
    return {0u, static_cast<unsigned int>(LockMask), m_numLockMask, LockMask | m_numLockMask};
}

GlobalHotkeys::Outcome GlobalHotkeys::grab(int id, const QString &sequenceText, QString *problem)
{
    release(id);
    if (!m_display) {
        *problem = QStringLiteral("no X11 display");
        return Outcome::NoDisplay;
    }
    const std::optional<Combination> combination = parse(sequenceText, problem);
    if (!combination)
        return Outcome::Invalid;
    const Grab wanted{XKeysymToKeycode(m_display, combination->keysym), combination->modifiers};
    // Keycode 0 is AnyKey to XGrabKey, so passing it on would grab the whole keyboard.
    if (wanted.keycode == 0) {
        *problem = QStringLiteral("%1: this keyboard has no such key").arg(combination->text);
        return Outcome::Invalid;
    }
    GlobalHotkeysErrorTrap trap(m_display);
    for (const unsigned int variant : lockVariants())
        XGrabKey(m_display, wanted.keycode, wanted.modifiers | variant, m_root, True, GrabModeAsync, GrabModeAsync);
    if (trap.sync() != 0) {
        // Some variants may have been granted before one was refused; they are given back so that
        // no half-working hot key remains.
        ungrab(wanted);
        trap.sync();
        *problem = QStringLiteral("%1 is already taken by another program").arg(combination->text);
        return Outcome::HeldElsewhere;
    }
    m_grabs.insert(id, wanted);
    // XSync may have read events that the socket notifier will not announce again.
    QTimer::singleShot(0, this, &GlobalHotkeys::readEvents);
    return Outcome::Grabbed;
}

void GlobalHotkeys::release(int id)
{
    const auto found = m_grabs.constFind(id);
    if (found == m_grabs.cend())
        return;
    const Grab grab = *found;
    m_grabs.erase(found);
    GlobalHotkeysErrorTrap trap(m_display);
    ungrab(grab);
    trap.sync();
}

void GlobalHotkeys::ungrab(const Grab &grab)
{
    for (const unsigned int variant : lockVariants())
        XUngrabKey(m_display, grab.keycode, grab.modifiers | variant, m_root);
    XFlush(m_display);
}

void GlobalHotkeys::readEvents()
{
    const unsigned int lockBits = LockMask | m_numLockMask;
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress)
            continue;
        // Caps Lock and Num Lock are masked out to match the stored modifiers: Meta+Shift with Num
        // Lock on Mod2 arrives as 64 + 1 + 16 = 81 and becomes 65.
        const unsigned int modifiers = event.xkey.state & ~lockBits;
        for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
            if (it->keycode == static_cast<int>(event.xkey.keycode) && it->modifiers == modifiers)
                Q_EMIT activated(it.key());
        }
    }
}
