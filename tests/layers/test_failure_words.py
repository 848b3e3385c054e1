"""A failure reaches a founder's screen in the words of services/failure/FailureWords, never raw.

A backend error's description() or message, a file's errorString(), an automation error's
description or one of the bridge's own failure texts is for the log. The check finds a statement
that puts text on a founder's screen (a widget's text, a message box, a published error, message or
status, a run's failed outcome, a view model's failure step) and holds raw words, directly or
through a local variable it was kept in. The raw words may go into a Failure (Failure::because,
Failure::fromBackend ...): FailureWords keeps them for the log.
"""
import re
import unittest

from test_session_seam import sources

TRANSLATOR = "services/failure/"

LEXEME = re.compile(r'"(?:\\.|[^"\\\n])*"|//[^\n]*|/\*.*?\*/|[;{}]', re.S)

# Where a text becomes something a founder reads.
SINK = re.compile(
    r"\b(?:setText|setPlainText|setHtml|setInformativeText|setDetailedText|setToolTip|setWindowTitle)\s*\("
    r"|\bQMessageBox\s*(?:::\s*(?:warning|critical|information|question)\s*)?\("
    r"|\bset\w*(?:Error|Message|Status|Notice|Failure)\w*\s*\("
    r"|\b(?:present|report|show|mirror|fail|handle)\w*(?:Error|Failure|Notice|Run|Load|Bulk)\w*\s*\("
    r"|\bfail(?:ed|Write|Load)?\s*\("
    r"|\bm_\w*(?:[Ee]rror|[Mm]essage|[Ss]tatus|[Nn]otice|[Ff]ailure)\w*\s*=(?!=)"
    r"|(?:\.|->)\s*(?:failure|errorMessage|statusText)\s*=(?!=)"
    r"|\bRunEnd::Failed\b")
# Where a text goes to the log only.
LOG = re.compile(r"\b(?:printConsoleLine|printLine|printLabelingLine|m_logger\s*\.\s*\w+|qWarning|qDebug|qInfo|qCritical)\s*\(")
# Raw words of a failure.
RAW = re.compile(
    r"(?:\.|->)\s*(?:description|errorString)\s*\(\s*\)"
    r"|\berror\s*\(\s*\)\s*\.\s*(?:message|details)\b"
    r"|\b\w*[Ee]rror\s*(?:\.|->)\s*(?:message|details|description)\b"
    r'|"(?:Python environment setup failed|Virtual environment not initialized|Browser automation setup failed'
    r'|Could not find automation script|Automation script is not readable|User must be authenticated'
    r'|No process created|Process terminated with status)')
# A failure's detail handed to the translator's Failure, which keeps it for the log.
INTO_FAILURE = re.compile(r"\b(?:Automation)?Failure\s*::\s*\w+\s*\(")
KEPT = re.compile(r"^\s*(?:(?:const\s+)?(?:QString|auto)\s*&?\s+)?\*?\s*(\w+)\s*(?:\+?=|\{|\()(?!=)")
DECLARED = re.compile(r"^\s*(?:const\s+)?(?:QString|auto|std::optional<QString>)\s*&?\s+(\w+)\b")


def blank(text):
    return re.sub(r"[^\n]", " ", text)


def without_comments(text):
    """The source with comments blanked and line breaks kept; string literals stay."""
    return LEXEME.sub(lambda m: blank(m.group(0)) if m.group(0).startswith(("//", "/*")) else m.group(0), text)


def without_texts(text):
    """The statement with its string literals blanked."""
    return re.sub(r'"(?:\\.|[^"\\\n])*"', lambda m: blank(m.group(0)), text)


def without_failure_arguments(text):
    """The statement with the arguments of every Failure::...( ) blanked."""
    out = text
    for match in INTO_FAILURE.finditer(text):
        depth, index = 1, match.end()
        while index < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[index], 0)
            index += 1
        out = out[:match.end()] + blank(text[match.end():index - 1]) + out[index - 1:]
    return out


def statements(code):
    """(offset, text, depth) for each stretch between two of ; { }."""
    depth, start = 0, 0
    for match in LEXEME.finditer(code):
        c = match.group(0)
        if c not in (";", "{", "}"):
            continue
        yield start, code[start:match.start()], depth
        depth += 1 if c == "{" else -1 if c == "}" else 0
        start = match.end()


