"""Checks backend/postgres on a throwaway PostgreSQL 15 cluster.

The cluster mimics what the hosted backend gives the schema: the roles anon, authenticated
and service_role, and auth.uid() read from the request's JWT claims. Every test signs in
as fresh random users, so the tests share one cluster without seeing each other's rows.
"""

import copy
import json
import os
import shutil
import socket
import subprocess
import tempfile
import unittest
import uuid
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
SCHEMA_SQL = REPO / "backend" / "postgres" / "schema.sql"
STORAGE_SQL = REPO / "backend" / "postgres" / "storage-policies.sql"
TABLES_JSON = REPO / "backend" / "schema" / "tables.json"
PROFILE_KEY_CASES = REPO / "tests" / "backend_server" / "profile_key_cases.json"
PERSON_MERGE_CASES = REPO / "tests" / "backend_server" / "person_merge_cases.json"
PG_BIN_CANDIDATES = [os.environ.get("PG_BIN", ""), "/usr/lib/postgresql/15/bin"]

# tables.json type -> udt_name in information_schema.columns
UDT_NAMES = {
    "uuid": "uuid", "text": "text", "integer": "int4", "bigint": "int8",
    "double": "float8", "boolean": "bool", "timestamptz": "timestamptz",
    "date": "date", "jsonb": "jsonb", "text[]": "_text",
}

# What the hosted backend provides before the schema is applied: its roles, once per cluster,
# and in each database the auth schema.
ROLES_SQL = """
create role anon nologin;
create role authenticated nologin;
create role service_role nologin bypassrls;
"""
PLATFORM_SQL = """
create schema auth;
create function auth.uid() returns uuid language sql stable as $$
    select (nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub')::uuid
$$;
grant usage on schema auth to anon, authenticated, service_role;
grant execute on function auth.uid() to anon, authenticated, service_role;
grant usage on schema public to anon, authenticated, service_role;
"""

# A reduced storage schema with the columns the policies look at.
STORAGE_FIXTURE_SQL = """
create schema storage;
create table storage.buckets (id text primary key, name text not null, public boolean default false);
create table storage.objects (
    id uuid primary key default gen_random_uuid(),
    bucket_id text references storage.buckets (id),
    name text not null,
    owner uuid default auth.uid()
);
alter table storage.objects enable row level security;
grant usage on schema storage to anon, authenticated, service_role;
grant select, insert, update, delete on storage.objects to anon, authenticated;
grant all on storage.objects, storage.buckets to service_role;
"""


def sql_literal(value):
    return "'" + str(value).replace("'", "''") + "'"


# Earlier versions of backend/postgres/schema.sql that releases applied: the upgrade test fails
# when the history it reads holds fewer. Raise it when a change to the schema is released.
RELEASED_EARLIER_SCHEMAS = 8


class HistoryMissing(Exception):
    """The repository's history cannot give the earlier schemas."""


def git(*arguments):
    return subprocess.run(["git", "-C", str(REPO), *arguments], check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=60).stdout


