// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The server-secured users schema: the roles, the view, the tables and the
// functions through which the server makes every change to people and keeps
// their trail; how the engine opens the view as a table; and what is asked
// of the server beyond rows (logins stopped, passwords set, a person's own).
// Event names, detail texts and levels are the client's
// own, so that both trails read alike.

#include "SecuredSchema_p.h"

#include "AuditDetails_p.h"
#include "AuditTrail.h"
#include "DBErrors.h"
#include "DataSet.h"
#include "Engine.h"
#include "ServerSecured.h"
#include "ServerSession_p.h"
#include "SqlText_p.h"
#include "Table.h"
#include "UsersTable.h"

#include <map>
#include <optional>
#include <utility>

namespace gatehold {

using engine::FunctionArgument;
using engine::QuoteIdent;
using engine::ServerSession;
using engine::Value;

namespace {

// The view's comment marks it, so that it is opened as one; only its owner
// can write a comment, and the prefix after the mark names its roles.
constexpr std::string_view kMark = "gatehold server-secured table, role prefix ";

// The view's columns, in order.
enum Column { kUserName, kRealName, kPassword, kUserId, kAccess, kColumns };

// Table names and prefixes reach identifiers (and the bodies of functions)
// on the server, so they are held to the characters that cannot end either;
// the longest object name ("T$check_verifier") must stay within the server's
// 63 bytes, and so must P"owner" and P"level_10".
constexpr std::size_t kLongestName = 48;

// The SCRAM iteration counts taken: libpq's own (4096) and what a server may
// be set to, not so many that each login attempt costs the server seconds.
constexpr int kMinScramRounds = 1000;
constexpr int kMaxScramRounds = 1000000;

// How long a function waits for a lock before it gives up and says why: an
// administrator's change waits only for another's, which takes milliseconds.
constexpr const char *kLockWait = "1s";
// How long the sweep of expired passwords, which runs in every login, waits
// for one person's role before leaving him to the next login.
constexpr const char *kSweepLockWait = "100ms";

bool plainName(const std::string &name)
{
    if (name.empty() || name.size() > kLongestName)
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return !(name[0] >= '0' && name[0] <= '9');
}

// A string as an SQL literal.
std::string literal(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// `text` with each "{key}" replaced.
std::string fill(std::string text, const std::map<std::string, std::string> &values)
{
    for (const auto &[key, value] : values) {
        const std::string mark = "{" + key + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::string levelRole(const std::string &prefix, int level)
{
    return prefix + "level_" + std::to_string(level);
}

// The role whose members' passwords are the office directory's: a server's
// pg_hba.conf names it for the directory's method (gss, ldap).
std::string directoryRole(const std::string &prefix)
{
    return prefix + "directory";
}

// The name of a table's object `suffix` ("add", "audit"), unquoted.
std::string objectName(const std::string &table, const std::string &suffix)
{
    return table + "$" + suffix;
}

std::string qualified(const std::string &schema, const std::string &name)
{
    return QuoteIdent(schema) + "." + QuoteIdent(name);
}

// The session's trail line. The line's commit does not wait for the disk
// (for this transaction only: set_config's local setting outlives the
// function, a SET clause would not): on a durable server that wait is most
// of a login's cost, and what it risks is the last fraction of a second of
// login lines if the server's machine fails, never an administrator's change.
constexpr const char *kRecordLoginBody = R"(SELECT set_config('synchronous_commit', 'off', true);
          INSERT INTO {audit} (event, user_name, session_pid, session_start)
            SELECT {evLogin}, session_user, a.pid, a.backend_start
              FROM pg_stat_get_activity(pg_backend_pid()) a
            ON CONFLICT (session_pid, session_start) DO NOTHING;)";

// A login in one statement: the trail line, the sweep of passwords past
// their age where they expire ({sweep}), and the person's own row as the
// view gives it (none for one the table does not list). It is a new
// session's first statement, and every relation it names costs that session
// catalog reads and planning: so the trail line is written here rather than
// through record_login, the row is read from the people table by his role
// (found by name in the server's cache, quoted so that a name in capitals or
// digits stays a name) rather than through the view, and the level is asked
// of the server's membership cache rather than of the levels table. Whether
// passwords expire is in this text, written again by set_policy, rather than
// read from the settings at each login. Its own quoting tag, since
// set_policy carries it as a literal inside its own body.
constexpr const char *kLoginSql = R"(CREATE OR REPLACE FUNCTION {login}()
        RETURNS TABLE ({cUser} text, {cReal} text, {cPassword} bytea, {cId} bigint, {cAccess} bigint)
        LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $login$
          {record_login_body}
          {sweep}
          SELECT session_user::text COLLATE "C", p.real_name, NULL::bytea, p.user_id,
            {level_of_session}
            FROM {people} p WHERE p.role = quote_ident(session_user)::regrole::oid
        $login$)";
constexpr const char *kLoginSweep = "SELECT {expire_passwords}();";

// The strongest level role the role p.role is a member of: the level roles
// are each a member of the next weaker one, so the first one he is a member
// of, strongest first, is his level (NULL for none).
std::string levelOfSession(const std::string &prefix)
{
    std::string sql = "(CASE";
    for (int level = kStrongestAccess; level <= kNoAccess; ++level)
        sql += " WHEN pg_has_role(p.role, " + literal(levelRole(prefix, level))
               + "::name, 'MEMBER') THEN " + std::to_string(level);
    return sql + " END)::bigint";
}

// Names of the objects of a table, quoted, schema-qualified where they are
// objects of a schema, and the client's words that its functions write.
struct Objects {
    std::map<std::string, std::string> names;

    Objects(const std::string &schema, const std::string &table, const std::string &prefix,
            const TSecuredColumns &columns)
    {
        for (const char *object :
             {"people", "levels", "audit", "log", "check_name", "check_verifier", "require_admin",
              "keep_admin", "target", "named", "add_person", "add", "change", "remove", "set_login",
              "set_password", "own_password", "record_login", "login", "settings", "run_on",
              "end_of", "give_level", "end_sessions", "configure", "policy", "set_policy",
              "set_temporary", "temporary", "expiry", "expire_passwords", "passwords",
              "add_directory", "not_directory"})
            names[object] = qualified(schema, objectName(table, object));
        names.insert({
            {"view", qualified(schema, table)},
            {"owner", QuoteIdent(prefix + "owner")},
            {"strongest_role", QuoteIdent(levelRole(prefix, kStrongestAccess))},
            {"weakest_role", QuoteIdent(levelRole(prefix, kNoAccess))},
            {"directory_role", QuoteIdent(directoryRole(prefix))},
            {"directory_text", literal(directoryRole(prefix))},
            {"schema", QuoteIdent(schema)},
            {"table_text", literal(table)},
            {"cUser", QuoteIdent(columns.UserName)},
            {"cReal", QuoteIdent(columns.RealName)},
            {"cPassword", QuoteIdent(columns.Password)},
            {"cId", QuoteIdent(columns.UserId)},
            {"cAccess", QuoteIdent(columns.Access)},
            {"owner_text", literal(prefix + "owner")},
            {"keep_days", std::to_string(kSecuredTrailKeepDays)},
            {"connections", std::to_string(kSecuredConnectionLimit)},
            {"min_rounds", std::to_string(kMinScramRounds)},
            {"max_rounds", std::to_string(kMaxScramRounds)},
            {"wait", kLockWait},
            {"sweep_wait", kSweepLockWait},
            {"strongest", std::to_string(kStrongestAccess)},
            {"weakest", std::to_string(kNoAccess)},
            {"most_age", std::to_string(kMostPasswordAgeDays)},
            {"evLogin", literal(AuditEvent::Login)},
            {"evSettings", literal(AuditEvent::SettingsChanged)},
            {"evOwnPassword", literal(AuditEvent::OwnPasswordChanged)},
            {"evCreated", literal(AuditEvent::UserCreated)},
            {"evDeleted", literal(AuditEvent::UserDeleted)},
            {"evNames", literal(AuditEvent::NamesChanged)},
            {"evAccess", literal(AuditEvent::AccessChanged)},
            {"evPasswordSet", literal(AuditEvent::PasswordSet)},
            {"evEnabled", literal(AuditEvent::LoginEnabled)},
            {"evDisabled", literal(AuditEvent::LoginDisabled)},
            {"dCreated", literal(security::AuditDetail::UserCreated)},
            {"dRenamed", literal(security::AuditDetail::UserRenamed)},
            {"dRealName", literal(security::AuditDetail::RealNameChanged)},
            {"dAccess", literal(security::AuditDetail::AccessChanged)},
            {"keep_admin_rule", std::string(engine::kLastAdministratorRule)},
        });
        names["record_login_body"] = fill(kRecordLoginBody, names);
        names["level_of_session"] = levelOfSession(prefix);
        const std::string plain = fill(fill(kLoginSql, {{"sweep", ""}}), names);
        const std::string sweeping = fill(fill(kLoginSql, {{"sweep", kLoginSweep}}), names);
        names["login_plain"] = plain;
        names["login_plain_text"] = literal(plain);
        names["login_sweeping_text"] = literal(sweeping);
    }

    std::string operator()(const std::string &sql) const { return fill(sql, names); }
};

// Everything but the roles, made as the owner. Every function runs with a
// search_path of the catalog alone and names our objects in full, so that no
// object a caller makes can stand in for one of ours. Each administrator's
// change first locks the people table and bumps one guard row, so that two
// of them run one after the other under READ COMMITTED and the second fails
// under REPEATABLE READ and SERIALIZABLE (its snapshot would be older than
// the first's change). No function waits for long on anything a person can
// hold open: each sets its own lock_timeout and says what it waited for.
const char *const kObjectsSql[] = {
    R"(CREATE TABLE {levels} (level integer PRIMARY KEY, role oid NOT NULL UNIQUE))",
    // pending_level: a person carried over with a password that others may
    // know is at the weakest level until he sets his own; then he has this.
    R"(CREATE TABLE {people} (role oid PRIMARY KEY, real_name text COLLATE "C",
        user_id bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE, pending_level integer))",
    // When each person's password was last set, by the server's clock, and
    // whether the sweep has withheld his level for its age since. A table
    // of its own: a person's own change, held open in his transaction,
    // must not hold the people table that administrators lock.
    R"(CREATE TABLE {passwords} (role oid PRIMARY KEY REFERENCES {people} ON DELETE CASCADE,
        set_at timestamptz NOT NULL DEFAULT pg_catalog.now(),
        withheld boolean NOT NULL DEFAULT false))",
    // What the sweep reads at each login: those not yet withheld, oldest first.
    R"(CREATE INDEX ON {passwords} (set_at) WHERE NOT withheld)",
    R"(CREATE TABLE {settings} (one boolean PRIMARY KEY DEFAULT true CHECK (one),
        trail_keep_days integer NOT NULL DEFAULT {keep_days} CHECK (trail_keep_days > 0),
        connection_limit integer NOT NULL DEFAULT {connections} CHECK (connection_limit > 0),
        changes bigint NOT NULL DEFAULT 0, password_policy text,
        password_age integer CHECK (password_age > 0)))",
    R"(INSERT INTO {settings} DEFAULT VALUES)",
    // A login line carries its session (the backend's pid and start), which
    // the index holds to one line per session.
    R"(CREATE TABLE {audit} (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
        at timestamptz NOT NULL DEFAULT pg_catalog.clock_timestamp(),
        login text NOT NULL DEFAULT session_user, client text DEFAULT
        COALESCE(pg_catalog.host(pg_catalog.inet_client_addr()), 'local'),
        event text NOT NULL, user_name text NOT NULL, detail text NOT NULL DEFAULT '',
        session_pid integer, session_start timestamptz,
        UNIQUE (session_pid, session_start)))",
    R"(CREATE INDEX ON {audit} (at))",
    // The level of a person is the strongest level role he is a member of.
    R"(CREATE VIEW {view} AS SELECT r.rolname::text COLLATE "C" AS {cUser},
        p.real_name AS {cReal}, NULL::bytea AS {cPassword}, p.user_id AS {cId},
        (SELECT pg_catalog.min(l.level) FROM {levels} l JOIN pg_catalog.pg_auth_members m
          ON m.roleid = l.role WHERE m.member = p.role)::bigint AS {cAccess}
        FROM {people} p JOIN pg_catalog.pg_roles r ON r.oid = p.role)",

    // Only inserts: a person's open transaction holds no entry that another
    // write would wait for. Old entries go by age, in administrators' changes.
    R"(CREATE FUNCTION {log}(event text, user_name text, detail text) RETURNS void
        LANGUAGE sql SET search_path = pg_catalog, pg_temp AS $fn$
          INSERT INTO {audit} (event, user_name, detail) VALUES ($1, $2, $3)
        $fn$)",

    // Runs a statement on the role `person`, with the statement's text kept
    // out of what is reported (it may hold a verifier) and a lock that the
    // person holds named as the cause.
    R"(CREATE FUNCTION {run_on}(statement text, person text) RETURNS void
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        DECLARE state text; message text; detail text;
        BEGIN
          EXECUTE statement;
        EXCEPTION WHEN OTHERS THEN
          GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT,
            detail = PG_EXCEPTION_DETAIL;
          IF state = '55P03' THEN
            RAISE EXCEPTION 'the role "%" is held by an unfinished transaction of another session (his own ALTER ROLE, say): nothing was changed; end his sessions and try again', person
              USING ERRCODE = '55P03';
          ELSIF detail = '' THEN
            RAISE EXCEPTION '%', message USING ERRCODE = state;
          ELSE
            RAISE EXCEPTION '%', message USING ERRCODE = state, DETAIL = detail;
          END IF;
        END $fn$)",

    // Moves the role `person` to the level `wanted`: out of every level role
    // he holds, into that one.
    R"(CREATE FUNCTION {give_level}(person oid, wanted integer) RETURNS void
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        DECLARE name text := (SELECT r.rolname FROM pg_roles r WHERE r.oid = person);
          level_role text;
        BEGIN
          FOR level_role IN SELECT r.rolname FROM {levels} l JOIN pg_roles r ON r.oid = l.role
              JOIN pg_auth_members m ON m.roleid = l.role WHERE m.member = person LOOP
            PERFORM {run_on}(format('REVOKE %I FROM %I', level_role, name), name);
          END LOOP;
          PERFORM {run_on}(format('GRANT %I TO %I', (SELECT r.rolname FROM {levels} l
            JOIN pg_roles r ON r.oid = l.role WHERE l.level = wanted), name), name);
        END $fn$)",

    // Ends every session of the role `person` but the caller's own, waiting
    // for each to go; how many went.
    R"(CREATE FUNCTION {end_of}(person oid) RETURNS integer
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        DECLARE session integer; ended integer := 0;
        BEGIN
          -- A loop, so that no other backend is ever signalled.
          FOR session IN SELECT a.pid FROM pg_stat_activity a
              WHERE a.usesysid = person AND a.pid <> pg_backend_pid() LOOP
            IF pg_terminate_backend(session, 2000) THEN
              ended := ended + 1;
            END IF;
          END LOOP;
          RETURN ended;
        END $fn$)",

    R"(CREATE FUNCTION {check_name}(name text) RETURNS void
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        BEGIN
          IF name IS NULL OR name = '' THEN
            RAISE EXCEPTION 'a user name cannot be empty' USING ERRCODE = '23502';
          END IF;
          IF octet_length(name) > 63 THEN
            RAISE EXCEPTION 'user name "%" is longer than 63 bytes', name USING ERRCODE = '22001';
          END IF;
          IF name ~ '[[:cntrl:]]' OR lower(name) LIKE 'pg\_%' THEN
            RAISE EXCEPTION 'user name "%" cannot name a role', name USING ERRCODE = '22023';
          END IF;
          IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            RAISE EXCEPTION 'a role named "%" exists on the server', name USING ERRCODE = '23505';
          END IF;
        END $fn$)",

    // Only what the server takes as a verifier: anything else it would store
    // as a password in clear. The count is bounded above too, as each login
    // attempt of the person costs the server that many rounds.
    R"(CREATE FUNCTION {check_verifier}(verifier text) RETURNS void
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        DECLARE parts text[];
        BEGIN
          parts := regexp_match(verifier,
            '^SCRAM-SHA-256\$([1-9][0-9]{0,8}):([A-Za-z0-9+/]+={0,2})\$([A-Za-z0-9+/]+={0,2}):([A-Za-z0-9+/]+={0,2})$');
          IF parts IS NULL OR octet_length(parts[2]) % 4 <> 0 OR octet_length(parts[3]) <> 44
             OR octet_length(parts[4]) <> 44 THEN
            RAISE EXCEPTION 'a password is taken only as a SCRAM-SHA-256 verifier'
              USING ERRCODE = '22023';
          END IF;
          IF parts[1]::integer NOT BETWEEN {min_rounds} AND {max_rounds}
             OR octet_length(decode(parts[2], 'base64')) < 16
             OR octet_length(decode(parts[3], 'base64')) <> 32
             OR octet_length(decode(parts[4], 'base64')) <> 32 THEN
            RAISE EXCEPTION 'a SCRAM-SHA-256 verifier is taken only with {min_rounds} to {max_rounds} iterations, a salt of 16 bytes or more and keys of 32 bytes'
              USING ERRCODE = '22023';
          END IF;
        END $fn$)",

    // A password of a person whose password is the directory's would be one
    // the server never asks for (or, where it falls back to its own, a second
    // way in that disabling him in the directory leaves open).
    R"(CREATE FUNCTION {not_directory}(person text) RETURNS void
        LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $fn$
        BEGIN
          IF pg_has_role(person, {directory_text}, 'MEMBER') THEN
            RAISE EXCEPTION 'the password of "%" is the directory''s: it is changed there', person
              USING ERRCODE = '42501';
          END IF;
        END $fn$)",

    R"(CREATE FUNCTION {require_admin}() RETURNS void
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        BEGIN
          -- Once before the lock, so that no other person ever takes it, and
          -- once after: a caller demoted while he waited is no longer let through.
          IF NOT pg_has_role(session_user, (SELECT role FROM {levels} WHERE level = {strongest}), 'MEMBER') THEN
            RAISE EXCEPTION 'only a person at level {strongest} may change the users of %', {table_text}
              USING ERRCODE = '42501';
          END IF;
          BEGIN
            LOCK TABLE {people} IN SHARE ROW EXCLUSIVE MODE;
            UPDATE {settings} SET changes = changes + 1;
          EXCEPTION
            WHEN lock_not_available THEN
              RAISE EXCEPTION 'another change to the users of % is in progress: try again', {table_text}
                USING ERRCODE = '55P03';
            WHEN serialization_failure THEN
              RAISE EXCEPTION 'another administrator changed the users of % meanwhile: try again', {table_text}
                USING ERRCODE = '40001';
          END;
          IF NOT pg_has_role(session_user, (SELECT role FROM {levels} WHERE level = {strongest}), 'MEMBER') THEN
            RAISE EXCEPTION 'only a person at level {strongest} may change the users of %', {table_text}
              USING ERRCODE = '42501';
          END IF;
          -- The trail's bound: entries older than the setting go, here, where
          -- no person's transaction can hold them (rows another holds are left
          -- for the next change).
          DELETE FROM {audit} WHERE id IN (SELECT a.id FROM {audit} a
            WHERE a.at < clock_timestamp() - make_interval(days => (SELECT trail_keep_days FROM {settings}))
            LIMIT 10000 FOR UPDATE SKIP LOCKED);
        END $fn$)",

    // After a change (or before one that takes `leaving` away): someone at
    // level {strongest} can still log in.
    R"(CREATE FUNCTION {keep_admin}(leaving oid DEFAULT NULL) RETURNS void
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        BEGIN
          IF NOT EXISTS (SELECT 1 FROM {people} p JOIN pg_roles r ON r.oid = p.role
                         JOIN pg_auth_members m ON m.member = p.role
                         WHERE r.rolcanlogin AND p.role IS DISTINCT FROM leaving
                           AND m.roleid = (SELECT role FROM {levels} WHERE level = {strongest})) THEN
            RAISE EXCEPTION 'the last person at level {strongest} of % who can log in must stay', {table_text}
              USING ERRCODE = '23514', CONSTRAINT = '{keep_admin_rule}';
          END IF;
        END $fn$)",

    // The person `name`, checked to be one of ours: in the table, a member
    // of one of its levels and of nothing else, with no power of a role of
    // his own (a superuser's, CREATEROLE, CREATEDB, REPLICATION, BYPASSRLS).
    // Setting a password for anyone else would hand over his powers. None
    // when he is not there.
    R"(CREATE FUNCTION {target}(id bigint, OUT role oid, OUT name text, OUT real_name text,
          OUT level integer)
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        DECLARE powers text;
        BEGIN
          SELECT p.role, r.rolname::text, p.real_name,
                 (SELECT min(l.level) FROM {levels} l JOIN pg_auth_members m ON m.roleid = l.role
                  WHERE m.member = p.role)
            INTO role, name, real_name, level
            FROM {people} p JOIN pg_roles r ON r.oid = p.role WHERE p.user_id = id;
          IF role IS NULL THEN
            RETURN;
          END IF;
          SELECT string_agg(power, ', ' ORDER BY power) INTO powers FROM (
              SELECT unnest(ARRAY[CASE WHEN r.rolsuper THEN 'SUPERUSER' END,
                CASE WHEN r.rolcreaterole THEN 'CREATEROLE' END,
                CASE WHEN r.rolcreatedb THEN 'CREATEDB' END,
                CASE WHEN r.rolreplication THEN 'REPLICATION' END,
                CASE WHEN r.rolbypassrls THEN 'BYPASSRLS' END]) AS power
                FROM pg_roles r WHERE r.oid = role
              UNION ALL
              SELECT format('member of %I', g.rolname) FROM pg_auth_members m
                JOIN pg_roles g ON g.oid = m.roleid
                WHERE m.member = role AND m.roleid NOT IN (SELECT l.role FROM {levels} l)
                  AND g.rolname <> {directory_text}) p
            WHERE power IS NOT NULL;
          IF level IS NULL THEN
            RAISE EXCEPTION 'role "%" is not a person of %', name, {table_text} USING ERRCODE = '42501';
          END IF;
          IF powers IS NOT NULL THEN
            RAISE EXCEPTION 'role "%" holds more than a level of %: %; it is not the table''s to change',
              name, {table_text}, powers USING ERRCODE = '42501';
          END IF;
        END $fn$)",

    // The person named `name`, as {target} checks him; an error when the
    // table has nobody of that name.
    R"(CREATE FUNCTION {named}(person text, OUT role oid, OUT name text, OUT real_name text,
          OUT level integer)
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        BEGIN
          SELECT * INTO role, name, real_name, level FROM {target}((SELECT p.user_id
            FROM {people} p JOIN pg_roles r ON r.oid = p.role WHERE r.rolname = person));
          IF role IS NULL THEN
            RAISE EXCEPTION 'no person of % is named "%"', {table_text}, person
              USING ERRCODE = '42704';
          END IF;
        END $fn$)",

    R"(CREATE FUNCTION {add_person}(name text, real_name text, level integer, verifier text,
          id bigint, must_change boolean DEFAULT false) RETURNS bigint
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $fn$
        DECLARE made bigint;
        BEGIN
          PERFORM {check_name}(name);
          IF level IS NULL OR level < {strongest} OR level > {weakest} THEN
            RAISE EXCEPTION 'level % is outside {strongest} to {weakest}', level USING ERRCODE = '23514';
          END IF;
          IF verifier IS NOT NULL THEN
            PERFORM {check_verifier}(verifier);
          END IF;
          -- No verifier: a person who cannot log in until one is set. The
          -- owner is made a member, so that it may end his sessions and
          -- drop what he owns.
          PERFORM {run_on}(format('CREATE ROLE %I LOGIN PASSWORD %s CONNECTION LIMIT %s IN ROLE %I ROLE %I',
            name, COALESCE(quote_literal(verifier), 'NULL'),
            (SELECT connection_limit FROM {settings}),
            (SELECT rolname FROM pg_roles WHERE oid = (SELECT l.role FROM {levels} l
               WHERE l.level = CASE WHEN must_change THEN {weakest} ELSE $3 END)),
            {owner_text}), name);
          IF id IS NULL THEN
            INSERT INTO {people} (role, real_name, pending_level)
              VALUES ((SELECT oid FROM pg_roles WHERE rolname = name), real_name,
                      CASE WHEN must_change THEN level END)
              RETURNING user_id INTO made;
          ELSE
            INSERT INTO {people} (role, real_name, user_id, pending_level)
              VALUES ((SELECT oid FROM pg_roles WHERE rolname = name), real_name, id,
                      CASE WHEN must_change THEN level END)
              RETURNING user_id INTO made;
            PERFORM setval(pg_get_serial_sequence('{people}', 'user_id')::regclass,
              GREATEST(id, COALESCE(pg_sequence_last_value(pg_get_serial_sequence('{people}', 'user_id')::regclass), 1)));
          END IF;
          INSERT INTO {passwords} (role) VALUES ((SELECT oid FROM pg_roles WHERE rolname = name));
          PERFORM {log}({evCreated}, name,
            format({dCreated}, CASE WHEN must_change THEN {weakest} ELSE level END));
          RETURN made;
        END $fn$)",

    R"(CREATE FUNCTION {add}(name text, real_name text, level integer, verifier text,
          id bigint DEFAULT NULL) RETURNS bigint
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        BEGIN
          PERFORM {require_admin}();
          RETURN {add_person}(name, real_name, level, verifier, id);
        END $fn$)",

    // Writes only while the person still has the name, real name and level
    // the edit started from: 0 written, 1 changed meanwhile, 2 gone.
    R"(CREATE FUNCTION {change}(id bigint, old_name text, old_real_name text, old_level integer,
          new_name text, new_real_name text, new_level integer, verifier text) RETURNS integer
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE t record;
        BEGIN
          PERFORM {require_admin}();
          SELECT * INTO t FROM {target}(id);
          IF t.role IS NULL THEN RETURN 2; END IF;
          IF t.name IS DISTINCT FROM old_name OR t.real_name IS DISTINCT FROM old_real_name
             OR t.level IS DISTINCT FROM old_level THEN
            RETURN 1;
          END IF;
          IF new_name IS DISTINCT FROM t.name THEN
            PERFORM {check_name}(new_name);
            PERFORM {run_on}(format('ALTER ROLE %I RENAME TO %I', t.name, new_name), t.name);
            PERFORM {log}({evNames}, new_name, format({dRenamed}, t.name));
          END IF;
          IF new_real_name IS DISTINCT FROM t.real_name THEN
            UPDATE {people} SET real_name = new_real_name WHERE user_id = id;
            PERFORM {log}({evNames}, new_name, {dRealName});
          END IF;
          IF new_level IS DISTINCT FROM t.level THEN
            IF new_level IS NULL OR new_level < {strongest} OR new_level > {weakest} THEN
              RAISE EXCEPTION 'level % is outside {strongest} to {weakest}', new_level USING ERRCODE = '23514';
            END IF;
            PERFORM {give_level}(t.role, new_level);
            -- A level given by an administrator is the person's, changed
            -- password or not.
            UPDATE {people} SET pending_level = NULL WHERE user_id = id;
            PERFORM {log}({evAccess}, new_name, format({dAccess}, t.level, new_level));
          END IF;
          IF verifier IS NOT NULL THEN
            PERFORM {check_verifier}(verifier);
            PERFORM {run_on}(format('ALTER ROLE %I PASSWORD %L', new_name, verifier), new_name);
            UPDATE {passwords} SET set_at = now(), withheld = false WHERE role = t.role;
            PERFORM {log}({evPasswordSet}, new_name, '');
          END IF;
          PERFORM {keep_admin}();
          RETURN 0;
        END $fn$)",

    // His sessions end first (so that nothing he holds open stops it), then
    // what he owns in this database goes; what he owns elsewhere is named.
    // Nothing of his is handed to the owner: a function of his would then
    // run with the owner's rights.
    R"(CREATE FUNCTION {remove}(id bigint) RETURNS integer
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE t record; elsewhere text;
        BEGIN
          PERFORM {require_admin}();
          SELECT * INTO t FROM {target}(id);
          IF t.role IS NULL THEN RETURN 2; END IF;
          PERFORM {keep_admin}(t.role);
          SELECT string_agg(format('%s %s in %s (%s)', d.classid::regclass, d.objid,
                   COALESCE('database ' || quote_ident(db.datname), 'the whole server'),
                   CASE d.deptype WHEN 'o' THEN 'his own' WHEN 'a' THEN 'rights granted to him'
                     WHEN 'r' THEN 'a policy naming him' ELSE d.deptype::text END), '; '
                   ORDER BY db.datname, d.classid::regclass::text, d.objid)
            INTO elsewhere
            FROM pg_shdepend d LEFT JOIN pg_database db ON db.oid = d.dbid
            WHERE d.refclassid = 'pg_authid'::regclass AND d.refobjid = t.role
              AND d.dbid IS DISTINCT FROM (SELECT oid FROM pg_database WHERE datname = current_database());
          IF elsewhere IS NOT NULL THEN
            RAISE EXCEPTION 'person "%" cannot be deleted while objects outside this database are his: %', t.name, elsewhere
              USING ERRCODE = '2BP01',
                    HINT = format('Drop them there (DROP OWNED BY %I, as a superuser, in each database named), then delete him again.', t.name);
          END IF;
          PERFORM {end_of}(t.role);
          PERFORM {run_on}(format('DROP OWNED BY %I', t.name), t.name);
          DELETE FROM {people} WHERE user_id = id;
          PERFORM {run_on}(format('DROP ROLE %I', t.name), t.name);
          PERFORM {log}({evDeleted}, t.name, '');
          PERFORM {keep_admin}();
          RETURN 0;
        END $fn$)",

    // Disabling ends the person's sessions too: before (whatever of his is
    // held open goes with them) and after (any opened meanwhile).
    R"(CREATE FUNCTION {set_login}(name text, enabled boolean) RETURNS void
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE t record;
        BEGIN
          PERFORM {require_admin}();
          SELECT * INTO t FROM {named}(name);
          IF NOT enabled THEN
            PERFORM {keep_admin}(t.role);
            PERFORM {end_of}(t.role);
          END IF;
          PERFORM {run_on}(format(CASE WHEN enabled THEN 'ALTER ROLE %I LOGIN' ELSE 'ALTER ROLE %I NOLOGIN' END,
            t.name), t.name);
          IF NOT enabled THEN
            PERFORM {end_of}(t.role);
          END IF;
          PERFORM {log}(CASE WHEN enabled THEN {evEnabled} ELSE {evDisabled} END, t.name, '');
          PERFORM {keep_admin}();
        END $fn$)",

    // A password set for another person, by name.
    R"(CREATE FUNCTION {set_password}(name text, verifier text) RETURNS void
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE t record;
        BEGIN
          PERFORM {require_admin}();
          SELECT * INTO t FROM {named}(name);
          PERFORM {not_directory}(t.name);
          PERFORM {check_verifier}(verifier);
          PERFORM {run_on}(format('ALTER ROLE %I PASSWORD %L', t.name, verifier), t.name);
          UPDATE {passwords} SET set_at = now(), withheld = false WHERE role = t.role;
          PERFORM {log}({evPasswordSet}, t.name, '');
        END $fn$)",

    // The sessions of the person `name` ended, by a level-0 person; how many.
    R"(CREATE FUNCTION {end_sessions}(name text) RETURNS integer
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE t record;
        BEGIN
          PERFORM {require_admin}();
          SELECT * INTO t FROM {named}(name);
          RETURN {end_of}(t.role);
        END $fn$)",

    // The table's settings, each changed when given, as they stand after.
    R"(CREATE FUNCTION {configure}(keep_days integer, connections integer,
          OUT trail_keep_days integer, OUT connection_limit integer)
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE person text; was record;
        BEGIN
          PERFORM {require_admin}();
          SELECT s.trail_keep_days, s.connection_limit INTO was FROM {settings} s;
          IF keep_days IS NOT NULL AND keep_days <= 0 OR connections IS NOT NULL AND connections <= 0 THEN
            RAISE EXCEPTION 'the trail''s days and the connection limit are each 1 or more'
              USING ERRCODE = '22023';
          END IF;
          UPDATE {settings} s SET trail_keep_days = COALESCE(keep_days, s.trail_keep_days),
            connection_limit = COALESCE(connections, s.connection_limit);
          IF connections IS DISTINCT FROM was.connection_limit AND connections IS NOT NULL THEN
            FOR person IN SELECT r.rolname FROM {people} p JOIN pg_roles r ON r.oid = p.role
                WHERE NOT r.rolsuper LOOP
              PERFORM {run_on}(format('ALTER ROLE %I CONNECTION LIMIT %s', person, connections), person);
            END LOOP;
          END IF;
          SELECT s.trail_keep_days, s.connection_limit INTO trail_keep_days, connection_limit
            FROM {settings} s;
          IF (trail_keep_days, connection_limit) IS DISTINCT FROM (was.trail_keep_days, was.connection_limit) THEN
            PERFORM {log}({evSettings}, '', format('trail-keep %s days, connection-limit %s',
              trail_keep_days, connection_limit));
          END IF;
        END $fn$)",

    // Each person, for himself only: the role is the session's. A person
    // carried over with a password that others may know, or whose password
    // passed the table's age, gets his level here, once the password is his
    // own and new.
    R"(CREATE FUNCTION {own_password}(verifier text) RETURNS void
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE t record; pending integer;
        BEGIN
          SELECT * INTO t FROM {target}((SELECT p.user_id FROM {people} p JOIN pg_roles r
            ON r.oid = p.role WHERE r.rolname = session_user));
          IF t.role IS NULL THEN
            RAISE EXCEPTION 'role "%" is not a person of %', session_user, {table_text}
              USING ERRCODE = '42501';
          END IF;
          PERFORM {not_directory}(t.name);
          PERFORM {check_verifier}(verifier);
          PERFORM {run_on}(format('ALTER ROLE %I PASSWORD %L', t.name, verifier), t.name);
          UPDATE {passwords} SET set_at = now(), withheld = false WHERE role = t.role;
          PERFORM {log}({evOwnPassword}, t.name, '');
          SELECT p.pending_level INTO pending FROM {people} p WHERE p.role = t.role;
          IF pending IS NOT NULL THEN
            PERFORM {give_level}(t.role, pending);
            UPDATE {people} SET pending_level = NULL WHERE role = t.role;
            PERFORM {log}({evAccess}, t.name, format({dAccess}, t.level, pending));
          END IF;
        END $fn$)",

    // The seconds left before the password of the person `name` passes the
    // table's age (0 or less: past it), by the server's clock; NULL when
    // passwords do not expire, or his is the directory's. Read as {temporary} is.
    R"(CREATE FUNCTION {expiry}(name text) RETURNS bigint
        LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
        BEGIN
          IF name IS DISTINCT FROM session_user AND NOT pg_has_role(session_user,
              (SELECT role FROM {levels} WHERE level = {strongest}), 'MEMBER') THEN
            RAISE EXCEPTION 'only a person at level {strongest} may read when another person''s password expires'
              USING ERRCODE = '42501';
          END IF;
          RETURN (SELECT floor(extract(epoch FROM w.set_at
                    + make_interval(days => s.password_age) - now()))::bigint
            FROM {passwords} w JOIN pg_roles r ON r.oid = w.role, {settings} s
            WHERE r.rolname = name AND s.password_age IS NOT NULL
              AND NOT pg_has_role(w.role, {directory_text}, 'MEMBER'));
        END $fn$)",
    // Withholds the level of each person whose password is past the table's
    // age, as a temporary password's is, until his own change; ends his
    // sessions. Every login through the table runs it (PostgreSQL has no
    // trigger on connecting), and anyone may: it applies the server's own
    // rule by the server's own clock, and takes nothing from its caller.
    // A person that an unfinished change holds is left to the next run,
    // after a short wait: a person who holds his own role open to keep his
    // level would otherwise make every login wait the full lock wait.
    R"(CREATE FUNCTION {expire_passwords}() RETURNS integer
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{sweep_wait}' AS $fn$
        DECLARE age integer := (SELECT s.password_age FROM {settings} s);
          t record; level integer; withheld integer := 0;
        BEGIN
          IF age IS NULL THEN
            RETURN 0;
          END IF;
          FOR t IN SELECT w.role, r.rolname AS name FROM {passwords} w
              JOIN pg_roles r ON r.oid = w.role
              WHERE NOT w.withheld AND w.set_at <= now() - make_interval(days => age)
                AND NOT pg_has_role(w.role, {directory_text}, 'MEMBER')
              FOR UPDATE OF w SKIP LOCKED LOOP
            level := (SELECT min(l.level) FROM {levels} l JOIN pg_auth_members m
              ON m.roleid = l.role WHERE m.member = t.role);
            BEGIN
              UPDATE {passwords} SET withheld = true WHERE role = t.role;
              -- Withheld already (a temporary password), or nothing to withhold.
              CONTINUE WHEN level IS NULL OR level = {weakest}
                OR (SELECT p.pending_level FROM {people} p WHERE p.role = t.role) IS NOT NULL;
              PERFORM {give_level}(t.role, {weakest});
              UPDATE {people} SET pending_level = level WHERE role = t.role;
              PERFORM {log}({evAccess}, t.name, format({dAccess}, level, {weakest}) || ' (password expired)');
              PERFORM {end_of}(t.role);
              -- A withheld level waits for the disk, whatever the login
              -- line beside it does.
              PERFORM set_config('synchronous_commit', 'on', true);
              withheld := withheld + 1;
            EXCEPTION WHEN lock_not_available THEN
              -- His role is held by an unfinished transaction of his own, or
              -- the people by an administrator's change: left to the next
              -- sweep rather than failing the login of whoever runs this one.
              NULL;
            END;
          END LOOP;
          RETURN withheld;
        END $fn$)",
    // Whoever may call it: the persons, and a superuser, whose login to the
    // table is worth a line too. One line per session, however often called.
    R"(CREATE FUNCTION {record_login}() RETURNS void
        LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
          {record_login_body}
        $fn$)",
    // A login in one statement; without the sweep, as a table's passwords
    // do not expire until its policy says so (the policy's setter then
    // writes the login again).
    "{login_plain}",

    // The password policy (NULL: the default). Every person reads it, since
    // his client checks his new password against it; only level 0 sets it.
    // The server sees verifiers only, never a password, so applying it is
    // the clients'.
    R"(CREATE FUNCTION {policy}() RETURNS text
        LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
          SELECT password_policy FROM {settings}
        $fn$)",
    R"(CREATE FUNCTION {set_policy}(policy text) RETURNS void
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE age integer;
        BEGIN
          PERFORM {require_admin}();
          IF policy IS NOT NULL AND (octet_length(policy) > 64
             OR policy !~ '^[a-z]+=[0-9]{1,5}(,[a-z]+=[0-9]{1,5})*$') THEN
            RAISE EXCEPTION 'a password policy is written min=N,max=M,age=D,warn=W' USING ERRCODE = '22023';
          END IF;
          age := substring(policy FROM '(?:^|,)age=([0-9]+)')::integer;
          IF age > {most_age} THEN
            RAISE EXCEPTION 'a password''s age is at most {most_age} days' USING ERRCODE = '22023';
          END IF;
          IF age = 0 THEN
            age := NULL;
          END IF;
          -- Expiry counts from the moment it is turned on for a password set
          -- before: turning it on expires nobody at once.
          IF age IS NOT NULL AND (SELECT s.password_age FROM {settings} s) IS NULL THEN
            UPDATE {passwords} SET set_at = now(), withheld = false WHERE set_at < now();
          END IF;
          UPDATE {settings} SET password_age = age;
          -- After the settings row is held, so that two of these write the
          -- login one after the other.
          EXECUTE CASE WHEN age IS NULL THEN {login_plain_text} ELSE {login_sweeping_text} END;
          IF policy IS DISTINCT FROM (SELECT s.password_policy FROM {settings} s) THEN
            UPDATE {settings} SET password_policy = policy;
            PERFORM {log}({evSettings}, '', 'password-policy ' || COALESCE(policy, 'default'));
          END IF;
        END $fn$)",
    // A password set for another person that he must replace: until he has
    // (own_password), he holds only the weakest level, so that the server
    // grants him nothing of his own level whatever client he uses. His
    // sessions end, so that none keeps what his level gave it.
    R"(CREATE FUNCTION {set_temporary}(name text, verifier text) RETURNS void
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE t record;
        BEGIN
          PERFORM {require_admin}();
          SELECT * INTO t FROM {named}(name);
          PERFORM {not_directory}(t.name);
          PERFORM {check_verifier}(verifier);
          PERFORM {run_on}(format('ALTER ROLE %I PASSWORD %L', t.name, verifier), t.name);
          UPDATE {passwords} SET set_at = now(), withheld = false WHERE role = t.role;
          IF (SELECT p.pending_level FROM {people} p WHERE p.role = t.role) IS NULL THEN
            PERFORM {give_level}(t.role, {weakest});
            UPDATE {people} SET pending_level = t.level WHERE role = t.role;
          END IF;
          PERFORM {keep_admin}();
          PERFORM {end_of}(t.role);
          PERFORM {log}({evPasswordSet}, t.name, 'temporary');
        END $fn$)",
    // A person learns his own mark; only level 0 learns another's, which
    // tells that his password is one somebody else knows.
    R"(CREATE FUNCTION {temporary}(name text) RETURNS boolean
        LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
        BEGIN
          IF name IS DISTINCT FROM session_user AND NOT pg_has_role(session_user,
              (SELECT role FROM {levels} WHERE level = {strongest}), 'MEMBER') THEN
            RAISE EXCEPTION 'only a person at level {strongest} may read whether another person''s password is temporary'
              USING ERRCODE = '42501';
          END IF;
          RETURN COALESCE((SELECT p.pending_level IS NOT NULL FROM {people} p
            JOIN pg_roles r ON r.oid = p.role WHERE r.rolname = name), false);
        END $fn$)",
    // A person who exists in the office's directory, made without a password
    // of ours: the directory checks him (pg_hba.conf names the directory
    // role for its method), so disabling him there is enough.
    R"(CREATE FUNCTION {add_directory}(name text, real_name text, level integer,
          id bigint DEFAULT NULL) RETURNS bigint
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
        SET lock_timeout = '{wait}' AS $fn$
        DECLARE made bigint;
        BEGIN
          PERFORM {require_admin}();
          made := {add_person}(name, real_name, level, NULL, id);
          PERFORM {run_on}(format('GRANT %I TO %I', {directory_text}, name), name);
          PERFORM {log}({evPasswordSet}, name, 'the directory''s');
          RETURN made;
        END $fn$)",
    R"(REVOKE ALL ON FUNCTION {policy}(), {set_policy}(text), {set_temporary}(text, text),
        {temporary}(text), {expiry}(text), {expire_passwords}(), {not_directory}(text),
        {add_directory}(text, text, integer, bigint) FROM PUBLIC)",
    R"(GRANT EXECUTE ON FUNCTION {policy}(), {set_policy}(text), {set_temporary}(text, text),
        {temporary}(text), {expiry}(text), {expire_passwords}(),
        {add_directory}(text, text, integer, bigint) TO {weakest_role})",

    // Functions run by anyone unless told otherwise.
    R"(REVOKE ALL ON FUNCTION {log}(text, text, text), {run_on}(text, text), {end_of}(oid),
        {give_level}(oid, integer),
        {check_name}(text), {check_verifier}(text), {require_admin}(), {keep_admin}(oid),
        {target}(bigint), {named}(text), {add_person}(text, text, integer, text, bigint, boolean),
        {add}(text, text, integer, text, bigint),
        {change}(bigint, text, text, integer, text, text, integer, text), {remove}(bigint),
        {set_login}(text, boolean), {set_password}(text, text), {end_sessions}(text),
        {configure}(integer, integer), {own_password}(text), {record_login}(), {login}() FROM PUBLIC)",
    R"(GRANT EXECUTE ON FUNCTION {add}(text, text, integer, text, bigint),
        {change}(bigint, text, text, integer, text, text, integer, text), {remove}(bigint),
        {set_login}(text, boolean), {set_password}(text, text), {end_sessions}(text),
        {configure}(integer, integer), {own_password}(text), {record_login}(), {login}()
        TO {weakest_role})",
    R"(GRANT SELECT ON {view} TO {weakest_role})",
    R"(GRANT SELECT ON {audit} TO {strongest_role})",
};

