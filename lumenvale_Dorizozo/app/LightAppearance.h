// Every screen is drawn in the light appearance, whatever the desktop's theme: one style and
// one palette for the whole application (the app, the tests and the screen renderer), with the
// same thin scroll bars everywhere.
#pragma once

class LightAppearance
{
public:
    static void apply();
};
