"""The founder's row and outreach sequence have one writer: services/profile/.

Every write of onboarding_profiles or outreach_sequences (an insert, upsert, update or delete on
the table, or a call of a backend procedure that writes it) lives in services/profile/: the
profile document saves the screens' edits, and ProfileRowWriter writes the other columns for
whoever asks. Reads may be anywhere. A write is found in the app's sources as a request on the
table (named by its text or by a constant holding it) with a writing verb in the same statement,
on a variable the request was kept in, or on what a function returning such a request gives.

The columns the document owns (those its merges compare, listed in ProfileCopy.cpp) are written
only through it: a source outside services/profile/ that writes through ProfileRowWriter and
names one of them as a key of the columns it builds is reported.

This is the second line: the backend client refuses, at run time, a write of the tables without
the permit only services/profile/ProfileTables makes (platform/backend/ProfileTablesPermit.h).
What this check sees besides is what the permit cannot stop: a REST path or a session token used
outside the backend client, and the permit or one of its friends named or defined elsewhere.
A table name or a key built at run time is left to the client's refusal.
"""
import os
import re
import unittest

HERE = os.path.dirname(__file__)
ROOT = os.path.join(HERE, "..", "..", "lumenvale_Dorizozo")
SCHEMA = os.path.join(HERE, "..", "..", "backend", "postgres", "schema.sql")
WRITER = "services/profile/"
TABLES = ("onboarding_profiles", "outreach_sequences")

TABLE_TEXT = re.compile(r'"(%s)"' % "|".join(TABLES))
BINDING = re.compile(r'\b(?:QString|QLatin1String|QStringView|auto|char\s*\*)\s+(?:const\s+)?(\w+)\s*(?:=|\{|\()\s*'
                     r'(?:QStringLiteral|QLatin1String|QString::fromLatin1|u8)?\s*\(?\s*"(?:%s)"' % "|".join(TABLES))
WRITE_VERB = re.compile(r'\.\s*(insert|upsert|update|deleteRows)\s*\(')
KEPT_QUERY = re.compile(r'^\s*(?:const\s+)?(?:BackendQuery|auto)\s*&?\s*(\w+)\s*(?:=|\(|\{)')
FUNCTION_NAME = re.compile(r'(\w+)\s*\($')
RPC_CALL = re.compile(r'\brpc\s*\(\s*(?:QStringLiteral|QLatin1String)?\s*\(?\s*"(\w+)"')
PROCEDURE = re.compile(r'create\s+or\s+replace\s+function\s+(?:public\.)?(\w+)\s*\(.*?\$\$(.*?)\$\$', re.S | re.I)
PARTS = os.path.join(ROOT, "services", "profile", "ProfileCopy.cpp")
OWNED_COLUMN = re.compile(r'\bpart<&EditableProfile::\w+>\(\s*"(\w+)"')
ROW_WRITER_WRITE = re.compile(r'\bProfileRowWriter\b[^;]*?\.\s*(?:update|upsert)\s*\(', re.S)
JSON_KEY = re.compile(r'(?:\{|\binsert\s*\()\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1)?\s*\(?\s*"(\w+)"\s*\)?\s*,')
BOUND_QUERY = re.compile(r'\b(\w+)\s*(?:\(|\{|=(?!=))\s*(?:(?:[\w:]+(?:\(\))?\s*(?:->|\.)\s*)*from\s*\(|BackendQuery\s*[({])')
PERMIT = "platform/backend/ProfileTablesPermit.cpp"
PERMIT_HOMES = ("platform/backend/", "services/profile/")
PERMIT_NAME = re.compile(r'\b(?:ProfileTablesPermit|withPermit)\b')
FRIEND_DEFINED = re.compile(r'\b(?:class|struct)\s+(ProfileTables|TestProfileTables|ProfileDocument|ProfileRowWriter)\b\s*(?:final\s*)?[:{]')
REST_PATH = re.compile(r'"[^"\n]*/rest/v1[^"\n]*"')
SESSION_TOKEN = re.compile(r'(?:\.|->)\s*(?:accessToken|refreshToken)\b')
TOKEN_HOMES = ("platform/backend/", "services/automation/")
COLUMN_BINDING = re.compile(r'\b(?:QString|QLatin1String|QStringView|auto)\s+(?:const\s+)?(\w+)\s*(?:=|\{|\()\s*'
                            r'(?:QStringLiteral|QLatin1String|QString::fromLatin1)?\s*\(?\s*"(\w+)"')
