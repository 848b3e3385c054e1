"""A failure reaches a founder's screen in the words of services/failure/FailureWords, never raw.

A backend error's description() or message, a file's errorString(), an automation error's
description or one of the bridge's own failure texts is for the log. The check finds a statement
that puts text on a founder's screen (a widget's text, a message box, a published error, message or
status, a run's failed outcome, a view model's failure step) and holds raw words, directly or
through a local variable it was kept in. The raw words may go into a Failure (Failure::because,
Failure::fromBackend ...): FailureWords keeps them for the log.

In the screen layers, and in the services that word the sign-in, the profile and the automation,
the check is strict: raw words go only into a log statement, a Failure or a new typed error
(BackendError::..., DecodeError{...}, AutomationResult::failure(...), which a later Failure takes as
it is), never into a member, a struct's field, a returned text or another function's parameter,
where the next reader cannot tell them from words a founder may read.

The types are the first line: a Failure's technical words are private to FailureLog, a refusal in
the founder's words is a string literal, and a screen's failed load takes only FailureWords'
sentence (tests/layers/probes). This check is the second line, for the texts the types do not hold.
"""
import re
import unittest

from test_session_seam import sources

# The translator, and the mapping of the automation's own failure texts to its causes.
TRANSLATOR = ("services/failure/", "services/automation/AutomationFailure.")
# The code that makes what a founder reads: the screen layers, the app's windows, the CSV upload's
# view model and the runs' outcomes below them, and the sign-in, profile and automation services
# whose texts the screens show. In it raw words may go nowhere but the log, a Failure or a typed
# error.
SCREEN_LAYERS = ("app/", "features/", "ui/", "services/research/CSVUpload", "services/runs/", "services/profile/", "services/auth/",
                 "services/automation/")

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
# Where a text goes to the log only; an analytics event's properties go to the events file.
LOG = re.compile(r"\b(?:print\w*Line|FailureLog\s*::\s*\w+|printInvestorTableError|m_logger\s*\.\s*\w+|logger\s*\.\s*\w+|\w*[Ll]og\s*\(\s*\)\s*\.\s*\w+"
                 r"|logEvent|qWarning|qDebug|qInfo|qCritical)\s*\(")
# Raw words of a failure.
RAW = re.compile(
    r"(?:\.|->)\s*(?:description|errorString)\s*\(\s*\)"
    r"|\berror\s*\(\s*\)\s*\.\s*(?:message|details)\b"
    r"|\b\w*[Ee]rror\s*(?:\.|->)\s*(?:message|details|description)\b"
    r"|(?:\.|->)\s*what\s*\(\s*\)"
    r'|(?:\btoObject\s*\(\s*\)\s*(?:\.\s*value\s*\(|\[)|\[)\s*(?:QStringLiteral|QLatin1String(?:View)?)?\s*\(?\s*u?"(?:message|msg|error_description|details|hint)"' 
    r'|"(?:Python environment setup failed|Virtual environment not initialized|Browser automation setup failed'
    r'|Could not find automation script|Automation script is not readable|User must be authenticated'
    r'|No process created|Process terminated with status)')
# A failure's detail handed to the translator's Failure, which keeps it for the log.
INTO_FAILURE = re.compile(r"\b(?:Automation)?Failure\s*::\s*\w+\s*\(")
# Where raw words may go in the screen layers besides the log: a Failure, the translator, or a
# typed error that stays raw until a Failure takes it.
KEEPS_RAW = re.compile(r"\b(?:(?:Automation)?Failure\s*::\s*\w+\s*\(|FailureWords\s*::\s*\w+\s*\(|BackendError\s*::\s*\w+\s*\("
                       r"|DecodeError\s*\{|AutomationError\s*\{|AutomationResult\s*::\s*failure\s*\(|ScriptFailureCause\s*::\s*failure\s*\()")
KEPT = re.compile(r"^\s*(?:(?:const\s+)?(?:QString|auto)\s*&?\s+)?\*?\s*(?!(?:if|while|for|switch|return|co_return)\b)(\w+)\s*(?:\+?=|\{|\()(?!=)")
DECLARED = re.compile(r"^\s*(?:const\s+)?(?:QString|auto|std::optional<QString>)\s*&?\s+(\w+)\b")


def blank(text):
    return re.sub(r"[^\n]", " ", text)


def without_comments(text):
    """The source with comments blanked and line breaks kept; string literals stay."""
    return LEXEME.sub(lambda m: blank(m.group(0)) if m.group(0).startswith(("//", "/*")) else m.group(0), text)


def without_texts(text):
    """The statement with its string literals blanked."""
    return re.sub(r'"(?:\\.|[^"\\\n])*"', lambda m: blank(m.group(0)), text)


def without_arguments(text, call):
    """The statement with the arguments of every match of call, which ends on its ( or {, blanked."""
    out = text
    for match in call.finditer(text):
        opener = text[match.end() - 1]
        closer = {"(": ")", "{": "}"}[opener]
        depth, index = 1, match.end()
        while index < len(text) and depth:
            depth += {opener: 1, closer: -1}.get(text[index], 0)
            index += 1
        out = out[:match.end()] + blank(text[match.end():index - 1]) + out[index - 1:]
    return out