// The roles of a table with `prefix`, strongest level first, the owner last.
std::vector<std::string> roleNames(const std::string &prefix)
{
    std::vector<std::string> names;
    for (int level = kStrongestAccess; level <= kNoAccess; ++level)
        names.push_back(levelRole(prefix, level));
    names.push_back(directoryRole(prefix));
    names.push_back(prefix + "owner");
    return names;
}

std::string currentSchema(ServerSession &s)
{
    const Value schema = s.One("SELECT pg_catalog.current_schema()::text");
    if (!std::holds_alternative<std::string>(schema))
        throw EDBEngineError(TDBErrorCode::IOError,
                             "Table '" + s.Name() + "': the connection has no schema to make the"
                             " table in (look at its search_path)");
    return std::get<std::string>(schema);
}

bool isSuperuser(ServerSession &s)
{
    const Value super = s.One("SELECT rolsuper::int FROM pg_catalog.pg_roles"
                              " WHERE rolname = current_user");
    return std::holds_alternative<std::int64_t>(super) && std::get<std::int64_t>(super) != 0;
}

bool truth(const Value &value)
{
    return std::holds_alternative<std::int64_t>(value) && std::get<std::int64_t>(value) != 0;
}

// Whether the server has the function `signature` ("name(text,text)"): a
// table made before a feature has none of its functions.
bool hasFunction(ServerSession &s, const std::string &signature)
{
    return truth(s.One("SELECT (pg_catalog.to_regprocedure(?) IS NOT NULL)::int", {signature}));
}