NAMED_KEY = re.compile(r'(?:\{|\binsert\s*\()\s*(\w+)\s*,')
WRITES_TABLE = re.compile(r'\b(?:update|insert\s+into|delete\s+from)\s+(?:public\.)?(?:%s)\b' % "|".join(TABLES), re.I)


def writing_procedures(schema_text):
    """Names of the backend procedures whose body writes one of the tables."""
    return {name for name, body in PROCEDURE.findall(schema_text) if WRITES_TABLE.search(body)}


LEXEME = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/|[;{}]', re.S)


def without_comments(text):
    """The source with its comments blanked (line breaks kept), string literals left as they are."""
    def blank(match):
        lexeme = match.group(0)
        if lexeme.startswith(("//", "/*")):
            return "".join("\n" if c == "\n" else " " for c in lexeme)
        return lexeme
    return LEXEME.sub(blank, text)


class Statement:
    """A stretch of source between two of ; { }, with where it starts, its brace depth and the
    function it is in, if any."""

    def __init__(self, text, offset, depth, function):
        self.text = text
        self.offset = offset
        self.depth = depth
        self.function = function


def statements(code):
    """The statements of a source without comments."""
    found = []
    depth = 0
    start = 0
    # The function whose body is open and the brace depth inside it.
    function, function_depth = None, None
    for match in LEXEME.finditer(code):
        c = match.group(0)
        if c not in (";", "{", "}"):
            continue
        piece = code[start:match.start()]
        found.append(Statement(piece, start, depth, function))
        if c == "{":
            depth += 1
            if function is None:
                name = function_name(piece)
                if name:
                    function, function_depth = name, depth
        else:
            if c == "}":
                if function is not None and depth == function_depth:
                    function, function_depth = None, None
                depth = max(depth - 1, 0)
        start = match.end()
    return found


def function_name(header):
    """The name a function's header gives it ("Class::name(args) const" -> "name"), if it is one."""
    head = header.strip()
    if not head.endswith(")") and not re.search(r"\)\s*(?:const|override|noexcept|final|\s)*$", head):
        return None
    paren = 0
    for index, c in enumerate(head):
        if c == "(":
            if paren == 0:
                match = FUNCTION_NAME.search(head[:index + 1])
                if match and match.group(1) not in ("if", "for", "while", "switch", "catch", "return"):
                    return match.group(1)
                return None
            paren += 1
        elif c == ")":
            paren -= 1
    return None


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def table_names(text):
    """The constants of this source that hold a table's name."""
    return {match.group(1) for match in BINDING.finditer(text)}


def names_table(statement, constants):
    if TABLE_TEXT.search(statement.text) and not BINDING.search(statement.text):
        return True
    return any(re.search(r"\b%s\b" % re.escape(name), statement.text) for name in constants)


def query_helpers(sources):
    """Functions that return a request on one of the tables, by name."""
    helpers = set()
    for text in sources.values():
        if not TABLE_TEXT.search(text):
            continue
        code = without_comments(text)
        constants = table_names(code)
        for statement in statements(code):
            if statement.function and statement.text.strip().startswith("return") and names_table(statement, constants):
                helpers.add(statement.function)
    return helpers


def kept_elsewhere(statement):
    """Names this statement makes hold a request on a table without declaring them here, as a
    constructor's initialiser or an assignment to a member does: their writes may be anywhere."""
    names = set()
    for match in BOUND_QUERY.finditer(statement.text):
        before = statement.text[:match.start(1)]
        if not re.search(r"\b(?:BackendQuery|auto)\s*&?\s*$", before):
            names.add(match.group(1))
    return names