def without_failure_arguments(text):
    """The statement with the arguments of every Failure::...( ) blanked."""
    return without_arguments(text, INTO_FAILURE)


# Words before a { that opens a block, not a list of values.
BLOCK_WORDS = {"else", "do", "try", "mutable", "noexcept", "const", "override", "final", "namespace"}
INIT_WORDS = {"return", "co_return", "co_yield"}


def opens_values(code, at, statement, inside_values):
    """Whether the { at code[at] starts a list of values (QStringList{a, b}, return {x, y}) rather
    than a block, so that a call whose arguments hold one stays one statement."""
    before = code[:at].rstrip()
    if not before:
        return False
    last = before[-1]
    if last in "(,=":
        return True
    if last == "{":
        return inside_values
    if not (last.isalnum() or last in "_>"):
        return False
    word = re.search(r"\w*$", before).group(0)
    if word in INIT_WORDS:
        return True
    if word in BLOCK_WORDS or re.search(r"->\s*[\w:<>, ]+$", before):
        return False
    return not re.match(r"\s*(?:template\s*<.*>\s*)?(?:struct|class|union|enum|namespace|extern)\b", statement, re.S)


def statements(code):
    """(offset, text, depth) for each stretch between two of ; { } that are not inside a list of
    values; depth counts the blocks around it."""
    depth, start, braces = 0, 0, []
    for match in LEXEME.finditer(code):
        c = match.group(0)
        if c not in (";", "{", "}"):
            continue
        if c == "{" and opens_values(code, match.start(), code[start:match.start()], bool(braces) and braces[-1]):
            braces.append(True)
            continue
        if c == "}" and braces and braces[-1]:
            braces.pop()
            continue
        yield start, code[start:match.start()], depth
        if c == "{":
            braces.append(False)
            depth += 1
        elif c == "}":
            if braces:
                braces.pop()
            depth -= 1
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


def only_tested(statement, name):
    """The statement with the tests of whether name holds words (name.isEmpty(), if (name)) blanked:
    they read the words without passing them on."""
    statement = re.sub(r"\b%s\s*(?:\.|->)\s*isEmpty\s*\(\s*\)" % re.escape(name), lambda m: blank(m.group(0)), statement)
    return re.sub(r"^(\s*(?:else\s+)?(?:if|while)\s*\(\s*!?\s*)%s(\s*\)\s*)$" % re.escape(name),
                  lambda m: m.group(1) + blank(name) + m.group(2), statement)


ASSIGNED = re.compile(r"^\s*(\w+)\s*\+?=(?!=)")


def raw_words_kept(relative, text):
    """Yields "file:line: statement" for each raw failure text that goes anywhere but the log, a
    Failure or a typed error: a member, a field, a returned text, another function's parameter."""
    code = without_comments(text)
    # Local names holding raw words, and the depth of the block each was declared in.
    tainted, declared = {}, {}
    for offset, statement, depth in statements(code):
        tainted = {name: at for name, at in tainted.items() if at <= depth}
        declared = {name: at for name, at in declared.items() if at <= depth}
        declaration = DECLARED.match(statement)
        if declaration:
            declared[declaration.group(1)] = depth
        visible = without_arguments(without_arguments(statement, KEEPS_RAW), LOG)
        raw = RAW.search(visible)
        words = without_texts(visible)
        names = [name for name in tainted if re.search(r"\b%s\b" % re.escape(name), only_tested(words, name))]
        if not (raw or names):
            continue
        # Kept in a local: where the local goes next is what counts.
        assigned = ASSIGNED.match(statement)
        local = declaration.group(1) if declaration else assigned.group(1) if assigned and assigned.group(1) in declared else None
        if local:
            tainted[local] = declared[local]
            continue
        at = raw.start() if raw else re.search(r"\b%s\b" % re.escape(names[0]), only_tested(words, names[0])).start()
        line = code.count("\n", 0, offset + at) + 1
        yield f"{relative}:{line}: {' '.join(statement.split())[:160]}"