std::optional<std::string> prefixOf(const std::string &comment)
{
    if (!comment.starts_with(kMark))
        return std::nullopt;
    return comment.substr(kMark.size());
}

// The role prefix of the server-secured table `tableName` in the session's
// current schema; none when there is no such table.
std::optional<std::string> rolePrefix(ServerSession &s, const std::string &tableName)
{
    const auto rows =
        s.Run("SELECT pg_catalog.obj_description(c.oid, 'pg_class') FROM pg_catalog.pg_class c"
              " WHERE c.relname = ? AND c.relkind = 'v' AND c.relnamespace ="
              " (SELECT n.oid FROM pg_catalog.pg_namespace n"
              " WHERE n.nspname = pg_catalog.current_schema())",
              {tableName});
    if (rows.size() != 1)
        return std::nullopt;
    const auto *text = std::get_if<std::string>(&rows[0][0]);
    return text ? prefixOf(*text) : std::nullopt;
}

// How the engine opens the view: read as a table, each write a call of one
// of the functions above, the trail read from T$audit in the columns of
// the trail a table file keeps (time, OS user: here the login, host: the
// client's address, event, user name, detail).
std::optional<engine::FunctionView> readView(const std::string &schema, const std::string &view,
                                             const std::string &comment)
{
    if (!prefixOf(comment))
        return std::nullopt;
    using A = FunctionArgument;
    engine::FunctionView v;
    v.types = {ftString, ftString, ftBlob, ftAutoInc, ftInteger};
    v.unique = {true, false, false, true, false};
    // A password never travels in a row: the verifier arguments stay empty,
    // and SetSecuredPassword sets one.
    v.insert = {objectName(view, "add"),
                {{A::New, kUserName}, {A::New, kRealName}, {A::New, kAccess, "integer"},
                 {A::Null}, {A::New, kUserId, "bigint"}}};
    v.update = {objectName(view, "change"),
                {{A::RowId, -1, "bigint"}, {A::Old, kUserName}, {A::Old, kRealName},
                 {A::Old, kAccess, "integer"}, {A::New, kUserName}, {A::New, kRealName},
                 {A::New, kAccess, "integer"}, {A::Null}}};
    v.remove = {objectName(view, "remove"), {{A::RowId, -1, "bigint"}}};
    v.features = {TTableFeature::ServerChecksPasswords, TTableFeature::PersonalLogins};
    // Each opening is a login, which the trail records.
    v.openedSql = "SELECT " + qualified(schema, objectName(view, "record_login")) + "()";
    v.openedRowSql = "SELECT * FROM " + qualified(schema, objectName(view, "login")) + "()";
    v.log = objectName(view, "audit");
    v.logId = "id";
    v.logColumns = {"pg_catalog.floor(pg_catalog.date_part('epoch', at))::bigint", "login",
                    "client", "event", "user_name", "detail"};
    return v;
}