def writes_in(path, text, helpers, procedures, shared_constants=frozenset()):
    """(path, line, what) for every write of the tables in one source; shared_constants are the
    names the headers give a table."""
    code = without_comments(text)
    constants = table_names(code) | set(shared_constants)
    found = []
    listed = statements(code)

    def report(statement, offset_in_statement, what):
        entry = (path, line_of(code, statement.offset + offset_in_statement), what)
        if entry not in found:
            found.append(entry)

    for statement in listed:
        if not names_table(statement, constants):
            continue
        for name in kept_elsewhere(statement):
            use = re.compile(r"\b%s\s*\.\s*(insert|upsert|update|deleteRows)\s*\(" % re.escape(name))
            for later in listed:
                match = use.search(later.text)
                if match:
                    report(later, match.start(), later.text.strip().splitlines()[0].strip())

    for index, statement in enumerate(listed):
        helper_call = any(re.search(r"\b%s\s*\(" % re.escape(name), statement.text) for name in helpers)
        if not (names_table(statement, constants) or helper_call):
            continue
        verb = WRITE_VERB.search(statement.text)
        if verb:
            report(statement, verb.start(), statement.text.strip().splitlines()[0].strip())
            continue
        kept = KEPT_QUERY.match(statement.text)
        if not kept:
            continue
        name = kept.group(1)
        use = re.compile(r"\b%s\s*\.\s*(insert|upsert|update|deleteRows)\s*\(" % re.escape(name))
        for later in listed[index + 1:]:
            if later.depth < statement.depth:
                break
            match = use.search(later.text)
            if match:
                report(later, match.start(), later.text.strip().splitlines()[0].strip())
    for statement in listed:
        for call in RPC_CALL.finditer(statement.text):
            if call.group(1) in procedures:
                report(statement, call.start(), "remote procedure %s" % call.group(1))
    return found


def app_sources():
    """The app's sources by their path relative to the app's folder."""
    sources = {}
    for folder, _, names in os.walk(ROOT):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as source:
                    sources[os.path.relpath(path, ROOT).replace(os.sep, "/")] = source.read()
    return sources


def header_constants(sources):
    """The names the app's headers give a table, which any source including them may use."""
    names = set()
    for path, text in sources.items():
        if path.endswith(".h"):
            names |= table_names(without_comments(text))
    return names


def writes_outside_writer(sources, procedures):
    helpers = query_helpers(sources)
    shared = header_constants(sources)
    found = []
    for path, text in sorted(sources.items()):
        mentioned = TABLE_TEXT.search(text) or "rpc" in text or any(name in text for name in helpers | shared)
        if mentioned and not path.startswith(WRITER):
            found.extend(writes_in(path, text, helpers, procedures, shared))
    return found


def ways_around_the_permit(sources):
    """(path, line, what) for what the client's permit cannot refuse: the permit named, or one of
    its friends defined, outside their homes; a REST path or a session token outside the backend
    client (a request sent past the client)."""
    found = []
    for path, text in sorted(sources.items()):
        code = without_comments(text)
        rules = [(PERMIT_NAME, PERMIT_HOMES, "the profile tables' permit named"),
                 (FRIEND_DEFINED, (WRITER,), "a friend of the permit defined"),
                 (REST_PATH, ("platform/backend/",), "a REST path built past the backend client"),
                 (SESSION_TOKEN, TOKEN_HOMES, "a session token read")]
        for pattern, homes, what in rules:
            if path.startswith(homes):
                continue
            for match in pattern.finditer(code):
                found.append((path, line_of(code, match.start()), what))
    return found


def permit_names(permit_text):
    """The names the permit's source lists (its tables and its procedures)."""
    return set(re.findall(r'QStringLiteral\("(\w+)"\)', permit_text))


def document_columns(parts_text):
    """The columns of the row the profile document owns, as ProfileCopy.cpp lists them."""
    return set(OWNED_COLUMN.findall(parts_text))


def document_columns_written_around(sources, owned):
    """(path, line, column) for each column the document owns that a source outside
    services/profile/ names as a key of what it writes through ProfileRowWriter."""
    found = []
    for path, text in sorted(sources.items()):
        if path.startswith(WRITER):
            continue
        code = without_comments(text)
        if not ROW_WRITER_WRITE.search(code):
            continue
        for key in JSON_KEY.finditer(code):
            if key.group(1) in owned:
                found.append((path, line_of(code, key.start(1)), key.group(1)))
        named = {name: column for name, column in COLUMN_BINDING.findall(code) if column in owned}
        for key in NAMED_KEY.finditer(code):
            if key.group(1) in named:
                found.append((path, line_of(code, key.start(1)), named[key.group(1)]))
    return found


