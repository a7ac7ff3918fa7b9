// The users table: adding users, passwords, finding by name, reading rows
// fail-closed, creating a table whole or not at all, checking one.