// Registered with the library's load, before any table can be opened.
[[maybe_unused]] const bool kViewsRead = [] {
    engine::RegisterFunctionViews(readView);
    return true;
}();

// The session of the open server-secured `table`, and the full name of its
// function `suffix`.
std::pair<std::unique_ptr<ServerSession>, std::string> securedCall(TTable &table,
                                                                   const std::string &suffix)
{
    engine::Table &engineTable = data::EngineOf(table);
    const engine::FunctionView *view = engine::FunctionViewOf(engineTable);
    if (!view || !table.HasFeature(TTableFeature::PersonalLogins))
        RefuseFeature(engineTable.FileName(), TTableFeature::PersonalLogins);
    return {ServerSession::Of(engineTable),
            qualified(view->schema, objectName(view->view, suffix))};
}

} // namespace

std::string DefaultRolePrefix(const std::string &tableName)
{
    return tableName + "_";
}

std::string DirectoryRoleName(const std::string &rolePrefix)
{
    return directoryRole(rolePrefix);
}

void CreateSecuredTable(const TSecuredTableSetup &setup, const std::vector<TServerPerson> &persons)
{
    const std::string display =
        engine::DriverFor(setup.Uri).DisplayName({setup.Uri, setup.TableName});
    const std::string prefix =
        setup.RolePrefix.empty() ? DefaultRolePrefix(setup.TableName) : setup.RolePrefix;
    if (!plainName(setup.TableName))
        throw EDatabaseError("Cannot make '" + display + "': a server-secured table's name is 1 to "
                             + std::to_string(kLongestName)
                             + " letters, digits and '_', not starting with a digit");
    if (!plainName(prefix))
        throw EDatabaseError("Cannot make '" + display + "': the role prefix '" + prefix
                             + "' is not 1 to " + std::to_string(kLongestName)
                             + " letters, digits and '_', not starting with a digit");

    ServerSession s(setup.Uri, setup.TableName, {setup.Login.User, setup.Login.Password});
    const std::string schema = currentSchema(s);
    // The schema's name is written into the functions' bodies.
    if (schema.find('$') != std::string::npos)
        throw EDatabaseError("Cannot make '" + display + "' in the schema '" + schema
                             + "': its name holds a '$'");
    const Objects sql(schema, setup.TableName, prefix, setup.Columns);
    const std::vector<std::string> roles = roleNames(prefix);
    s.Transaction([&] {
        if (truth(s.One("SELECT (pg_catalog.to_regclass(?) IS NOT NULL)::int",
                        {sql.names.at("view")})))
            throw EDBEngineError(TDBErrorCode::TableExists, "Cannot make '" + display + "': it exists");
        for (const std::string &role : roles)
            if (!s.Run("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?", {role}).empty())
                throw EDBEngineError(TDBErrorCode::TableExists, "Cannot make '" + display
                                                                    + "': the role '" + role
                                                                    + "' exists on the server");
        const bool superuser = isSuperuser(s);
        s.Exec(sql("CREATE ROLE {owner} NOLOGIN CREATEROLE"));
        // The caller becomes the owner to make the objects, so that they are
        // the owner's from the start and the owner's rights are its own.
        if (!superuser)
            s.Exec(sql("GRANT {owner} TO CURRENT_USER"));
        s.Exec(sql("GRANT USAGE, CREATE ON SCHEMA {schema} TO {owner}"));
        for (int level = kStrongestAccess; level <= kNoAccess; ++level)
            s.Exec("CREATE ROLE " + QuoteIdent(levelRole(prefix, level)) + " NOLOGIN");
        // Each level a member of the next weaker one.
        for (int level = kStrongestAccess; level < kNoAccess; ++level)
            s.Exec("GRANT " + QuoteIdent(levelRole(prefix, level + 1)) + " TO "
                   + QuoteIdent(levelRole(prefix, level)));
        // Membership gives nothing: it only says whose password is the
        // directory's, to the server's pg_hba.conf and to the clients.
        s.Exec(sql("CREATE ROLE {directory_role} NOLOGIN NOINHERIT"));
        // From version 16 on, a role with CREATEROLE grants only the roles it
        // holds with the admin option.
        const Value version =
            s.One("SELECT pg_catalog.current_setting('server_version_num')::int");
        if (std::get<std::int64_t>(version) >= 160000) {
            for (int level = kStrongestAccess; level <= kNoAccess; ++level)
                s.Exec("GRANT " + QuoteIdent(levelRole(prefix, level)) + " TO "
                       + sql("{owner}") + " WITH ADMIN OPTION, INHERIT FALSE, SET FALSE");
            s.Exec(sql("GRANT {directory_role} TO {owner} WITH ADMIN OPTION, INHERIT FALSE,"
                       " SET FALSE"));
        }
        s.Exec(sql("SET LOCAL ROLE {owner}"));
        for (const char *statement : kObjectsSql)
            s.Exec(sql(statement));
        for (int level = kStrongestAccess; level <= kNoAccess; ++level)
            s.Run(sql("INSERT INTO {levels} (level, role) VALUES (?::integer, ?::regrole::oid)"),
                  {std::int64_t(level), QuoteIdent(levelRole(prefix, level))});
        s.Exec(sql("COMMENT ON VIEW {view} IS ") + literal(std::string(kMark) + prefix));
        for (const TServerPerson &person : persons) {
            if (person.FromDirectory && !person.Password.empty())
                throw EDatabaseError("Cannot make '" + display + "': " + person.UserName
                                     + "'s password is the directory's; none is given here");
            Value verifier;
            if (!person.Password.empty())
                verifier = s.Verifier(person.UserName, person.Password);
            s.Run(sql("SELECT {add_person}(?, ?, ?::integer, ?, ?::bigint, ?::boolean)"),
                  {person.UserName, person.RealName, std::int64_t(person.Access), verifier,
                   person.UserId > 0 ? Value(std::int64_t(person.UserId)) : Value(),
                   std::string(person.MustChangePassword ? "true" : "false")});
            if (person.FromDirectory) {
                s.Exec(sql("GRANT {directory_role} TO ") + QuoteIdent(person.UserName));
                s.Run(sql("SELECT {log}({evPasswordSet}, ?, 'the directory''s')"),
                      {person.UserName});
            }
        }
        s.Exec("RESET ROLE");
        // The installer keeps none of the owner's rights: he could write
        // the trail and the people with them.
        if (!superuser)
            s.Exec(sql("REVOKE {owner} FROM CURRENT_USER"));
    });
}