def earlier_schemas():
    """(commit, text) of every earlier version of backend/postgres/schema.sql in the repository's
    git history, oldest first, each text once: the hosted schemas earlier releases applied.
    Raises HistoryMissing when git cannot read the history or the clone is shallow, which would
    hide the oldest versions."""
    path = "backend/postgres/schema.sql"
    try:
        if git("rev-parse", "--is-shallow-repository").strip() == "true":
            raise HistoryMissing("the repository is a shallow clone, which holds only its latest commits: the test needs "
                                 "its whole history (clone without --depth, or run `git fetch --unshallow`)")
        commits = git("log", "--full-history", "--reverse", "--format=%H", "--", path).split()
    except (OSError, subprocess.CalledProcessError) as failure:
        raise HistoryMissing(f"git could not read the repository's history ({failure}): the test needs it") from failure
    seen = {SCHEMA_SQL.read_text(encoding="utf-8")}
    versions = []
    for commit in commits:
        shown = subprocess.run(["git", "-C", str(REPO), "show", f"{commit}:{path}"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=60)
        text = shown.stdout.decode("utf-8")
        if shown.returncode == 0 and text not in seen:
            seen.add(text)
            versions.append((commit[:12], text))
    return versions


def find_pg_bin():
    for candidate in PG_BIN_CANDIDATES:
        if candidate and (Path(candidate) / "initdb").is_file() and (Path(candidate) / "pg_ctl").is_file():
            return Path(candidate)
    return None


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class SqlError(Exception):
    pass


class Cluster:
    """A private PostgreSQL server on a temporary folder, reachable by a unix socket there."""

    def __init__(self, bin_dir, database="postgres"):
        self.bin_dir = bin_dir
        self.database = database
        self.root = Path(tempfile.mkdtemp(prefix="dorizozo-pg-"))
        self.data = self.root / "data"
        self.port = free_port()
        self.started = False
        # The server refuses to run as root: as root, run the server binaries as postgres.
        self.as_server_user = ["runuser", "-u", "postgres", "--"] if os.geteuid() == 0 else []
        if self.as_server_user:
            shutil.chown(self.root, user="postgres", group="postgres")

    def _server_cmd(self, *args):
        subprocess.run(self.as_server_user + list(args), cwd=self.root, check=True,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)

    def start(self):
        self._server_cmd(str(self.bin_dir / "initdb"), "-D", str(self.data), "-U", "postgres",
                         "-A", "trust", "-E", "UTF8", "--no-sync", "--locale=C")
        options = (f"-c listen_addresses=127.0.0.1 -c port={self.port} "
                   f"-c unix_socket_directories={self.root} -c fsync=off "
                   "-c synchronous_commit=off -c full_page_writes=off")
        self._server_cmd(str(self.bin_dir / "pg_ctl"), "-D", str(self.data), "-l",
                         str(self.root / "server.log"), "-o", options, "-w", "start")
        self.started = True

    def stop_and_remove(self):
        try:
            if self.started:
                self._server_cmd(str(self.bin_dir / "pg_ctl"), "-D", str(self.data),
                                 "-m", "immediate", "-w", "stop")
        finally:
            shutil.rmtree(self.root, ignore_errors=True)

    def _run_psql(self, extra_args, stdin=None):
        cmd = [str(self.bin_dir / "psql"), "-X", "-q", "-A", "-t", "-F", "\t",
               "-P", "null=<null>", "-v", "ON_ERROR_STOP=1", "-h", str(self.root), "-p", str(self.port),
               "-U", "postgres", "-d", self.database] + extra_args
        done = subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60,
                              env={**os.environ, "PGOPTIONS": "-c client_min_messages=warning"})
        if done.returncode != 0:
            raise SqlError(done.stderr.strip())
        return [line.split("\t") for line in done.stdout.splitlines()]

    def new_database(self, name):
        """A fresh database of this server with the hosted backend's auth schema, as a Cluster
        whose statements run there."""
        self.psql(f"create database {name}")
        other = copy.copy(self)
        other.database = name
        other.psql(PLATFORM_SQL)
        return other

    def psql(self, sql):
        """Runs SQL as the superuser; answers the rows as lists of texts ("<null>" for null),
        raises SqlError."""
        return self._run_psql(["-f", "-"], stdin=sql)

    def apply(self, path):
        """Applies a SQL file in one transaction, as the deployment instructions do."""
        self._run_psql(["-1", "-f", str(path)])

    def as_role(self, role, sql, user_id=None):
        """Runs SQL in one transaction the way the REST layer does for a request."""
        claims = json.dumps({"sub": str(user_id), "role": role} if user_id else {"role": role})
        return self.psql("begin;\n"
                         f"select set_config('request.jwt.claims', {sql_literal(claims)}, true) \\g /dev/null\n"
                         f"set local role {role};\n{sql};\ncommit;")