class ProfileWritesTest(unittest.TestCase):
    def test_only_the_profile_services_write_the_founders_row_and_sequence(self):
        with open(SCHEMA, encoding="utf-8") as schema:
            procedures = writing_procedures(schema.read())
        found = writes_outside_writer(app_sources(), procedures)
        self.assertEqual([f"{path}:{line}: {what}" for path, line, what in found], [],
                         "writes of onboarding_profiles or outreach_sequences outside services/profile/; hand the edits to "
                         "ProfileDocument or write the column through ProfileRowWriter")

    def test_the_schema_names_the_procedure_that_counts_research_on_the_row(self):
        with open(SCHEMA, encoding="utf-8") as schema:
            self.assertIn("increment_daily_researched_count", writing_procedures(schema.read()))

    def test_nothing_writes_the_tables_past_the_backend_client_or_forges_its_permit(self):
        found = ways_around_the_permit(app_sources())
        self.assertEqual([f"{path}:{line}: {what}" for path, line, what in found], [],
                         "write onboarding_profiles or outreach_sequences through ProfileDocument or ProfileRowWriter, "
                         "and reach the backend through BackendClient")

    def test_the_permit_covers_the_tables_and_every_procedure_that_writes_them(self):
        with open(SCHEMA, encoding="utf-8") as schema:
            procedures = writing_procedures(schema.read())
        with open(os.path.join(ROOT, PERMIT), encoding="utf-8") as permit:
            self.assertEqual(permit_names(permit.read()), set(TABLES) | procedures)

    def test_the_search_finds_each_way_around_the_permit(self):
        raw_patch = ('void f() {\n  QNetworkRequest request(QUrl(base + QStringLiteral("/rest/v1/onboarding_profiles?user_id=eq.") + id));\n'
                     '  request.setRawHeader("Authorization", "Bearer " + session->accessToken.toUtf8());\n'
                     '  manager->sendCustomRequest(request, "PATCH", body);\n}\n')
        cases = [
            ("a raw request with the session's token", raw_patch, [2, 3]),
            ("the permit named", 'void f() {\n  q.withPermit(*reinterpret_cast<const ProfileTablesPermit *>(&x));\n}\n', [2, 2]),
            ("a friend of the permit defined", 'struct TestProfileTables {\n  static void f();\n};\n', [1]),
            ("a writer of the same name", 'class ProfileRowWriter : public QObject {\n};\n', [1]),
            ("the writer used, the client's own address read", 'void f() {\n  ProfileRowWriter writer(client);\n'
                                                               '  const QUrl url = client->baseUrl();\n  log("rest of v1");\n}\n', []),
        ]
        for name, source, lines in cases:
            with self.subTest(name):
                found = ways_around_the_permit({"features/x/X.cpp": source})
                self.assertEqual([line for _, line, _ in found], lines)
        self.assertEqual(ways_around_the_permit({"services/profile/ProfileTables.cpp": cases[1][1],
                                                 "platform/backend/BackendClient.cpp": raw_patch.replace("session->accessToken", "token")}), [])

    def test_the_search_finds_each_form_of_a_write_and_passes_reads(self):
        procedures = {"bump_profile"}
        cases = [
            ("a chained update", 'void f() {\n  co_await c->from(QStringLiteral("onboarding_profiles"))\n      .update(v).execute();\n}\n', [3]),
            ("a kept request", 'void f() {\n  BackendQuery q = c->from(QStringLiteral("outreach_sequences"));\n  q.select();\n'
                               '  q.deleteRows().eq("id", 1);\n}\n', [4]),
            ("a request made by name", 'void f() {\n  BackendQuery write(client, QStringLiteral("onboarding_profiles"));\n'
                                       '  write.upsert(row);\n}\n', [3]),
            ("a constant for the table", 'const QString table = QStringLiteral("onboarding_profiles");\n'
                                         'void f() {\n  BackendQuery q(client, table);\n  q.insert(row);\n}\n', [4]),
            ("a helper's request", 'BackendQuery rowQuery(BackendClient *c) {\n  return c->from(QStringLiteral("onboarding_profiles"));\n}\n'
                                   'void f() {\n  rowQuery(c).update(v);\n}\n', [5]),
            ("a writing procedure", 'void f() {\n  c->rpc(QStringLiteral("bump_profile"), p);\n  c->rpc(QStringLiteral("make_index"));\n}\n', [2]),
            ("a helper keeping the request as a member",
             'Rows::Rows(BackendClient *c)\n    : m_query(c->from(QStringLiteral("onboarding_profiles")))\n{\n}\n'
             'void Rows::rename(const QString &n) {\n  m_query.select();\n  m_query.update({{"company_name", n}});\n}\n', [7]),
            ("a member assigned the request", 'void Rows::open() {\n  m_rows = client->from(QStringLiteral("outreach_sequences"));\n}\n'
                                              'void Rows::drop() {\n  m_rows.deleteRows();\n}\n', [5]),
            ("a local of another function named like the kept one",
             'void f() {\n  BackendQuery query = c->from(QStringLiteral("onboarding_profiles"));\n  query.select();\n}\n'
             'void g() {\n  BackendQuery query = c->from(QStringLiteral("messages"));\n  query.update(v);\n}\n', []),
            ("reads and another table", 'void f() {\n  BackendQuery q = c->from(QStringLiteral("onboarding_profiles"));\n'
                                        '  q.select("*").eq("user_id", u);\n  other.update(v);\n'
                                        '  c->from(QStringLiteral("messages")).insert(r);\n  names.insert(x);\n}\n', []),
            ("a comment and a log line", '// c->from("onboarding_profiles").update(v);\n'
                                         'void f() {\n  print(QStringLiteral("saved onboarding_profiles.update()"));\n}\n', []),
        ]
        for name, source, lines in cases:
            with self.subTest(name):
                sources = {"features/x/X.cpp": source}
                found = writes_outside_writer(sources, procedures)
                self.assertEqual([line for _, line, _ in found], lines)
                self.assertTrue(all(path == "features/x/X.cpp" for path, _, _ in found))
        with self.subTest("the table name in a header constant"):
            sources = {"features/x/Tables.h": 'inline const QString profileRows = QStringLiteral("onboarding_profiles");\n',
                       "features/x/X.cpp": 'void f() {\n  c->from(profileRows).update(v);\n}\n'}
            self.assertEqual([(path, line) for path, line, _ in writes_outside_writer(sources, procedures)], [("features/x/X.cpp", 2)])

    def test_only_the_profile_document_writes_the_columns_it_owns(self):
        with open(PARTS, encoding="utf-8") as parts:
            owned = document_columns(parts.read())
        self.assertIn("linkedin_connection_request_template", owned)
        self.assertNotIn("current_active_filters", owned)
        found = document_columns_written_around(app_sources(), owned)
        self.assertEqual([f"{path}:{line}: {column}" for path, line, column in found], [],
                         "a column the profile document owns is written through ProfileRowWriter; hand it to "
                         "ProfileDocument::writeForm")

    def test_the_search_finds_a_document_column_written_around_the_document(self):
        owned = {"linkedin_connection_request_template", "company_name", "industry"}
        cases = [
            ("a template in the columns", 'void f() {\n  const QJsonObject row{\n      {QStringLiteral("user_id"), id},\n'
                                          '      {QStringLiteral("linkedin_connection_request_template"), t},\n  };\n'
                                          '  co_await ProfileRowWriter(client).upsert(row);\n}\n', [4]),
            ("a column inserted", 'void f() {\n  QJsonObject values{{QStringLiteral("current_active_filters"), j}};\n'
                                  '  values.insert(QStringLiteral("industry"), j);\n'
                                  '  co_await ProfileRowWriter(c).update(u, values);\n}\n', [3]),
            ("a column in a helper of the file", 'QJsonObject row() {\n  return {{QStringLiteral("company_name"), n}};\n}\n'
                                                 'void f() {\n  co_await ProfileRowWriter(c)\n      .update(u, row());\n}\n', [2]),
            ("a column named through a const QString", 'void f() {\n  const QString column = QStringLiteral("industry");\n'
                                                       '  co_await ProfileRowWriter(c).update(u, {{column, j}});\n}\n', [3]),
            ("the app's own state", 'void f() {\n  co_await ProfileRowWriter(c).update(u, {{QStringLiteral("current_active_filters"), j}});\n}\n', []),
            ("the document's write", 'void f() {\n  co_await document.writeForm(c, u, {{QStringLiteral("industry"), j}});\n}\n', []),
            ("a column named in a comment", 'void f() {\n  // {"industry", j}\n  co_await ProfileRowWriter(c).update(u, flags);\n}\n', []),
        ]
        for name, source, lines in cases:
            with self.subTest(name):
                found = document_columns_written_around({"features/x/X.cpp": source}, owned)
                self.assertEqual([line for _, line, _ in found], lines)
        self.assertEqual(document_columns_written_around({"services/profile/ProfileDocument.cpp": cases[0][1]}, owned), [])

    def test_the_profile_services_may_write(self):
        source = 'void f() {\n  c->from(QStringLiteral("onboarding_profiles")).update(v);\n}\n'
        self.assertEqual(writes_outside_writer({"services/profile/ProfileRowWriter.cpp": source}, set()), [])


if __name__ == "__main__":
    unittest.main()