std::vector<std::string> DropSecuredTable(const std::string &uri, const std::string &tableName,
                                          const TServerLogin &login)
{
    ServerSession s(uri, tableName, {login.User, login.Password});
    const std::optional<std::string> prefix = rolePrefix(s, tableName);
    if (!prefix)
        throw EDBEngineError(TDBErrorCode::TableNotFound,
                             "Table '" + s.Name() + "' not found, or not a server-secured table");
    const Objects sql(currentSchema(s), tableName, *prefix, {});
    // A table made before its directory role lacks it.
    std::vector<std::string> roles;
    for (const std::string &role : roleNames(*prefix))
        if (!s.Run("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?", {role}).empty())
            roles.push_back(role);
    std::vector<std::string> persons;
    s.Transaction([&] {
        const bool superuser = isSuperuser(s);
        // DROP OWNED needs the rights of each role it names (the persons'
        // through the owner, a member of each), and the people table is the
        // owner's to read.
        if (!superuser)
            for (const std::string &role : roles)
                if (!truth(s.One("SELECT pg_catalog.pg_has_role(current_user, ?, 'USAGE')::int",
                                 {role})))
                    s.Exec("GRANT " + QuoteIdent(role) + " TO CURRENT_USER");
        for (const auto &row : s.Run(sql("SELECT r.rolname::text FROM {people} p JOIN"
                                         " pg_catalog.pg_roles r ON r.oid = p.role ORDER BY 1")))
            persons.push_back(std::get<std::string>(row[0]));
        // The persons' sessions end first: what one holds open would stop
        // the rest. The owner, a member of each person, may end them.
        for (const auto &row : s.Run(sql("SELECT a.pid::bigint FROM pg_catalog.pg_stat_activity a"
                                         " JOIN {people} p ON p.role = a.usesysid"
                                         " WHERE a.pid <> pg_catalog.pg_backend_pid()")))
            s.Run("SELECT pg_catalog.pg_terminate_backend(?::integer, 2000)", {row[0]});
        // What the persons made in this database, the owner's objects, and
        // the rights that the application granted to the levels on its own
        // tables.
        std::string all;
        for (const std::string &person : persons)
            all += (all.empty() ? "" : ", ") + QuoteIdent(person);
        for (const std::string &role : roles)
            all += (all.empty() ? "" : ", ") + QuoteIdent(role);
        s.Exec("DROP OWNED BY " + all);
        for (const std::string &person : persons)
            s.Exec("DROP ROLE " + QuoteIdent(person));
        for (const std::string &role : roles)
            s.Exec("DROP ROLE " + QuoteIdent(role));
    });
    return persons;
}