class PostgresSchemaTest(unittest.TestCase):
    cluster = None
    setup_problem = None

    @classmethod
    def setUpClass(cls):
        cls.tables = json.loads(TABLES_JSON.read_text())["tables"]
        bin_dir = find_pg_bin()
        if bin_dir is None:
            cls.setup_problem = ("PostgreSQL 15 server binaries not found in /usr/lib/postgresql/15/bin "
                                 "(or $PG_BIN): install them with `./dev deps` (package postgresql-15)")
            return
        cls.cluster = Cluster(bin_dir)
        cls.addClassCleanup(cls.cluster.stop_and_remove)
        cls.cluster.start()
        cls.cluster.psql(ROLES_SQL + PLATFORM_SQL)
        cls.cluster.apply(STORAGE_SQL)  # no storage schema yet: must be a no-op
        cls.cluster.psql(STORAGE_FIXTURE_SQL)
        for _ in range(2):
            cls.cluster.apply(SCHEMA_SQL)
            cls.cluster.apply(STORAGE_SQL)

    def setUp(self):
        if self.setup_problem:
            self.fail(self.setup_problem)
        self.db = self.cluster

    # --- helpers -------------------------------------------------------------------------

    def owner_tables(self):
        return [name for name, table in self.tables.items() if table["owner_column"]]

    def add_investor(self, name="Test Investor"):
        investor_id = uuid.uuid4()
        self.db.as_role("service_role",
                        f"insert into public.angel_investors (id, name, link) values "
                        f"('{investor_id}', {sql_literal(name)}, 'https://example.org/i')")
        return investor_id

    def minimal_row(self, table_name, user_id):
        """Column -> SQL value for a row that satisfies every not-null column."""
        table = self.tables[table_name]
        samples = {"uuid": lambda: sql_literal(uuid.uuid4()), "text": lambda: sql_literal("x-" + uuid.uuid4().hex),
                   "integer": lambda: "1", "bigint": lambda: "1", "double": lambda: "0.5",
                   "boolean": lambda: "true", "timestamptz": lambda: "now()", "jsonb": lambda: "'{}'"}
        row = {}
        for column in table["not_null"]:
            identity = column == table["primary_key"] and table["columns"][column] in ("bigint", "integer")
            if column in table["defaults"] or identity:
                continue
            row[column] = samples[table["columns"][column]]()
        row[table["owner_column"]] = sql_literal(user_id)
        if table_name == "matched_investors":
            row["investor_id"] = sql_literal(self.add_investor())
        return row

    def insert_sql(self, table_name, row):
        columns = ", ".join(f'"{c}"' for c in row)
        return (f"insert into public.{table_name} ({columns}) values ({', '.join(row.values())}) "
                f"returning {self.tables[table_name]['primary_key']}")

    def insert_own_row(self, table_name, user_id):
        rows = self.db.as_role("authenticated", self.insert_sql(table_name, self.minimal_row(table_name, user_id)),
                               user_id)
        self.assertEqual(len(rows), 1, table_name)
        return rows[0][0]

    def count(self, user_id, table_name, key):
        """How many rows with this key the signed-in user sees."""
        pk = self.tables[table_name]["primary_key"]
        return int(self.db.as_role("authenticated", f"select count(*) from public.{table_name} where {pk} = {sql_literal(key)}",
                                   user_id)[0][0])

    # --- schema matches tables.json ------------------------------------------------------

    def catalog_columns(self):
        rows = self.db.psql("select table_name, column_name, udt_name, is_nullable, coalesce(column_default, ''), "
                            "is_identity from information_schema.columns where table_schema = 'public'")
        return {(r[0], r[1]): r[2:] for r in rows}

    def test_tables_and_columns_equal_tables_json(self):
        live = {}
        for table, column in self.catalog_columns():
            live.setdefault(table, set()).add(column)
        expected = {name: set(table["columns"]) for name, table in self.tables.items()}
        self.assertEqual(sorted(live), sorted(expected))
        for name in expected:
            self.assertEqual(live[name], expected[name], name)

    def test_column_types_match(self):
        catalog = self.catalog_columns()
        for name, table in self.tables.items():
            for column, kind in table["columns"].items():
                with self.subTest(table=name, column=column):
                    self.assertEqual(catalog[(name, column)][0], UDT_NAMES[kind])

    def test_keys_not_null_and_defaults_match(self):
        catalog = self.catalog_columns()
        for name, table in self.tables.items():
            with self.subTest(table=name):
                pk = self.db.psql(f"select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                                  f"and a.attnum = any(i.indkey) where i.indrelid = 'public.{name}'::regclass "
                                  f"and i.indisprimary")
                self.assertEqual([r[0] for r in pk], [table["primary_key"]])
                not_null = {c for (t, c), info in catalog.items() if t == name and info[1] == "NO"}
                self.assertEqual(not_null, set(table["not_null"]))
                uniques = self.db.psql(
                    f"select string_agg(a.attname, ',' order by k.ord) from pg_index i "
                    f"cross join lateral unnest(i.indkey) with ordinality k(attnum, ord) "
                    f"join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum "
                    f"where i.indrelid = 'public.{name}'::regclass and i.indisunique and not i.indisprimary "
                    f"and i.indexprs is null and i.indpred is null group by i.indexrelid")
                self.assertEqual(sorted(r[0] for r in uniques), sorted(",".join(u) for u in table["unique"]))
                for column, (_, _, default, identity) in ((c, info) for (t, c), info in catalog.items() if t == name):
                    expected = table["defaults"].get(column)
                    if expected is None:
                        self.assertTrue(default == "" or identity == "YES", f"{name}.{column} has {default}")
                    elif expected in ("gen_random_uuid", "now"):
                        self.assertEqual(default, expected + "()", f"{name}.{column}")
                    else:
                        value = self.db.psql(f"select ({default})::text")
                        shown = json.dumps(expected) if isinstance(expected, bool) else str(expected)
                        self.assertEqual(value, [[shown]], f"{name}.{column}")

    def test_investor_search_indexes(self):
        indexes = {r[0]: r[1] for r in self.db.psql(
            "select indexname, indexdef from pg_indexes where tablename = 'angel_investors'")}
        for column in self.tables["angel_investors"]["search_columns"]:
            with self.subTest(column=column):
                definition = indexes.get(f"angel_investors_{column}_trgm_idx", "")
                self.assertIn("USING gin", definition)
                self.assertIn("gin_trgm_ops", definition)
        self.assertIn("USING btree (name)", indexes["angel_investors_name_idx"])
        plan = "\n".join(r[0] for r in self.db.psql(
            "set enable_seqscan = off; explain select id from public.angel_investors where name ilike '%ann%'"))
        self.assertIn("angel_investors_name_trgm_idx", plan)

    # --- one shortlist row per person ----------------------------------------------------

    def shortlist_insert(self, user, link, **columns):
        values = {"profile_url": link, "name": "Ada Quill", **columns}
        names = ", ".join(values)
        literals = ", ".join("true" if v is True else "false" if v is False else sql_literal(v) for v in values.values())
        return self.db.as_role("authenticated", f"insert into public.linkedin_profiles (user_id, {names}) "
                               f"values ('{user}', {literals}) returning id", user)[0][0]

    def test_profile_keys_match_the_app_and_the_embedded_backend(self):
        cases = json.loads(PROFILE_KEY_CASES.read_text())["cases"]
        for link, key in cases:
            with self.subTest(link=link):
                self.assertEqual(self.db.psql(f"select public.linkedin_profile_key({sql_literal(link)})"), [[key]])

    def test_a_second_row_for_the_same_person_is_refused(self):
        user, other = uuid.uuid4(), uuid.uuid4()
        first = self.shortlist_insert(user, "https://www.linkedin.com/in/cy-ray")
        for form in ("https://linkedin.com/in/Cy-Ray/", "https://de.linkedin.com/in/cy-ray?trk=x",
                     "https://www.linkedin.com/mwlite/in/cy-ray"):
            with self.subTest(form=form), self.assertRaisesRegex(SqlError, "linkedin_profiles_person_key"):
                self.shortlist_insert(user, form)
        self.shortlist_insert(other, "https://www.linkedin.com/in/cy-ray")
        self.db.as_role("authenticated", f"update public.linkedin_profiles set archived = true where id = '{first}'", user)
        self.shortlist_insert(user, "https://www.linkedin.com/in/cy-ray/")
        self.shortlist_insert(user, "https://www.linkedin.com/in/%C3%89lodie")
        for form in ("https://www.linkedin.com/in/élodie", "https://www.linkedin.com/in/e\u0301lodie",
                     "https://www.linkedin.com/in/e%CC%81lodie"):
            with self.subTest(form=form), self.assertRaisesRegex(SqlError, "linkedin_profiles_person_key"):
                self.shortlist_insert(user, form)
        self.shortlist_insert(user, "https://example.com/E\u0301quipe/")
        with self.assertRaisesRegex(SqlError, "linkedin_profiles_person_key"):
            self.shortlist_insert(user, "https://example.com/équipe")

    def test_the_persons_key_is_stored_beside_the_link_and_only_the_database_writes_it(self):
        user = uuid.uuid4()
        row = self.shortlist_insert(user, "https://www.linkedin.com/in/%E7%8E%8B%E8%8A%B3")
        key = f"select profile_key from public.linkedin_profiles where id = '{row}'"
        self.assertEqual(self.db.as_role("authenticated", key, user), [["linkedin.com/in/王芳"]])
        self.db.as_role("authenticated", f"update public.linkedin_profiles set profile_url = 'linkedin.com/in/Li-Na' where id = '{row}'", user)
        self.assertEqual(self.db.as_role("authenticated", key, user), [["linkedin.com/in/li-na"]])
        with self.assertRaisesRegex(SqlError, "profile_key"):
            self.shortlist_insert(user, "https://www.linkedin.com/in/di", profile_key="linkedin.com/in/cy")
        with self.assertRaisesRegex(SqlError, "profile_key"):
            self.db.as_role("authenticated", f"update public.linkedin_profiles set profile_key = 'x' where id = '{row}'", user)
        linkless = [self.shortlist_insert(user, "") for _ in range(2)]
        keys = self.db.as_role("authenticated", "select profile_key from public.linkedin_profiles where id in "
                               f"('{linkless[0]}', '{linkless[1]}')", user)
        self.assertEqual(keys, [["<null>"], ["<null>"]], "two rows without a link are two people")

    def test_the_schema_applies_over_every_earlier_release_with_the_rows_it_took(self):
        try:
            releases = earlier_schemas()
        except HistoryMissing as missing:
            self.fail(str(missing))
        print(f"\napplying today's schema over {len(releases)} earlier versions of backend/postgres/schema.sql", flush=True)
        self.assertGreaterEqual(len(releases), RELEASED_EARLIER_SCHEMAS,
                                f"the history holds {len(releases)} earlier versions of backend/postgres/schema.sql, "
                                f"fewer than the {RELEASED_EARLIER_SCHEMAS} released")
        fixture = json.loads(PERSON_MERGE_CASES.read_text(encoding="utf-8"))
        for number, (commit, text) in enumerate(releases):
            with self.subTest(release=commit):
                self.db = self.cluster.new_database(f"release_{number}")
                release_file = self.cluster.root / f"schema-{commit}.sql"
                release_file.write_text(text, encoding="utf-8")
                self.db.apply(release_file)
                user, other = uuid.uuid4(), uuid.uuid4()
                taken = self.insert_merge_cases(user, fixture)
                other_row = self.insert_if_taken(other, {"id": str(uuid.uuid4()), "name": "Another founder's",
                                                         "profile_url": "https://www.linkedin.com/in/person-0"})
                for _ in range(2):
                    self.db.apply(SCHEMA_SQL)
                self.assert_merged(user, fixture, taken)
                self.assertEqual([[other_row]], self.db.psql(f"select id from public.linkedin_profiles where user_id = '{other}'"))
                stale = self.db.psql("select id from public.linkedin_profiles "
                                     "where profile_key is distinct from nullif(public.linkedin_profile_key(profile_url), '')")
                self.assertEqual([], stale, "every stored key is today's key of its link")
                self.insert_own_row("onboarding_profiles", user)
                self.save_founder_edits(user, {"company_name": "Orbit Farms"}, [])
                self.assertEqual([["Orbit Farms"]], self.db.psql(
                    f"select company_name from public.onboarding_profiles where user_id = '{user}'"))

    def insert_merge_cases(self, user, fixture):
        """Inserts the rows of the merge cases as one founder's, each on its own; answers
        {(case, row): id} of the rows the database took (a release's unique index refuses some)."""
        taken = {}
        for c, case in enumerate(fixture["cases"]):
            for r, row in enumerate(case["rows"]):
                cells = {**fixture["templates"].get(row.get("as"), {}), **{k: v for k, v in row.items() if k != "as"}}
                cells = {k: self.for_person(v, c) for k, v in cells.items()}
                row_id = self.insert_if_taken(user, {"id": str(uuid.UUID(int=(c << 32) + r + 1)), **cells})
                if row_id:
                    taken[(c, r)] = row_id
        return taken

    def insert_if_taken(self, user, cells):
        """The row's id, or None when a unique index of the database refused it."""
        try:
            self.superuser_insert(user, cells)
        except SqlError as refusal:
            if "duplicate key value violates unique constraint" not in str(refusal):
                raise
            return None
        return cells["id"]

    def assert_merged(self, user, fixture, taken):
        """Every row taken is the founder's one row of its person or set aside beside it, and
        each case the database took whole is merged as the embedded backend merges it."""
        live = {row["id"]: row for row in (json.loads(line[0]) for line in self.db.psql(
            f"select to_jsonb(p) from public.linkedin_profiles p where user_id = '{user}'"))}
        set_aside = {}
        for kept_id, merged_id in self.db.psql(f"select kept_id, profile ->> 'id' from public.linkedin_profiles_merged "
                                               f"where user_id = '{user}'"):
            set_aside.setdefault(kept_id, set()).add(merged_id)
        self.assertEqual(set(taken.values()), set(live) | set().union(*set_aside.values()), "no row is lost")
        self.assertTrue(set(set_aside) <= set(live), "rows are set aside beside a row kept")
        persons = [(row["profile_key"]) for row in live.values() if not row["archived"] and row["profile_key"]]
        self.assertEqual(len(persons), len(set(persons)), "one row per person")
        for c, case in enumerate(fixture["cases"]):
            rows = range(len(case["rows"]))
            if any((c, r) not in taken for r in rows):
                continue
            ids = {r: taken[(c, r)] for r in rows}
            with self.subTest(case=case["label"]):
                if case["kept"] is None:
                    self.assertEqual([None] * len(rows), [live[ids[r]]["profile_key"] for r in rows])
                    continue
                kept = ids[case["kept"]]
                staying = {kept} | {ids[r] for r in case.get("deleted", [])}
                self.assertEqual(staying, set(ids.values()) & set(live))
                self.assertEqual(set(ids.values()) - staying, set_aside.get(kept, set()))
                for column, value in case["expect"].items():
                    self.assertEqual(self.for_person(value, c), live[kept][column], column)

    @staticmethod
    def for_person(value, case_index):
        return value.replace("{person}", f"person-{case_index}") if isinstance(value, str) else value

    def superuser_insert(self, user, cells):
        def literal(value):
            if value is None:
                return "null"
            if isinstance(value, bool):
                return "true" if value else "false"
            if isinstance(value, (int, float)):
                return repr(value)
            return sql_literal(json.dumps(value) if isinstance(value, list) else value)
        columns = ", ".join(f'"{column}"' for column in cells)
        self.db.psql(f"insert into public.linkedin_profiles (user_id, {columns}) "
                     f"values ('{user}', {', '.join(literal(v) for v in cells.values())})")

    # --- re-running the schema -------------------------------------------------------------

    def test_reapplying_the_schema_keeps_rows_and_policies(self):
        user = uuid.uuid4()
        keys = {name: self.insert_own_row(name, user) for name in self.owner_tables()}
        self.db.apply(SCHEMA_SQL)
        self.db.apply(STORAGE_SQL)
        for name, key in keys.items():
            with self.subTest(table=name):
                self.assertEqual(self.count(user, name, key), 1)
                self.assertEqual(self.count(uuid.uuid4(), name, key), 0)

    # --- row-level security --------------------------------------------------------------

    def test_own_rows_are_visible_and_writable(self):
        user = uuid.uuid4()
        for name in self.owner_tables():
            with self.subTest(table=name):
                key = self.insert_own_row(name, user)
                pk = self.tables[name]["primary_key"]
                self.assertEqual(self.count(user, name, key), 1)
                updated = self.db.as_role("authenticated", f"update public.{name} set user_id = user_id "
                                          f"where {pk} = {sql_literal(key)} returning 1", user)
                self.assertEqual(len(updated), 1)
                deleted = self.db.as_role("authenticated", f"delete from public.{name} "
                                          f"where {pk} = {sql_literal(key)} returning 1", user)
                self.assertEqual(len(deleted), 1)

    def test_other_users_rows_are_invisible_and_unwritable(self):
        owner, intruder = uuid.uuid4(), uuid.uuid4()
        for name in self.owner_tables():
            with self.subTest(table=name):
                key = self.insert_own_row(name, owner)
                pk = self.tables[name]["primary_key"]
                where = f"where {pk} = {sql_literal(key)}"
                self.assertEqual(self.count(intruder, name, key), 0)
                self.assertEqual(self.db.as_role("authenticated", f"update public.{name} set user_id = "
                                                 f"'{intruder}' {where} returning 1", intruder), [])
                self.assertEqual(self.db.as_role("authenticated", f"delete from public.{name} {where} returning 1",
                                                 intruder), [])
                with self.assertRaisesRegex(SqlError, "row-level security"):
                    self.db.as_role("authenticated", self.insert_sql(name, self.minimal_row(name, owner)), intruder)
                with self.assertRaisesRegex(SqlError, "row-level security"):
                    self.db.as_role("authenticated", f"update public.{name} set user_id = '{intruder}' {where}", owner)
                self.assertEqual(self.count(owner, name, key), 1)

    def test_upper_case_user_id_filters_find_own_rows(self):
        user = uuid.uuid4()
        key = self.insert_own_row("linkedin_profiles", user)
        rows = self.db.as_role("authenticated", "select id from public.linkedin_profiles "
                               f"where user_id = '{str(user).upper()}'", user)
        self.assertEqual(rows, [[key]])

    def test_anon_reaches_nothing(self):
        user = uuid.uuid4()
        self.add_investor()
        for name in self.tables:
            with self.subTest(table=name):
                if self.tables[name]["owner_column"]:
                    self.insert_own_row(name, user)
                with self.assertRaisesRegex(SqlError, "permission denied"):
                    self.db.as_role("anon", f"select * from public.{name}", user)
                with self.assertRaisesRegex(SqlError, "permission denied"):
                    self.db.as_role("anon", f"delete from public.{name}", user)
        for call in ("increment_daily_researched_count('%s')" % user, "create_name_index_if_not_exists()",
                     "create_relevant_experiences_index_if_not_exists()"):
            with self.subTest(call=call), self.assertRaisesRegex(SqlError, "permission denied"):
                self.db.as_role("anon", f"select public.{call}")

    def test_authenticated_reads_investors_but_cannot_write_them(self):
        user = uuid.uuid4()
        investor = self.add_investor("Readable Investor")
        self.assertEqual(self.count(user, "angel_investors", investor), 1)
        for statement in ("insert into public.angel_investors (name, link) values ('x', 'y')",
                          f"update public.angel_investors set name = 'changed' where id = '{investor}'",
                          f"delete from public.angel_investors where id = '{investor}'"):
            with self.subTest(statement=statement), self.assertRaisesRegex(SqlError, "permission denied"):
                self.db.as_role("authenticated", statement, user)
        name = self.db.psql(f"select name from public.angel_investors where id = '{investor}'")
        self.assertEqual(name, [["Readable Investor"]])

    # --- remote procedures ---------------------------------------------------------------

    def test_counter_counts_only_for_the_caller(self):
        caller, other = uuid.uuid4(), uuid.uuid4()
        for user in (caller, other):
            self.insert_own_row("onboarding_profiles", user)

        def researched_today(user):
            return self.db.as_role("authenticated", "select investors_researched_today from "
                                   f"public.onboarding_profiles where user_id = '{user}'", user)[0][0]

        first = self.db.as_role("authenticated", f"select public.increment_daily_researched_count('{caller}')", caller)
        second = self.db.as_role("authenticated",
                                 f"select public.increment_daily_researched_count('{str(other).upper()}')", caller)
        self.assertEqual([first, second], [[["1"]], [["2"]]])
        self.assertEqual(researched_today(caller), "2")
        self.assertEqual(researched_today(other), "0")

    def test_counter_without_a_founder_row_changes_nothing(self):
        lonely = uuid.uuid4()
        answer = self.db.as_role("authenticated", f"select public.increment_daily_researched_count('{lonely}')",
                                 lonely)
        self.assertEqual(answer, [["<null>"]])

    def save_founder_edits(self, user, profile, steps, deleted=()):
        call = ("select public.save_founder_edits("
                f"{sql_literal(json.dumps(profile))}::jsonb, {sql_literal(json.dumps(steps))}::jsonb, "
                f"{sql_literal(json.dumps([str(d) for d in deleted]))}::jsonb)")
        return self.db.as_role("authenticated", call, user)

    def stored_steps(self, user):
        return self.db.as_role("authenticated", "select id, sequence_order, message_title from "
                               f"public.outreach_sequences where user_id = '{user}' order by sequence_order", user)

    def add_step(self, user, order, title):
        return self.db.as_role("authenticated", "insert into public.outreach_sequences (user_id, sequence_order, "
                               f"message_title) values ('{user}', {order}, {sql_literal(title)}) returning id", user)[0][0]

    def test_a_founders_save_writes_steps_removals_and_columns_together(self):
        user = uuid.uuid4()
        self.insert_own_row("onboarding_profiles", user)
        kept, removed = self.add_step(user, 0, "Opener"), self.add_step(user, 1, "Follow-up")
        added = str(uuid.uuid4())
        self.save_founder_edits(user, {"company_name": "Orbit Farms", "days_inbox_to_process": 30,
                                       "hide_browser_processing": True},
                                [{"id": kept, "sequence_order": 0, "message_title": "Warm opener",
                                  "message_blocks": "[]", "delay_days": 3},
                                 {"id": added, "sequence_order": 1, "message_title": "New step",
                                  "message_blocks": None, "delay_days": 5}], [removed])
        self.assertEqual(self.stored_steps(user), [[kept, "0", "Warm opener"], [added, "1", "New step"]])
        row = self.db.as_role("authenticated", "select company_name, days_inbox_to_process, hide_browser_processing "
                              f"from public.onboarding_profiles where user_id = '{user}'", user)
        self.assertEqual(row, [["Orbit Farms", "30", "t"]])

    def test_a_refused_part_of_a_founders_save_writes_nothing(self):
        owner, intruder = uuid.uuid4(), uuid.uuid4()
        for user in (owner, intruder):
            self.insert_own_row("onboarding_profiles", user)
        foreign = self.add_step(owner, 0, "Owner's step")
        mine = self.add_step(intruder, 0, "Mine")
        good_step = {"id": mine, "sequence_order": 0, "message_title": "Changed", "message_blocks": "[]", "delay_days": 3}
        cases = [
            ("another founder's step id", {"company_name": "Taken"},
             [good_step, {"id": foreign, "sequence_order": 0, "message_title": "Taken", "message_blocks": "[]",
                          "delay_days": 3}], "row-level security"),
            ("a step named for another founder", {}, [dict(good_step, user_id=str(owner))], "row-level security"),
            ("a step without a title", {}, [good_step, dict(good_step, id=str(uuid.uuid4()), message_title=None)],
             "not-null"),
            ("the row's owner", {"company_name": "Taken", "user_id": str(owner)}, [good_step], "may not write"),
            ("an unknown column", {"company_name": "Taken", "no_such_column": 1}, [good_step], "may not write"),
        ]
        for label, profile, steps, error in cases:
            with self.subTest(case=label):
                with self.assertRaisesRegex(SqlError, error):
                    self.save_founder_edits(intruder, profile, steps)
                self.assertEqual(self.stored_steps(intruder), [[mine, "0", "Mine"]])
                self.assertEqual(self.stored_steps(owner), [[foreign, "0", "Owner's step"]])
                row = self.db.psql("select count(*) from public.onboarding_profiles where company_name = 'Taken'")
                self.assertEqual(row, [["0"]])
        with self.assertRaisesRegex(SqlError, "permission denied"):
            self.db.as_role("anon", "select public.save_founder_edits('{}'::jsonb, '[]'::jsonb, '[]'::jsonb)")

    def test_index_procedures_are_idempotent_for_signed_in_users(self):
        user = uuid.uuid4()
        self.db.psql("drop index public.angel_investors_relevant_experiences_trgm_idx")
        for _ in range(2):
            self.db.as_role("authenticated", "select public.create_name_index_if_not_exists()", user)
            self.db.as_role("authenticated", "select public.create_relevant_experiences_index_if_not_exists()", user)
        names = {r[0] for r in self.db.psql("select indexname from pg_indexes where tablename = 'angel_investors'")}
        self.assertTrue({"angel_investors_name_idx", "angel_investors_name_trgm_idx",
                         "angel_investors_relevant_experiences_trgm_idx"} <= names)

    # --- storage -------------------------------------------------------------------------

    def put_object(self, user, bucket, name):
        return self.db.as_role("authenticated", "insert into storage.objects (bucket_id, name) values "
                               f"({sql_literal(bucket)}, {sql_literal(name)}) returning id", user)[0][0]

    def test_storage_buckets_exist(self):
        rows = self.db.psql("select id, public from storage.buckets order by id")
        self.assertEqual(rows, [["investor-profile-pictures", "t"], ["pitch-decks", "f"]])

    def test_storage_objects_only_in_own_folder(self):
        owner, intruder = uuid.uuid4(), uuid.uuid4()
        for bucket in ("pitch-decks", "investor-profile-pictures"):
            with self.subTest(bucket=bucket):
                key = self.put_object(owner, bucket, f"{owner}/deck.pdf")
                seen = self.db.as_role("authenticated", f"select name from storage.objects where id = '{key}'", owner)
                self.assertEqual(seen, [[f"{owner}/deck.pdf"]])
                self.assertEqual(self.db.as_role("authenticated",
                                                 f"select 1 from storage.objects where id = '{key}'", intruder), [])
                self.assertEqual(self.db.as_role("authenticated",
                                                 f"delete from storage.objects where id = '{key}' returning 1",
                                                 intruder), [])
                self.assertEqual(self.db.as_role("anon", f"select 1 from storage.objects where id = '{key}'"), [])
                for bad_name in (f"{intruder}/deck.pdf", f"{str(owner).upper()}/deck.pdf",
                                 f"{owner}x/deck.pdf", "deck.pdf", f"other/{owner}/deck.pdf"):
                    with self.assertRaisesRegex(SqlError, "row-level security"):
                        self.put_object(owner, bucket, bad_name)
                with self.assertRaisesRegex(SqlError, "row-level security"):
                    self.db.as_role("authenticated", f"update storage.objects set name = '{intruder}/deck.pdf' "
                                    f"where id = '{key}'", owner)
        self.db.psql("insert into storage.buckets (id, name) values ('other', 'other') on conflict do nothing")
        with self.assertRaisesRegex(SqlError, "row-level security"):
            self.put_object(owner, "other", f"{owner}/file")


if __name__ == "__main__":
    unittest.main()
