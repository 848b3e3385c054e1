// Tells a screen's show and hide events that are the founder navigating from those that are not:
// a spontaneous show or hide (the window minimised, restored, moved to another desktop) and a
// second show or hide in a row change nothing.
#pragma once

class QHideEvent;
class QShowEvent;

class NavigationPresence
{
public:
    // True when this show is the screen appearing.
    bool appears(const QShowEvent *event);
    // True when this hide is the screen going away.
    bool disappears(const QHideEvent *event);

private:
    bool m_shown = false;
};