bool IsSecuredTable(TTable &table)
{
    return table.HasFeature(TTableFeature::PersonalLogins);
}

void SetPersonLogin(TTable &table, const std::string &userName, bool enabled)
{
    auto [session, function] = securedCall(table, "set_login");
    session->Run("SELECT " + function + "(?, ?::boolean)",
                 {userName, std::string(enabled ? "true" : "false")});
}

void ChangeOwnServerPassword(const std::string &uri, const std::string &tableName,
                             const std::string &userName, const std::string &oldPassword,
                             const std::string &newPassword)
{
    // A session of its own, which the server opens only for the old password.
    ServerSession s(uri, tableName, {userName, oldPassword});
    if (!rolePrefix(s, tableName))
        throw EDBEngineError(TDBErrorCode::TableNotFound,
                             "Table '" + s.Name() + "' not found, or not a server-secured table");
    s.Run("SELECT " + qualified(currentSchema(s), objectName(tableName, "own_password")) + "(?)",
          {s.Verifier(userName, newPassword)});
}

TSecuredSettings ChangeSecuredSettings(const std::string &uri, const std::string &tableName,
                                       const TSecuredSettings &changes, const TServerLogin &login)
{
    ServerSession s(uri, tableName, {login.User, login.Password});
    if (!rolePrefix(s, tableName))
        throw EDBEngineError(TDBErrorCode::TableNotFound,
                             "Table '" + s.Name() + "' not found, or not a server-secured table");
    const auto given = [](int value) {
        return value > 0 ? Value(std::int64_t(value)) : Value();
    };
    const auto rows = s.Run("SELECT * FROM "
                                + qualified(currentSchema(s), objectName(tableName, "configure"))
                                + "(?::integer, ?::integer)",
                            {given(changes.TrailKeepDays), given(changes.ConnectionLimit)});
    TSecuredSettings now;
    if (rows.size() == 1 && rows[0].size() == 2) {
        if (const auto *days = std::get_if<std::int64_t>(&rows[0][0]))
            now.TrailKeepDays = int(*days);
        if (const auto *limit = std::get_if<std::int64_t>(&rows[0][1]))
            now.ConnectionLimit = int(*limit);
    }
    return now;
}

