// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Commands.h"

#include "Passwords.h"

#include <PasswordCipher.h>

#include <algorithm>
#include <cstdio>

namespace gatehold::tool {

namespace {

void expectCount(Args args, std::size_t n, std::string_view usage)
{
    if (args.size() < n)
        throw UsageError("missing argument: " + std::string(usage));
    if (args.size() > n)
        throw UsageError("unexpected argument '" + std::string(args[n]) + "': "
                         + std::string(usage));
}

int cipher(Args words)
{
    constexpr std::string_view usage = "cipher encrypt TEXT | cipher decrypt HEX";
    // Takes no options, so "--" only lets a text such as "-h" through.
    std::vector<std::string_view> texts(words.begin(), words.end());
    if (const auto end = std::find(texts.begin(), texts.end(), "--"); end != texts.end())
        texts.erase(end);
    const Args args(texts);
    if (args.empty())
        throw UsageError("missing argument: " + std::string(usage));
    const std::string_view direction = args[0];
    if (direction != "encrypt" && direction != "decrypt")
        throw UsageError("unknown cipher direction '" + std::string(direction)
                         + "' (encrypt or decrypt)");
    expectCount(args, 2, usage);
    if (direction == "encrypt")
        WriteLine(ToHex(EncryptPassword(args[1])));
    else
        WriteLine(DecryptPassword(FromHex(args[1])));
    return 0;
}

} // namespace

const std::vector<Command> &Commands()
{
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
        "frees it at every machine, and passwd frees it too.\n\n"
        + std::string(kServerHelp);
    static const std::string checkDetails =
        "Prints \"FILE: ok, protected by a table password\", or each problem on its own\n"
        "line (exit status 1): damage, a missing field or index, damaged rows, no table\n"
        "password. Needs no password. Given the table password, it then says how the\n"
        "table stores users' passwords and how many are still in the legacy cipher\n"
        "form.\n"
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
        "  --mode OCTAL            the permissions of a DEST file, as create takes them\n"
        "                          (600)\n\n"
        "SOURCE and DEST are each a FILE or a URI. Every user comes along as he is,\n"
        "with his UserId and stored password; users added later get the UserIds\n"
        "after them, and DEST opens with the table password of SOURCE. An existing\n"
        "DEST is never overwritten, and DEST is there only once it is complete. A\n"
        "damaged SOURCE is not copied (gatehold check names the damage). Prints how\n"
        "many users were copied.\n\n"
        "With --server-secured, each user becomes a person of the server: a role of\n"
        "his name that logs in as himself, at his level, with his UserId. A password\n"
        "in the legacy cipher form comes along (the cipher has no key); a hashed one\n"
        "cannot, so those persons are made without a usable password and listed, for\n"
        "gatehold users passwd. SOURCE needs a user at level 0; its settings and trail\n"
        "stay behind, and DEST keeps a trail of its own. Run it as gatehold server init\n"
        "is run.\n\n"
        + std::string(kServerHelp);
    static const std::string setDetails =
        "Changes the settings of an existing table; needs its table password. Prints\n"
        "the settings in force afterwards. A server-secured table is refused: its\n"
        "rules are its server's roles.\n\n"
        "Options:\n"
        + std::string(kSettingsHelp) + "\n"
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
        "entries name the login that did each change and the client's address.\n\n"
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
    static const std::string serverDetails =
        "A server-secured users table lies on a PostgreSQL server, which enforces its\n"
        "rules: each person is a role of the server and logs in to it as himself, his\n"
        "level is a role too, and only a person at level 0 changes people, through\n"
        "functions of the server that record each change in its trail. gatehold users\n"
        "and gatehold audit work on it with a URI that logs in as a person at level 0.\n\n"
        + std::string(kServerHelp);
    static const std::vector<Command> commands = {
        {"cipher", "encrypt TEXT | decrypt HEX",
         "print the stored form of TEXT in hex, or the plain text of a stored form", cipher},
        {"create",
         "FILE|URI [--table NAME] [--table-password TEXT] [--master-password TEXT] "
         "[--allow-empty-password] [--kdf LIMIT] [--mode OCTAL] [--legacy-cipher] [--shared-login] "
         "[--lockout N/MINUTES|off] [--audit on|off]",
         "create a users table holding the user 'master'", RunCreate, createDetails},
        {"users", "list|add|passwd|access|delete|unlock|disable|enable FILE|URI [ARGUMENTS]",
         "list and change the users of a users table", nullptr, usersDetails, &UsersCommands()},
        {"server", "init|drop URI [ARGUMENTS]",
         "make or remove a server-secured users table, each of whose persons logs in to the "
         "server as himself",
         nullptr, serverDetails, &ServerCommands()},
        {"check", "FILE|URI [--table NAME] [--table-password TEXT]",
         "check that a table is a sound users table", RunCheck, checkDetails},
        {"upgrade", "FILE|URI [--table NAME] [--kdf LIMIT] [--table-password TEXT]",
         "store users' passwords as hashes from now on, each at the user's next login or "
         "password change",
         RunUpgrade, upgradeDetails},
        {"copy",
         "SOURCE DEST [--from-table NAME] [--to-table NAME] [--table-password TEXT] "
         "[--mode OCTAL] [--server-secured [--role-prefix P]]",
         "copy a users table, its UserIds and table password with it, to a new table: from a "
         "file to a server or back, or to a server-secured table",
         RunCopy, copyDetails},
        {"set", "FILE|URI [--table NAME] [--lockout N/MINUTES|off] [--audit on|off] "
                "[--table-password TEXT]",
         "change the lockout and audit settings of a users table", RunSet, setDetails},
        {"audit", "FILE|URI [--table NAME] [--since TIME] [--table-password TEXT]",
         "print the audit trail of a users table", RunAudit, auditDetails},
    };
    return commands;
}

std::optional<std::string_view> CommandLine::Option(std::string_view name) const
{
    const auto it = options.find(name);
    if (it == options.end())
        return std::nullopt;
    return it->second;
}

bool CommandLine::Flag(std::string_view name) const
{
    return flags.contains(name);
}

CommandLine ParseCommandLine(Args args, std::initializer_list<std::string_view> options,
                             std::initializer_list<std::string_view> flags)
{
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        if (word == "--") {
            const Args rest = args.subspan(i + 1);
            line.operands.insert(line.operands.end(), rest.begin(), rest.end());
            break;
        }
        // "-" names standard input by custom, and "-1" is a number.
        const bool optionLike = word.size() > 1 && word[0] == '-'
                                && !(word[1] >= '0' && word[1] <= '9');
        if (!optionLike) {
            line.operands.push_back(word);
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (equals != std::string_view::npos)
                throw UsageError("option " + std::string(name) + " takes no value");
            if (!line.flags.insert(name).second)
                throw UsageError("option " + std::string(name) + " given twice");
            continue;
        }
        // Each option that carries a secret has a twin that reads it from a
        // file; a secret given itself is seen by every local account.
        const bool secret = std::find(std::begin(kSecretOptions), std::end(kSecretOptions), name)
                            != std::end(kSecretOptions);
        const bool secretFile =
            name.ends_with(kFileSuffix)
            && std::find(std::begin(kSecretOptions), std::end(kSecretOptions),
                         name.substr(0, name.size() - kFileSuffix.size()))
                   != std::end(kSecretOptions)
            && std::find(options.begin(), options.end(),
                         name.substr(0, name.size() - kFileSuffix.size()))
                   != options.end();
        if (!secretFile && std::find(options.begin(), options.end(), name) == options.end())
            throw UsageError("unknown option '" + std::string(name) + "'");
        if (secret)
            WarnSecretOnCommandLine(name);
        std::string_view value;
        if (equals != std::string_view::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw UsageError("option " + std::string(name) + " needs a value");
        if (!line.options.emplace(name, value).second)
            throw UsageError("option " + std::string(name) + " given twice");
    }
    return line;
}

void ExpectOperands(const CommandLine &line, std::size_t count, std::string_view usage)
{
    expectCount(line.operands, count, usage);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Printable(const std::string &text)
{
    std::string shown;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            shown += "\\x" + ToHex(std::string_view(&c, 1));
        else
            shown += c;
    }
    return shown;
}

std::string ToHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 0xf];
    }
    return hex;
}

std::string FromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        throw UsageError("'" + std::string(hex) + "' is not hex: odd number of digits");
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            throw UsageError("'" + std::string(hex) + "' is not hex: bad digit at position "
                             + std::to_string(i + (hi < 0 ? 1 : 2)));
        bytes += static_cast<char>(hi << 4 | lo);
    }
    return bytes;
}

void WriteLine(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace gatehold::tool