class FailureWordsTest(unittest.TestCase):
    def assert_lines_found(self, check, cases):
        """Each case is (name, planted source, the lines check must find in it)."""
        for name, text, lines in cases:
            with self.subTest(name):
                self.assertEqual([int(hit.split(":")[1]) for hit in check("f.cpp", text)], lines)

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
            ("an exception's words on a label", "void f() {\n  try {\n    g();\n  } catch (const std::exception &e) {\n"
                                                "    label->setText(QString::fromUtf8(e.what()));\n  }\n}", [5]),
            ("a server's message read from its JSON", 'void f() {\n  setErrorMessage(reply.toObject().value(QStringLiteral("message")).toString());\n}', [2]),
            ("into the translator", "void f() {\n  setError(FailureWords::say({.failed = t}, Failure::fromBackend(error)));\n"
                                    "  setError(FailureWords::say({}, Failure::because(Failure::Cause::Internal, e.description())));\n}", []),
            ("to the log", 'void f() {\n  printConsoleLine(QStringLiteral("x: ") + error.description());\n'
                           '  m_logger.error(QStringLiteral("Failed: %1").arg(error.errorString()));\n}', []),
            ("a local kept for the log only", "void f() {\n  const QString detail = error.description();\n  printConsoleLine(detail);\n}\n"
                                              "void g() {\n  setError(detail);\n}", []),
            ("a comment", "// setText(error.description());\nvoid f() {}", []),
            ("a log call over lines with a list of values", 'void f() {\n  printConsoleLine(QStringLiteral("%1: %2").arg(QStringList{a, b}.join(u\',\'),\n'
                                                            "                   rows.error().description()));\n  setError(x);\n}", []),
        ]
        self.assert_lines_found(raw_on_screen, cases)

    def test_raw_failure_words_in_the_screen_layers_go_only_to_the_log_a_failure_or_a_typed_error(self):
        found = [hit for relative, text in sources() if relative.startswith(SCREEN_LAYERS) and not relative.startswith(TRANSLATOR)
                 for hit in raw_words_kept(relative, text)]
        if found:
            self.fail("raw failure words kept where a screen may read them:\n  " + "\n  ".join(found)
                      + "\nlog them, or carry a Failure (services/failure/Failure.h) to where FailureWords says the sentence")

    def test_the_strict_check_finds_raw_words_kept_and_passes_the_log_a_failure_and_a_typed_error(self):
        cases = [
            ("a description in a struct's field", "void f() {\n  Outcome outcome;\n  outcome.detail = answer.error().description();\n}", [3]),
            ("a description in a brace-initialised struct", "Outcome f() {\n  return Outcome{false,\n    answer.error().description()};\n}", [3]),
            ("a description returned as text", "QString f() {\n  if (!reply)\n    return reply.error().description();\n  return {};\n}", [3]),
            ("a description co-returned", "QCoro::Task<std::optional<QString>> f() {\n  co_return written.error().description();\n}", [2]),
            ("a description passed to a function", "void f() {\n  setInboxSetupState(State::CheckFailed, answer.error().description());\n}", [2]),
            ("a description in a member", "void f() {\n  m_detail = answer.error().description();\n}", [2]),
            ("Qt's words through an out parameter", "bool f(QString *error) {\n  *error = parseError.errorString();\n  return false;\n}", [2]),
            ("a local passed on", "void f() {\n  QString detail;\n  if (!answer) {\n    detail = answer.error().description();\n  }\n"
                                  "  if (!detail.isEmpty())\n    report(detail);\n}", [7]),
            ("a bridge text in a constant", 'static const QString signedOut = QStringLiteral("User must be authenticated");', [1]),
            ("an automation error passed on", "void f() {\n  self->setProcessingState(error, result.error.description);\n}", [2]),
            ("an exception's words returned", "QString f() {\n  try {\n    g();\n  } catch (const std::exception &e) {\n"
                                              "    return QString::fromUtf8(e.what());\n  }\n  return {};\n}", [5]),
            ("a server's message in a member", 'void f() {\n  m_reason = body[QStringLiteral("message")].toString();\n}', [2]),
            ("into FailureLog and an automation error", "void f() {\n  FailureLog::print(QStringLiteral(\"x: \"), failure);\n"
                                                        "  *error = AutomationError{{}, -1, process.errorString()};\n"
                                                        '  const QString state = info.value(QStringLiteral("message")).toString();\n}', []),
            ("to the log, tested and logged from a local", "void f() {\n  const QString detail = answer.error().description();\n"
                                                           "  if (!detail.isEmpty())\n    m_logger.error(detail);\n"
                                                           '  uploadLog().error(QStringLiteral("x: %1").arg(file.errorString()));\n'
                                                           '  printResultsLine(QStringLiteral("x"), QStringLiteral("y: ") + detail);\n}', []),
            ("a log call over lines with a list of values", 'void f() {\n  printConsoleLine(QStringLiteral("%1: %2").arg(QStringList{a, b}.join(u\',\'),\n'
                                                            "                   rows.error().description()));\n}", []),
            ("into a Failure and the translator", "void f() {\n  const Failure failure = Failure::fromBackend(answer.error());\n"
                                                  '  fail(FailureWords::notSignedIn(retry, QStringLiteral("User must be authenticated.")));\n'
                                                  "  return Failure::because(Failure::Cause::Internal, e.description());\n}", []),
            ("into a typed error", "Decoded<Row> f() {\n  if (!rows)\n    co_return BackendError::decoding(rows.error().description());\n"
                                   "  return Decoded<Row>(DecodeError{DecodeError::Kind::DataCorrupted, {},\n    rows.error().description()});\n}", []),
            ("a block after a lambda's return type", "void f() {\n  auto g = [&]() -> QString {\n    m_logger.error(e.description());\n"
                                                     "    return {};\n  };\n  label->setText(e.description());\n}", [6]),
        ]
        self.assert_lines_found(raw_words_kept, cases)


if __name__ == "__main__":
    unittest.main()