int EndPersonSessions(TTable &table, const std::string &userName)
{
    auto [session, function] = securedCall(table, "end_sessions");
    const Value ended = session->One("SELECT " + function + "(?)", {userName});
    return std::holds_alternative<std::int64_t>(ended) ? int(std::get<std::int64_t>(ended)) : 0;
}

namespace security {

void AddSecuredPerson(TTable &table, const TServerPerson &person)
{
    if (person.FromDirectory) {
        if (!person.Password.empty())
            throw EDatabaseError("Table '" + table.FileName() + "': " + person.UserName
                                 + "'s password is the directory's; none is given here");
        auto [session, function] = securedCall(table, "add_directory");
        if (!hasFunction(*session, function + "(text,text,integer,bigint)"))
            throw EDatabaseError("Table '" + table.FileName()
                                 + "' was made on its server before there were people from the"
                                   " directory");
        session->Run("SELECT " + function + "(?, ?, ?::integer, ?::bigint)",
                     {person.UserName, person.RealName, std::int64_t(person.Access),
                      person.UserId > 0 ? Value(std::int64_t(person.UserId)) : Value()});
        return;
    }
    auto [session, function] = securedCall(table, "add");
    Value verifier;
    if (!person.Password.empty())
        verifier = session->Verifier(person.UserName, person.Password);
    session->Run("SELECT " + function + "(?, ?, ?::integer, ?, ?::bigint)",
                 {person.UserName, person.RealName, std::int64_t(person.Access), verifier,
                  person.UserId > 0 ? Value(std::int64_t(person.UserId)) : Value()});
}

void SetSecuredPassword(TTable &table, const std::string &userName, const std::string &newPassword)
{
    auto [session, function] = securedCall(table, "set_password");
    session->Run("SELECT " + function + "(?, ?)", {userName, session->Verifier(userName, newPassword)});
}

void SetSecuredTemporaryPassword(TTable &table, const std::string &userName,
                                 const std::string &newPassword)
{
    auto [session, function] = securedCall(table, "set_temporary");
    if (!hasFunction(*session, function + "(text,text)"))
        throw EDatabaseError("Table '" + table.FileName()
                             + "' was made on its server before there were temporary passwords");
    session->Run("SELECT " + function + "(?, ?)",
                 {userName, session->Verifier(userName, newPassword)});
}

bool SecuredPasswordIsDirectorys(TTable &table, const std::string &userName)
{
    auto [session, function] = securedCall(table, "not_directory");
    const engine::FunctionView *view = engine::FunctionViewOf(data::EngineOf(table));
    const std::optional<std::string> prefix = rolePrefix(*session, view->view);
    // Membership is public; a table made before has no such role.
    return prefix
           && truth(session->One(
               "SELECT COALESCE((SELECT pg_catalog.pg_has_role(?, r.oid, 'MEMBER')"
               " FROM pg_catalog.pg_roles r WHERE r.rolname = ?), false)::int",
               {userName, directoryRole(*prefix)}));
}

bool SecuredPasswordIsTemporary(TTable &table, const std::string &userName)
{
    auto [session, function] = securedCall(table, "temporary");
    // A table made before: only its carried persons' pending levels could
    // tell, and nothing asked for them then.
    if (!hasFunction(*session, function + "(text)"))
        return false;
    return truth(session->One("SELECT " + function + "(?)::int", {userName}));
}

std::optional<std::string> SecuredPasswordPolicy(TTable &table)
{
    auto [session, function] = securedCall(table, "policy");
    // A table made before there were policies has no such function: it has
    // the default one.
    if (!hasFunction(*session, function + "()"))
        return std::nullopt;
    const Value policy = session->One("SELECT " + function + "()");
    if (const auto *text = std::get_if<std::string>(&policy))
        return *text;
    return std::nullopt;
}

std::optional<std::int64_t> SecuredPasswordSecondsLeft(TTable &table, const std::string &userName)
{
    auto [session, function] = securedCall(table, "expiry");
    // Asked at every login, so asked at once rather than after a look for
    // the function: a table made before passwords could expire, which keeps
    // no times, refuses it as unknown. No transaction is open at a login for
    // that refusal to end.
    Value left;
    try {
        left = session->One("SELECT " + function + "(?)", {userName});
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() != TDBErrorCode::NotSupported)
            throw;
        return std::nullopt;
    }
    if (const auto *seconds = std::get_if<std::int64_t>(&left))
        return *seconds;
    return std::nullopt;
}

void SetSecuredPasswordPolicy(TTable &table, const std::optional<std::string> &policy,
                              bool expires)
{
    auto [session, function] = securedCall(table, "set_policy");
    if (!hasFunction(*session, function + "(text)"))
        throw EDatabaseError("Table '" + table.FileName()
                             + "' was made on its server before there were password policies:"
                               " it keeps the default one");
    // Its server would keep the age in the text and enforce nothing.
    if (expires
        && !hasFunction(*session, securedCall(table, "expiry").second + "(text)"))
        throw EDatabaseError("Table '" + table.FileName()
                             + "' was made on its server before passwords could expire: it keeps"
                               " no time a password was set, so it takes no maximum age (age=D)");
    session->Run("SELECT " + function + "(?)", {policy ? Value(*policy) : Value()});
}

} // namespace security

} // namespace gatehold
