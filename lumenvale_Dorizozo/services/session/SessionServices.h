// The app-wide services a signed-in shell works with: the automation bridge, the matching
// engine, the founder's profile document, the home of the typing not saved yet, the run centre
// and the account session. The shell installs its set for as long as it lives; its screens and
// the runs they start reach the services through current...(). A test fills the parts it
// replaces (a bridge on its scripts, an engine on its AI stand-in); the rest are the
// application's own. The account session and the run centre are one each for the application,
// which a test signs its founders in and out of and runs its runs in: screens reach them through
// currentSession() and currentRuns() alone, so a shell that replaces another never finds the
// earlier one's put back.
#pragma once

class AuthService;
class LLMMatchingService;
class ProfileDocument;
class PythonBridgeService;
class RunCenter;
class UnsavedWork;

struct SessionServices
{
    PythonBridgeService *bridge = nullptr;
    LLMMatchingService *matching = nullptr;
    ProfileDocument *profile = nullptr;
    UnsavedWork *unsaved = nullptr;

    // The installed set's services, the application's own where the set has none.
    static PythonBridgeService &currentBridge();
    static LLMMatchingService &currentMatching();
    // The application's account session.
    static AuthService &currentSession();
    // The application's run centre.
    static RunCenter &currentRuns();
    static ProfileDocument &currentProfileDocument();
    static UnsavedWork &currentUnsavedWork();
};

// Installs a set of services for its lifetime and puts back the one before when it ends.
class SessionServicesScope
{
public:
    explicit SessionServicesScope(const SessionServices &services);
    ~SessionServicesScope();
    SessionServicesScope(const SessionServicesScope &) = delete;
    SessionServicesScope &operator=(const SessionServicesScope &) = delete;

private:
    static void install(const SessionServices &services);

    SessionServices m_previous;
};
