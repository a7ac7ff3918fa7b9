// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Every command of the tool in one table: its name, what it takes, what it
// does and its options, beside the function that runs it. The list that
// --help prints, each command's own help and the usage in its error messages
// are all made from here, and docs/tool.md is checked against the list.

#include "Commands.h"

namespace gatehold::tool {

namespace {

// What the help of a command on a table says of a table on a server.
constexpr std::string_view kTableOptionHelp =
    "  --table NAME           with a URI: the table's name on the server (users)";
// Shared closing paragraph for the help of every command that can take a URI; each details text
// appends it last, after a blank line. "The option above" refers to the --table line that those
// texts list before it.
constexpr std::string_view kServerHelp =
    "A URI (postgresql://HOST/DATABASE?PARAMETERS, libpq's form) names a PostgreSQL\n"
    "server instead of a FILE, and the option above the table there. The server's\n"
    "own password comes from libpq's means: a password file (PGPASSFILE,\n"
    "~/.pgpass), a service file, PG* environment variables or the URI. Only when\n"
    "none of them gives the password that the server wants for the user the URI\n"
    "names (user=NAME, or NAME@HOST) does gatehold ask for it, first, as it asks\n"
    "other passwords (\"Server password for NAME: \"); it never asks for a URI that\n"
    "names no user, and shows no URI with its password. On a server-secured table\n"
    "(gatehold server init) the URI logs in as a person, and the server lets only\n"
    "a person at level 0 change people; there is no table password.";

// What the help of create and set says of --lockout and --audit.
constexpr std::string_view kSettingsHelp =
    "  --lockout N/MINUTES|off\n"
    "                          after N failed logins for one user name within\n"
    "                          MINUTES, refuse that name for the rest of them (off)\n"
    "  --audit on|off          keep an audit trail of logins and changes to users\n"
    "                          (off); gatehold audit prints it";

// Table-password options for the users commands. It has no trailing newline: every use puts
// tableHelp right after it, and tableHelp starts with "\n". Its descriptions start at column 25,
// the same as passwordHelp, kAllowEmptyHelp and the --force and --real-name lines they are joined
// with.
constexpr std::string_view kTablePasswordHelp =
    "  --table-password TEXT  the password of a protected table (asked on a\n"
    "                         terminal, or read as the first line of standard\n"
    "                         input, when not given)\n"
    "  --table-password-env NAME\n"
    "                         take the table password from the environment\n"
    "                         variable NAME\n"
    "  --table-password-file FILE\n"
    "                         read it from the first line of FILE (-: standard\n"
    "                         input), where other local users cannot see it";

// The options that give a user's password, for `users add` and `users passwd`.
std::string passwordHelp(std::string_view what)
{
    // Only the first line depends on `what`, and the wrap before "every local account" is fixed.
    // passwordHelp("the new password") gives "  --password TEXT        the new password (asked
    // when not given); seen by" followed by the fixed continuation lines, all ending in "\n".
    std::string line = "  --password TEXT        " + std::string(what) + " (asked when not given); seen by\n";
    // The adjacent literals below join at compile time into one C string, which operator+ appends
    // to `line`. The result ends with a newline, so whatever follows starts on a line of its own.
    return line
           + "                         every local account while gatehold runs\n"
             "  --password-file FILE   read it from the first line of FILE (-: standard\n"
             "                         input)\n";
}

// Unlike kTablePasswordHelp, this ends with "\n", because addOptions and passwdOptions put
// kTablePasswordHelp straight after it.
constexpr std::string_view kAllowEmptyHelp =
    "  --allow-empty-password accept an empty password, given or read (refused\n"
    "                         otherwise: it lets in whoever knows the user name)\n";

} // namespace

// Builds the command table and the help texts it refers to. Every local here is static, so each is
// made once, on the first call, and then lasts for the rest of the program. That lets FindCommand
// and CommandsOf hand out pointers into the table. The details strings are declared before
// `commands` so that they are already built when its initializer uses them.
const std::vector<Command> &Commands()
{
    // Help shown below create's usage. Its option lines are written out here rather than taken
    // from kTablePasswordHelp, because create's table password is the one the table will open
    // with, and it is never empty. They use a 26-column layout, which kSettingsHelp matches, so
    // the --lockout and --audit lines spliced in near the end line up with the rest.
    static const std::string createDetails =
        "Options:\n"
        "  --table NAME            with a URI: the table's name on the server (users)\n"
        "  --table-password TEXT   the password that the table opens with (asked when\n"
        "                          not given); never empty\n"
        "  --table-password-env NAME\n"
        "                          take the table password from the environment\n"
        "                          variable NAME\n"
        "  --table-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input), where other local users cannot see it\n"
        "  --master-password TEXT  the password of 'master' (asked when not given)\n"
        "  --master-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input)\n"
        "  --mode OCTAL            the permissions of a new table file (600: its owner's\n"
        "                          alone; 660 shares it with the file's group); none for\n"
        "                          other accounts is taken. SQLite's journal files\n"
        "                          beside it get the same\n"
        "  --allow-empty-password  accept an empty master password (refused otherwise:\n"
        "                          it lets in whoever knows the name 'master')\n"
        "  --kdf interactive|moderate\n"
        "                          how costly the table password and each user's\n"
        "                          password are to try (interactive)\n"
        "  --legacy-cipher         store users' passwords in the legacy cipher form, for\n"
        "                          a table that older programs share; anyone who reads\n"
        "                          the table can turn that form back into the passwords\n"
        "  --shared-login          with a URI: make the old kind of server table, which\n"
        "                          every seat opens with one shared server login; each\n"
        "                          of them can then read and change every row, the\n"
        "                          settings and the trail. Required with a URI:\n"
        "                          gatehold server init makes a server-secured table\n"
        "                          instead, whose server enforces levels and passwords\n"
        + std::string(kSettingsHelp) + "\n\n"
        "Users' passwords are stored as Argon2id hashes unless --legacy-cipher is given.\n"
        "The master password is not held to a password policy (the table has none\n"
        "yet); the passwords set later (users add, users passwd, the dialogs) are,\n"
        "so set the policy, then give master a password of his own (users passwd).\n"
        "Passwords not given are asked on the terminal, or read from standard input:\n"
        "the table password on the first line, the master password on the next.\n"
        "A password given as an option itself (--table-password, --master-password)\n"
        "is seen by every local account while gatehold runs, and a warning says so;\n"
        "the -file options are not.\n"
        "A FILE without an extension gets \".db\", as the component names table files;\n"
        "a FILE that is a directory is refused (name the table file inside it).\n"
        "An existing table is never overwritten, and a table is there only once it is\n"
        "complete.\n\n"
        + std::string(kServerHelp);
    // Details of the "users" group entry, which has no run function of its own. They describe what
    // every users subcommand shares: the levels 0 to 10, the order in which passwords are read
    // from standard input, and server-secured tables. Each subcommand's own options live in
    // listOptions, addOptions and the other strings below.
    static const std::string usersDetails =
        "Access levels run from 0 (the strongest) to 10 (the weakest: it passes only\n"
        "what is open to everyone, level 10).\n"
        "Passwords not given as options are asked on the terminal, or read as one\n"
        "line each from standard input when it is not a terminal: the table password\n"
        "(of a protected table) first, then the user's.\n\n"
        "On a server-secured table (gatehold server init) each user is a person who\n"
        "logs in to the server as himself: the URI names a person at level 0, whose\n"
        "own server password opens it, and the server refuses any other's changes.\n"
        "A password set there leaves gatehold only as a SCRAM-SHA-256 verifier;\n"
        "an empty one (--allow-empty-password) leaves the person without a usable\n"
        "one. disable and enable stop and restore a person's logins.\n"
        "Failed logins lock a name only at the machine where they were made; unlock\n"
        "frees it at every machine, and passwd frees it too.\n"
        "A new password (add, passwd) must meet the table's password policy (gatehold\n"
        "set --password-policy; by default 8 characters or more, not little more than\n"
        "the user's name or real name, and not a common password).\n\n"
        + std::string(kServerHelp);
    // Check's description comes before its options. The --table line comes from kTableOptionHelp,
    // which has no newline of its own, so the "\n" after it is needed. The "\n\n" after the last
    // option leaves a blank line before kServerHelp.
    static const std::string checkDetails =
        "Prints \"FILE: ok, protected by a table password\", or each problem on its own\n"
        "line (exit status 1): damage, a missing field or index, damaged rows, no table\n"
        "password. Needs no password. Given the table password, it then says how the\n"
        "table stores users' passwords and how many are still in the legacy cipher\n"
        "form, and its password policy.\n"
        "On a server, a table that every seat opens with one shared server login gets\n"
        "a warning line: any of them can administer its users. A server-secured table\n"
        "(gatehold server init) is said to be one, with how many persons it has; the\n"
        "URI logs in as one of its persons to look inside.\n\n"
        "Options:\n"
        + std::string(kTableOptionHelp) + "\n"
        "  --table-password TEXT   the table password, to count the legacy passwords\n"
        "  --table-password-env NAME\n"
        "                          take it from the environment variable NAME\n"
        "  --table-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input), where other local users cannot see it\n\n"
        + std::string(kServerHelp);
    // Here kTableOptionHelp comes last among the options instead of first. The "\n\n" that follows
    // is what separates the options from kServerHelp.
    static const std::string upgradeDetails =
        "Switches a users table to storing users' passwords as Argon2id hashes (or\n"
        "changes the cost of the hashes of a hashed table), and turns every password\n"
        "still in the legacy cipher form into a hash at once, in one transaction:\n"
        "prints \"N passwords moved to hashes\". From then on a cipher form found in\n"
        "a row logs nobody in (gatehold check names such rows). Older programs that\n"
        "read or write only the legacy cipher form cannot log in its users. A\n"
        "server-secured table is refused: its server keeps the passwords.\n\n"
        "Options:\n"
        "  --kdf interactive|moderate\n"
        "                          how costly each user's password is to try\n"
        "                          (interactive)\n"
        "  --table-password TEXT   the table password (asked on a terminal, or read\n"
        "                          from standard input, when not given)\n"
        "  --table-password-env NAME\n"
        "                          take it from the environment variable NAME\n"
        "  --table-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input), where other local users cannot see it\n"
        + std::string(kTableOptionHelp) + "\n\n" + std::string(kServerHelp);
    // Copy names two tables, so it has --from-table and --to-table in place of kTableOptionHelp's
    // single --table line. The flags that only have meaning with --server-secured say so in their
    // text. The synopsis in the table nests them inside its bracket, and Usage drops the whole
    // group.
    static const std::string copyDetails =
        "Options:\n"
        "  --from-table NAME       with a URI SOURCE: the table's name on the server\n"
        "                          (users)\n"
        "  --to-table NAME         with a URI DEST: the table's name on the server (users)\n"
        "  --table-password TEXT   the table password of SOURCE (asked on a terminal, or\n"
        "                          read from standard input, when not given)\n"
        "  --table-password-env NAME\n"
        "                          take it from the environment variable NAME\n"
        "  --table-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input), where other local users cannot see it\n"
        "  --server-secured        make DEST, a URI, a server-secured table (as gatehold\n"
        "                          server init does) with each user of SOURCE a person\n"
        "  --role-prefix P         with --server-secured: the prefix of its roles (the\n"
        "                          table's name and '_')\n"
        "  --carry-legacy-passwords\n"
        "                          with --server-secured: carry the passwords of rows\n"
        "                          in the legacy cipher form (made without one\n"
        "                          otherwise)\n"
        "  --mode OCTAL            the permissions of a DEST file, as create takes them\n"
        "                          (600)\n\n"
        "SOURCE and DEST are each a FILE or a URI. Every user comes along as he is,\n"
        "with his UserId and stored password; users added later get the UserIds\n"
        "after them, and DEST opens with the table password of SOURCE. An existing\n"
        "DEST is never overwritten, and DEST is there only once it is complete. A\n"
        "damaged SOURCE is not copied (gatehold check names the damage). Prints how\n"
        "many users were copied.\n\n"
        "With --server-secured, each user becomes a person of the server: a role of\n"
        "his name that logs in as himself, at his level, with his UserId. A hashed\n"
        "password cannot come along, nor, unless --carry-legacy-passwords is given,\n"
        "one in the legacy cipher form: those persons are made without a usable\n"
        "password and listed, for gatehold users passwd. The legacy cipher has no key,\n"
        "so anyone who ever held a copy of SOURCE knows a carried password: a warning\n"
        "says so, and each such person is at level 10 until he has changed his own. A\n"
        "cipher form in a table that holds only hashes is damage, and SOURCE is not\n"
        "copied. SOURCE needs a user at level 0; its settings and trail\n"
        "stay behind, and DEST keeps a trail of its own. Run it as gatehold server init\n"
        "is run.\n\n"
        + std::string(kServerHelp);
    // Options for set. kSettingsHelp, shared with create, has no trailing newline, so "\n" is
    // added before the --password-policy lines. The policy line lists each range and default, for
    // example max M from 64 to 255 with default 128.
    static const std::string setDetails =
        "Changes the settings of an existing table; needs its table password. Prints\n"
        "the settings in force afterwards. On a server-secured table only the password\n"
        "policy is a setting (the URI logs in as a person at level 0): its other rules\n"
        "are its server's roles.\n\n"
        "Options:\n"
        + std::string(kSettingsHelp) + "\n"
        "  --password-policy min=N,max=M,age=D,warn=W|default\n"
        "                          what new passwords must be: N characters or more (8\n"
        "                          or more; 8), M or fewer (64 to 255; 128), not\n"
        "                          little more than the user's name or real name, and\n"
        "                          not in libpwquality's list of common passwords.\n"
        "                          Stored passwords keep logging in. With an age D (1\n"
        "                          to 9999 days; 0 or none: no expiry) a password must\n"
        "                          be replaced at the first login D days after it was\n"
        "                          set, counted from now for those set before, and a\n"
        "                          login W days ahead says so (0 to D; 14)\n"
        "  --table NAME            with a URI: the table's name on the server (users)\n"
        "  --table-password TEXT   the table password (asked on a terminal, or read from\n"
        "                          standard input, when not given)\n"
        "  --table-password-env NAME\n"
        "                          take it from the environment variable NAME\n"
        "  --table-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input), where other local users cannot see it\n\n"
        + std::string(kServerHelp);
    static const std::string auditDetails =
        "Prints each entry of the table's audit trail, oldest first, one to a line and\n"
        "tab-separated: the time (UTC), the operating-system user and host, the event\n"
        "(login, login-failed, locked-out, own-password-changed, user-created,\n"
        "user-deleted, names-changed, access-changed, password-set, settings-changed),\n"
        "the user name concerned and what else there is to say. No entry holds a\n"
        "password or any form of one; the newest 10000 are kept. On a server-secured\n"
        "table it is the server's own trail, which a person at level 0 reads: its\n"
        "entries name the login that did each change and the client's address, one\n"
        "login line per session, and each is kept for the days that gatehold server\n"
        "set --trail-keep says (365).\n"
        "Control characters, bytes that are not UTF-8 and marks that turn the text's\n"
        "direction are printed as \\xNN or \\u{NNNN}, a backslash as \\\\.\n\n"
        "Options:\n"
        "  --since TIME            only the entries from TIME on: YYYY-MM-DD or\n"
        "                          YYYY-MM-DDTHH:MM[:SS], in UTC\n"
        "  --table NAME            with a URI: the table's name on the server (users)\n"
        "  --table-password TEXT   the table password (asked when not given)\n"
        "  --table-password-env NAME\n"
        "                          take it from the environment variable NAME\n"
        "  --table-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input), where other local users cannot see it\n\n"
        + std::string(kServerHelp);
    // Details of the "server" group entry, which has no run function. Its subcommands, init, drop
    // and set, each carry their own details below.
    static const std::string serverDetails =
        "A server-secured users table lies on a PostgreSQL server, which enforces its\n"
        "rules: each person is a role of the server and logs in to it as himself, his\n"
        "level is a role too, and only a person at level 0 changes people, through\n"
        "functions of the server that record each change in its trail. gatehold users\n"
        "and gatehold audit work on it with a URI that logs in as a person at level 0.\n\n"
        + std::string(kServerHelp);
    // Every users command names its table alike.
    static const std::string tableHelp = "\n" + std::string(kTableOptionHelp) + "\n\n"
                                         + std::string(kServerHelp);
    // Used by users list. Its notes on damaged rows come first, then "Options:" and the
    // table-password lines, and tableHelp closes with --table and kServerHelp.
    static const std::string listOptions =
        "Passwords are never shown. A damaged row (an empty field, a level outside 0\n"
        "to 10) is printed as far as it can be and named on standard error, and the\n"
        "exit status is then 1.\n\n"
        "Options:\n" + std::string(kTablePasswordHelp) + tableHelp;
    // Used by users unlock, whose only options are the table password and the table name.
    static const std::string tablePasswordOnly =
        "Options:\n" + std::string(kTablePasswordHelp) + tableHelp;
    // Used by users access. The --force line comes first and ends with "\n", and
    // kTablePasswordHelp continues straight after it.
    static const std::string accessOptions =
        "Options:\n"
        "  --force                take the last user at level 0 to another level all\n"
        "                         the same (refused otherwise: what is open to level 0\n"
        "                         only, such as the users' administration, would be\n"
        "                         open to nobody)\n"
        + std::string(kTablePasswordHelp) + tableHelp;
    // Used by users delete. It has the same shape as accessOptions, with a --force line that
    // speaks of deleting instead of changing the level.
    static const std::string deleteOptions =
        "Options:\n"
        "  --force                delete the last user at level 0 all the same (refused\n"
        "                         otherwise: what is open to level 0 only, such as the\n"
        "                         users' administration, would be open to nobody)\n"
        + std::string(kTablePasswordHelp) + tableHelp;
    // Used by users add. The order of the pieces matters for the line breaks: the --from-directory
    // text ends with "\n", passwordHelp and kAllowEmptyHelp each end with "\n", and
    // kTablePasswordHelp needs tableHelp's leading "\n".
    static const std::string addOptions =
        "Options:\n"
        "  --real-name TEXT       the user's full name (empty)\n"
        "  --access N             access level, 0 (strongest) to 10 (weakest; the default)\n"
        "  --from-directory       a person of a server-secured table whose password is\n"
        "                         the office directory's (Kerberos, LDAP): made without\n"
        "                         one of ours, so disabling him there is enough\n"
        + passwordHelp("the user's password") + std::string(kAllowEmptyHelp) + std::string(kTablePasswordHelp) + tableHelp;
    // Used by users passwd. The --temporary lines sit between passwordHelp and kAllowEmptyHelp,
    // and end with "\n" so that kAllowEmptyHelp starts a new line.
    static const std::string passwdOptions =
        "Options:\n" + passwordHelp("the new password")
        + "  --temporary            the user must replace it at his next login, before\n"
          "                         anything else; on a server-secured table he holds no\n"
          "                         level until he has, and his open sessions end\n"
        + std::string(kAllowEmptyHelp) + std::string(kTablePasswordHelp) + tableHelp;
    // Shared by users disable and users enable. These take only a URI, so there are no
    // table-password options: "Options:" is followed directly by tableHelp, whose leading "\n"
    // puts the --table line below it.
    static const std::string loginOptions =
        "Only a server-secured table (gatehold server init) has people who log in to\n"
        "its server as themselves. A person disabled keeps his row, his level and his\n"
        "password, his open sessions end, and he cannot log in until he is enabled\n"
        "again; the server keeps at\n"
        "least one person at level 0 who can log in. The URI logs in as a person at\n"
        "level 0.\n\n"
        "Options:" + tableHelp;
    // The sequences \" in the source print as plain quotes, so the reader sees P"owner" and
    // P"level_0" to P"level_10". The text describes the roles, view, trail and functions that
    // server init makes.
    static const std::string initDetails =
        "Makes the server-secured users table NAME with its first person, the\n"
        "administrator ADMIN at level 0. It makes, in one transaction, a NOLOGIN\n"
        "owner role P\"owner\" that owns all of it, the level roles P\"level_0\" to\n"
        "P\"level_10\" (each a member of the next weaker one, so that a right granted\n"
        "to level 3 reaches levels 0 to 3), the view NAME that every person reads, the\n"
        "trail NAME$audit that level 0 reads and only the server writes, and the\n"
        "functions through which a person at level 0 changes people; gatehold server\n"
        "drop removes all of it. Each person is a role of the server that logs in as\n"
        "himself with his own password (SCRAM-SHA-256); the server checks every change\n"
        "and records it. Each person may hold 5 sessions at once, and the trail keeps\n"
        "an entry 365 days (gatehold server set changes both). Run it as a role that\n"
        "may create roles and owns the database, or as a superuser, who keeps no\n"
        "membership of the owner role; grant the application's own tables to the\n"
        "level roles afterwards.\n\n"
        "Options:\n"
        "  --table NAME            the table's name: letters, digits and '_'\n"
        "  --role-prefix P         the prefix of its roles (NAME and '_'); two tables on\n"
        "                          one server need two prefixes\n"
        "  --admin NAME            the administrator's user name, which becomes his role\n"
        "  --real-name TEXT        his full name (empty)\n"
        "  --admin-password TEXT   his password (asked when not given); seen by every\n"
        "                          local account while gatehold runs\n"
        "  --admin-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input)\n"
        "  --allow-empty-password  accept an empty one (refused otherwise): he is then\n"
        "                          made without a usable password, and cannot log in\n"
        "                          until someone sets one\n\n"
        "  --auth password|gss|ldap\n"
        "                          how the server checks the administrator: his password\n"
        "                          here (the default), or the office's directory: a\n"
        "                          Kerberos ticket (gss) or the directory's password\n"
        "                          (ldap). With gss or ldap he is made without a\n"
        "                          password of ours, a member of the role P\"directory\"\n"
        "                          (as `users add --from-directory` makes others), and\n"
        "                          the lines to add to pg_hba.conf (and pg_ident.conf)\n"
        "                          for that role are printed\n"
        "  --realm REALM           the Kerberos realm, for gss (the one of the ticket\n"
        "                          gatehold holds, if any)\n"
        "  --ldap-url URL          the directory's search URL, for ldap, as in\n"
        "                          ldap://HOST/ou=people,dc=example,dc=org?uid?sub\n\n"
        "The administrator's password, not given, is asked on the terminal or read as\n"
        "a line of standard input. An existing table, or one whose roles are there, is\n"
        "never overwritten.\n\n"
        + std::string(kServerHelp);
    // Details of server drop. Its only option is --table, and it closes with kServerHelp like the
    // others.
    static const std::string dropDetails =
        "Removes everything that gatehold server init made for the table NAME: its\n"
        "persons' roles, its level roles and owner role, the view, the tables, the\n"
        "trail and the functions, and every right granted to its level roles. Prints\n"
        "the persons whose roles it removed, after ending their sessions and dropping\n"
        "what they owned in the database. Run it as gatehold server init was run.\n\n"
        "Options:\n"
        "  --table NAME            the table's name\n\n"
        + std::string(kServerHelp);
    // Details of server set. The defaults it gives (365 days, 5 sessions) are the ones initDetails
    // also names.
    static const std::string setServerDetails =
        "Changes the settings of the server-secured table NAME, as a person at level 0\n"
        "whom the URI names, and prints those in force afterwards. Entries of the\n"
        "trail older than its days are removed at the next change that a person at\n"
        "level 0 makes; each person's role gets the connection limit, so that no one\n"
        "person can take every connection the server has.\n\n"
        "Options:\n"
        "  --table NAME            the table's name\n"
        "  --trail-keep DAYS       keep each entry of the trail DAYS days (365)\n"
        "  --connection-limit N    sessions each person may hold at once (5)\n\n"
        + std::string(kServerHelp);
    // Each entry gives, in order, a path, a synopsis, a one-line summary, the function that runs
    // it, and an optional details text. cipher leaves the details out. The group entries "users"
    // and "server" have a null run function. A subcommand's path is its group's path, one space,
    // then its own word, which is what CommandsOf matches on. Usage keeps only the parts of a
    // synopsis outside square brackets. The order here is the order in which CommandsOf returns a
    // group's commands.
    static const std::vector<Command> commands = {
        {"cipher", "encrypt TEXT | decrypt HEX",
         "print the stored form of TEXT in hex, or the plain text of a stored form", RunCipher},
        {"create",
         "FILE|URI [--table NAME] [--table-password TEXT] [--master-password TEXT] "
         "[--allow-empty-password] [--kdf LIMIT] [--mode OCTAL] [--legacy-cipher] [--shared-login] "
         "[--lockout N/MINUTES|off] [--audit on|off]",
         "create a users table holding the user 'master'", RunCreate, createDetails},
        {"users", "list|add|passwd|access|delete|unlock|disable|enable FILE|URI [ARGUMENTS]",
         "list and change the users of a users table", nullptr, usersDetails},
        {"users list", "FILE|URI [--table NAME] [--table-password TEXT]",
         "print each user as UserId, Access, User Name and Real Name, tab-separated, "
         "in name order",
         RunUsersList, listOptions},
        {"users add", "FILE|URI NAME [--table NAME] [--real-name TEXT] [--access N] "
                      "[--password TEXT] [--allow-empty-password] [--from-directory] "
                      "[--table-password TEXT]",
         "add the user NAME", RunUsersAdd, addOptions},
        {"users passwd", "FILE|URI NAME [--table NAME] [--password TEXT] [--temporary] "
                         "[--allow-empty-password] [--table-password TEXT]",
         "change the password of the user NAME", RunUsersPasswd, passwdOptions},
        {"users access", "FILE|URI NAME LEVEL [--table NAME] [--force] [--table-password TEXT]",
         "set the access level of the user NAME: 0 (strongest) to 10 (weakest)", RunUsersAccess,
         accessOptions},
        {"users delete", "FILE|URI NAME [--table NAME] [--force] [--table-password TEXT]",
         "delete the user NAME", RunUsersDelete, deleteOptions},
        {"users unlock", "FILE|URI NAME [--table NAME] [--table-password TEXT]",
         "let the user NAME (or the unknown name the trail shows as ?DIGEST) log in again at "
         "every machine where failed logins have locked it",
         RunUsersUnlock, tablePasswordOnly},
        {"users disable", "URI NAME [--table NAME]",
         "stop the person NAME of a server-secured table from logging in to its server",
         RunUsersDisable, loginOptions},
        {"users enable", "URI NAME [--table NAME]",
         "let the person NAME of a server-secured table log in to its server again",
         RunUsersEnable, loginOptions},
        {"server", "init|drop|set URI [ARGUMENTS]",
         "make or remove a server-secured users table, each of whose persons logs in to the "
         "server as himself",
         nullptr, serverDetails},
        {"server init",
         "URI --table NAME [--role-prefix P] --admin NAME [--real-name TEXT] "
         "[--admin-password TEXT] [--allow-empty-password] [--auth password|gss|ldap] "
         "[--realm REALM] [--ldap-url URL]",
         "make a server-secured users table, whose server enforces levels and passwords, with "
         "its administrator",
         RunServerInit, initDetails},
        {"server drop", "URI --table NAME",
         "remove a server-secured users table and the roles of its persons", RunServerDrop,
         dropDetails},
        {"server set", "URI --table NAME [--trail-keep DAYS] [--connection-limit N]",
         "change how long a server-secured table's trail keeps an entry and how many sessions "
         "each person may hold",
         RunServerSet, setServerDetails},
        {"check", "FILE|URI [--table NAME] [--table-password TEXT]",
         "check that a table is a sound users table", RunCheck, checkDetails},
        {"upgrade", "FILE|URI [--table NAME] [--kdf LIMIT] [--table-password TEXT]",
         "store users' passwords as hashes from now on, turning every row still in the legacy "
         "cipher form into a hash at once",
         RunUpgrade, upgradeDetails},
        {"copy",
         "SOURCE DEST [--from-table NAME] [--to-table NAME] [--table-password TEXT] "
         "[--mode OCTAL] [--server-secured [--role-prefix P] [--carry-legacy-passwords]]",
         "copy a users table, its UserIds and table password with it, to a new table: from a "
         "file to a server or back, or to a server-secured table",
         RunCopy, copyDetails},
        {"set", "FILE|URI [--table NAME] [--lockout N/MINUTES|off] [--audit on|off] "
                "[--password-policy min=N,max=M,age=D,warn=W|default] [--table-password TEXT]",
         "change the lockout, audit and password-policy settings of a users table", RunSet,
         setDetails},
        {"audit", "FILE|URI [--table NAME] [--since TIME] [--table-password TEXT]",
         "print the audit trail of a users table", RunAudit, auditDetails},
    };
    // A reference to the one static table. Pointers taken into it stay valid for as long as the
    // program runs, since the vector is never changed.
    return commands;
}

// Finds a command by its exact full path, such as "users list". Paths are compared whole, so
// "users" finds only the group entry. The result is null when no entry has that path.
const Command *FindCommand(std::string_view path)
{
    // A linear scan in table order. The first entry whose path is equal wins.
    for (const Command &c : Commands())
        if (c.path == path)
            return &c;
    // No entry has this path. Callers such as Usage have to handle the null.
    return nullptr;
}

// Lists the entries under a group, in table order. An entry counts if its path is longer than the
// group's, begins with it, and has a space right after that prefix. For "server" this gives server
// init, server drop and server set, but not "set", which does not begin with "server". For a
// command with no subcommands, such as "check", the list is empty.
std::vector<const Command *> CommandsOf(const Command &group)
{
    // Pointers into the static table, so the list never owns or copies a Command.
    std::vector<const Command *> found;
    // The size test comes first so that c.path[group.path.size()] is always inside the string.
    // Without the space test, a group such as "user" would also take in "users" and all its
    // subcommands.
    for (const Command &c : Commands())
        if (c.path.size() > group.path.size() && c.path.starts_with(group.path)
            && c.path[group.path.size()] == ' ')
            found.push_back(&c);
    // Empty when nothing lies under `group`.
    return found;
}

// Builds the one-line usage that error messages show: the path, then the synopsis with every
// bracketed optional part removed. Unknown paths are a mistake in the calling code, not in the
// user's input, so they throw std::logic_error.
std::string Usage(std::string_view path)
{
    // Usage is only asked for paths written into the program, so not finding one means the table
    // and its callers disagree.
    const Command *command = FindCommand(path);
    if (!command)
        throw std::logic_error("no command '" + std::string(path) + "' in the table");
    // The trailing space is what lets the space check below skip a synopsis's first space after a
    // dropped bracket. It also covers a synopsis that starts with a bracket.
    std::string usage = std::string(path) + ' ';
    // Bracket nesting depth. Copy's synopsis nests [--role-prefix P] inside [--server-secured
    // ...], and the text only resumes once every bracket has closed.
    int depth = 0;
    // Brackets themselves are never copied, and neither is anything at depth 1 or more. A space is
    // dropped when the text already ends in one, so removing a group leaves no doubled spaces.
    // Trace for "users list": "FILE|URI [--table NAME] [--table-password TEXT]" gives "users list
    // FILE|URI ", and the spaces between and after the two brackets are skipped.
    for (const char c : command->synopsis) {
        // A '|' or space inside brackets is ignored along with the rest. For "set", this drops
        // "[--lockout N/MINUTES|off]" whole.
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (depth == 0 && !(c == ' ' && usage.ends_with(' ')))
            usage += c;
    }
    // Removes the trailing space, which is left when the synopsis ends in a bracket or when the
    // synopsis is empty. For server init the result is "server init URI --table NAME --admin
    // NAME".
    while (usage.ends_with(' '))
        usage.pop_back();
    // Pipes and spaces outside brackets are kept as written. For cipher the result is "cipher
    // encrypt TEXT | decrypt HEX", and for the users group it is "users
    // list|add|passwd|access|delete|unlock|disable|enable FILE|URI".
    return usage;
}

} // namespace gatehold::tool
