// The app-wide services a signed-in shell works with: the automation bridge, the matching
// engine, the run centre, the founder's profile document, the home of the typing not saved yet,
// and the account session. The shell installs its set for as long as it lives; its screens and
// the runs they start reach the services through current...(). A test fills the parts it
// replaces (a bridge on its scripts, an engine on its AI stand-in); the rest are the
// application's own. The account session is one for the application, which a test signs its
// founders in and out of: screens reach it through currentSession() alone.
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
    RunCenter *runs = nullptr;
    ProfileDocument *profile = nullptr;
    UnsavedWork *unsaved = nullptr;

    // The installed set's services, the application's own where the set has none.
    static PythonBridgeService &currentBridge();
    static LLMMatchingService &currentMatching();
    // The application's account session.
    static AuthService &currentSession();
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
