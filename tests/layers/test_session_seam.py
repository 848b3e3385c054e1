"""Account-bound work reaches the session's services through the installed set, never around it.

The account session, the run centre, the automation bridge, the matching engine and the profile
document each have an application-wide instance (`X::shared()`). Only the shell that builds the
set (app/) and the set itself (services/session/) touch those instances; everything else goes
through `SessionServices::current...()` or a service it was handed, so a test that installs its
own set drives the same paths as the application. The account session is one for the
application: the services below the set (which the set's folder includes, so they cannot include
it) reach it as `AuthService::shared()`, screens only through `SessionServices::currentSession()`,
and no other name for it (an `AuthService::current()`) comes back. The run centre is one for the
application the same way: `RunCenter::shared()` below the set, `SessionServices::currentRuns()` above
it, and no installed `RunCenter::current()` that a shell's late deletion could put back.
"""
import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "lumenvale_Dorizozo")
SEAM_SERVICES = ["AuthService", "RunCenter", "ProfileDocument", "PythonBridgeService", "LLMMatchingService"]
ALLOWED_FOLDERS = ("app/", "services/session/")
# The account session's and the run centre's own instances are also for the services below the set.
ALLOWED_FOLDERS_OF = {"AuthService": ALLOWED_FOLDERS + ("services/",), "RunCenter": ALLOWED_FOLDERS + ("services/",)}
ACCOUNT_OTHER_NAME = re.compile(r"\b(AuthService|RunCenter)\s*::\s*(current|setCurrent)\b")
REACH = re.compile(r"\b(" + "|".join(SEAM_SERVICES) + r")\s*::\s*shared\b")
DEFINITION = re.compile(r"^\s*(\w+)\s*&\s*(\w+)\s*::\s*shared\s*\(\s*\)\s*$")
COMMENT_OR_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)


def blank(match):
    """The match with every character but its line breaks made a space, so lines keep their numbers."""
    return re.sub(r"[^\n]", " ", match.group(0))


def reaches_around(relative, text):
    """Yields "file:line: X::shared()" for each use of a seam service's own instance in the text."""
    code = COMMENT_OR_TEXT.sub(blank, text)
    lines = code.split("\n")
    for match in REACH.finditer(code):
        number = code.count("\n", 0, match.start()) + 1
        definition = DEFINITION.match(lines[number - 1])
        if definition and definition.group(1) == definition.group(2) == match.group(1):
            continue
        yield f"{relative}:{number}: {match.group(1)}::shared()"


def other_account_names(relative, text):
    """Yields "file:line: AuthService::name" for each use of another name of the account session."""
    code = COMMENT_OR_TEXT.sub(blank, text)
    for match in ACCOUNT_OTHER_NAME.finditer(code):
        number = code.count("\n", 0, match.start()) + 1
        yield f"{relative}:{number}: {match.group(1)}::{match.group(2)}"


def sources():
    """Yields (file relative to the app's folder, its text) for every header and source."""
    for folder, _, names in os.walk(ROOT):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as source:
                    yield os.path.relpath(path, ROOT).replace(os.sep, "/"), source.read()


class SessionSeamTest(unittest.TestCase):
    def test_only_the_shell_and_the_set_reach_the_application_instances(self):
        found = [hit for relative, text in sources() for hit in reaches_around(relative, text)
                 if not relative.startswith(ALLOWED_FOLDERS_OF.get(hit.split(": ")[1].split("::")[0], ALLOWED_FOLDERS))]
        if found:
            self.fail("account-bound services reached through shared() outside app/ and services/session/:\n  "
                      + "\n  ".join(found)
                      + "\nreach them through SessionServices::current...() (services/session/SessionServices.h)"
                        " or a service handed in; below the seam, AuthService::shared() or RunCenter::shared()")

    def test_the_account_session_has_no_other_name(self):
        found = [hit for relative, text in sources() for hit in other_account_names(relative, text)]
        if found:
            self.fail("the account session or the run centre reached by another name:\n  " + "\n  ".join(found)
                      + "\nscreens reach them through SessionServices::currentSession() and currentRuns(), the services"
                        " below the set through AuthService::shared() and RunCenter::shared()")

    def test_the_other_names_are_seen_in_code_only(self):
        cases = [
            ("a call", "auto &auth = AuthService::current();", ["f.cpp:1: AuthService::current"]),
            ("the installer split over its scope", "x();\nAuthService ::\n setCurrent(session);", ["f.cpp:2: AuthService::setCurrent"]),
            ("the run centre's installed name", "RunCenter::current().endSession();", ["f.cpp:1: RunCenter::current"]),
            ("a comment", "// AuthService::current() is gone", []),
            ("a text", 'log("AuthService::current");', []),
            ("the set's name", "SessionServices::currentSession();", []),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(list(other_account_names("f.cpp", text)), expected)

    def test_the_check_sees_calls_and_passes_over_definitions_comments_and_texts(self):
        cases = [
            ("a call", "auto &auth = AuthService::shared();", ["f.cpp:1: AuthService::shared()"]),
            ("a call split over its scope", "RunCenter ::\n    shared().endSession();", ["f.cpp:1: RunCenter::shared()"]),
            ("a function taken by address", "connect(&ProfileDocument::shared, x);", ["f.cpp:1: ProfileDocument::shared()"]),
            ("the definition", "PythonBridgeService &PythonBridgeService::shared()\n{", []),
            ("a comment", "// reached through AuthService::shared() before", []),
            ("a block comment", "/* LLMMatchingService::shared()\n */ int x;", []),
            ("a text", 'log("RunCenter::shared() is gone");', []),
            ("another class's instance", "AppSettings::shared().value(key);", []),
            ("a name that only ends alike", "MyAuthService::shared();", []),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(list(reaches_around("f.cpp", text)), expected)


if __name__ == "__main__":
    unittest.main()