def raw_on_screen(relative, text):
    """Yields "file:line: statement" for each raw failure text that reaches a founder's screen."""
    code = without_comments(text)
    # Local names holding raw words, and the depth of the block each was declared in.
    tainted, declared = {}, {}
    for offset, statement, depth in statements(code):
        # The end of a block forgets the names declared in it.
        tainted = {name: at for name, at in tainted.items() if at <= depth}
        declared = {name: at for name, at in declared.items() if at <= depth}
        declaration = DECLARED.match(statement)
        if declaration:
            declared[declaration.group(1)] = depth
        visible = without_failure_arguments(statement)
        raw = RAW.search(visible)
        names = [name for name in tainted if re.search(r"\b%s\b" % re.escape(name), visible)]
        if SINK.search(without_texts(visible)) and (raw or names):
            at = RAW.search(visible).start() if raw else re.search(r"\b%s\b" % re.escape(names[0]), visible).start()
            line = code.count("\n", 0, offset + at) + 1
            yield f"{relative}:{line}: {' '.join(statement.split())[:160]}"
            continue
        kept = KEPT.match(statement)
        if kept and (raw or names) and not LOG.search(without_texts(visible)):
            tainted[kept.group(1)] = declared.get(kept.group(1), depth)


class FailureWordsTest(unittest.TestCase):
    def test_no_raw_failure_text_reaches_a_screen(self):
        found = [hit for relative, text in sources() if not relative.startswith(TRANSLATOR)
                 for hit in raw_on_screen(relative, text)]
        if found:
            self.fail("raw failure words on a founder's screen:\n  " + "\n  ".join(found)
                      + "\nword the failure with FailureWords::say (services/failure/FailureWords.h) and hand the raw"
                        " words to its Failure, which logs them")

    def test_the_check_finds_planted_raw_words_and_passes_the_translator_and_the_log(self):
        cases = [
            ("a description on a label", "void f() {\n  label->setText(error.description());\n}", [2]),
            ("a prefix and a description published", 'void f() {\n  setErrorMessage(QStringLiteral("Failed to load: ") + r.error().description());\n}', [2]),
            ("a server message in a member", "void f() {\n  m_errorMessage = answer.error().message;\n}", [2]),
            ("Qt's error string in a box", "void f() {\n  QMessageBox::warning(this, t, file.errorString());\n}", [2]),
            ("kept in a local first", 'void f() {\n  const QString text = QStringLiteral("x: ") + error.description();\n  m_logger.error(text);\n'
                                      "  setLastError(text);\n}", [4]),
            ("kept in an outer local inside a block", "void f() {\n  QString failure;\n  if (!answer.ok()) {\n"
                                                       "    failure = answer.error().description();\n  }\n"
                                                       '  setStatusFailure(QStringLiteral("Not changed: ") + failure);\n}', [6]),
            ("a bridge failure text", 'void f() {\n  handleProcessError(QStringLiteral("No process created"));\n}', [2]),
            ("an automation error's description", "void f() {\n  handleProcessError(result.error.description);\n}", [2]),
            ("a failed run's outcome", "RunOutcome f() {\n  return {RunEnd::Failed, prefix + result.error->description()};\n}", [2]),
            ("into the translator", "void f() {\n  setError(FailureWords::say({.failed = t}, Failure::fromBackend(error)));\n"
                                    "  setError(FailureWords::say({}, Failure::because(Failure::Cause::Internal, e.description())));\n}", []),
            ("to the log", 'void f() {\n  printConsoleLine(QStringLiteral("x: ") + error.description());\n'
                           '  m_logger.error(QStringLiteral("Failed: %1").arg(error.errorString()));\n}', []),
            ("a local kept for the log only", "void f() {\n  const QString detail = error.description();\n  printConsoleLine(detail);\n}\n"
                                              "void g() {\n  setError(detail);\n}", []),
            ("a comment", "// setText(error.description());\nvoid f() {}", []),
        ]
        for name, text, lines in cases:
            with self.subTest(name):
                self.assertEqual([int(hit.split(":")[1]) for hit in raw_on_screen("f.cpp", text)], lines)


if __name__ == "__main__":
    unittest.main()
