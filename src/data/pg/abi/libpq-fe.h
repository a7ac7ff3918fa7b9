// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The part of libpq's interface that the PostgreSQL engine uses, for a build
// without libpq's development files (GATEHOLD_WITH_POSTGRESQL=OFF). libpq is
// loaded by name at run time (LibPq.cpp), so its headers give no more than
// these declarations, which follow libpq 5's stable C interface.

extern "C" {

// The server's type id, as sent in PQsendQueryParams's paramTypes and read back by PQftype.
typedef unsigned int Oid;

// Opaque: these are handled only through pointers that the loaded library creates and frees.
typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// Every value libpq may return, so that none is out of the enumeration's range.
typedef enum {
    // The values are positional from 0, so CONNECTION_OK is 0 and CONNECTION_BAD is 1. Reordering
    // or inserting entries would change how libpq's returned numbers read.
    CONNECTION_OK,
    CONNECTION_BAD,
    CONNECTION_STARTED,
    CONNECTION_MADE,
    CONNECTION_AWAITING_RESPONSE,
    CONNECTION_AUTH_OK,
    CONNECTION_SETENV,
    CONNECTION_SSL_STARTUP,
    CONNECTION_NEEDED,
    CONNECTION_CHECK_WRITABLE,
    CONNECTION_CONSUME,
    CONNECTION_GSS_STARTUP,
    CONNECTION_CHECK_TARGET,
    CONNECTION_CHECK_STANDBY,
} ConnStatusType;

typedef enum {
    // Counted from 0: PGRES_TUPLES_OK is 2, PGRES_FATAL_ERROR 7 and PGRES_PIPELINE_ABORTED 11, as
    // libpq numbers them.
    PGRES_EMPTY_QUERY = 0,
    PGRES_COMMAND_OK,
    PGRES_TUPLES_OK,
    PGRES_COPY_OUT,
    PGRES_COPY_IN,
    PGRES_BAD_RESPONSE,
    PGRES_NONFATAL_ERROR,
    PGRES_FATAL_ERROR,
    PGRES_COPY_BOTH,
    PGRES_SINGLE_TUPLE,
    PGRES_PIPELINE_SYNC,
    PGRES_PIPELINE_ABORTED,
} ExecStatusType;

// Field codes for PQresultErrorField: the five-character SQLSTATE and the name of the violated
// constraint.
#define PG_DIAG_SQLSTATE 'C'
#define PG_DIAG_CONSTRAINT_NAME 'n'

// libpq fills these in, so the fields keep its order. PQconninfoParse's array ends at an entry
// whose keyword is null and is freed with PQconninfoFree.
typedef struct _PQconninfoOption {
    char *keyword;
    char *envvar;
    char *compiled;
    char *val;
    char *label;
    char *dispchar;
    int dispsize;
} PQconninfoOption;

typedef void (*PQnoticeProcessor)(void *arg, const char *message);

// keywords and values are parallel arrays ending in a null keyword. A nonzero expand_dbname lets
// dbname carry a whole connection string.
PGconn *PQconnectdbParams(const char *const *keywords, const char *const *values,
                          int expand_dbname);
void PQfinish(PGconn *conn);
void PQreset(PGconn *conn);
ConnStatusType PQstatus(const PGconn *conn);
char *PQerrorMessage(const PGconn *conn);
int PQconnectionNeedsPassword(const PGconn *conn);
int PQconnectionUsedPassword(const PGconn *conn);
PQnoticeProcessor PQsetNoticeProcessor(PGconn *conn, PQnoticeProcessor proc, void *arg);
char *PQencryptPasswordConn(PGconn *conn, const char *passwd, const char *user,
                            const char *algorithm);

PQconninfoOption *PQconninfoParse(const char *conninfo, char **errmsg);
void PQconninfoFree(PQconninfoOption *connOptions);
void PQfreemem(void *ptr);

int PQsendQuery(PGconn *conn, const char *query);
// In paramFormats and resultFormat, 1 means binary. A null entry in paramValues sends NULL.
int PQsendQueryParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                      const char *const *paramValues, const int *paramLengths,
                      const int *paramFormats, int resultFormat);
int PQsendPrepare(PGconn *conn, const char *stmtName, const char *query, int nParams,
                  const Oid *paramTypes);
int PQsendQueryPrepared(PGconn *conn, const char *stmtName, int nParams,
                        const char *const *paramValues, const int *paramLengths,
                        const int *paramFormats, int resultFormat);
// Returns null once the command's results are all read; each non-null result is released with
// PQclear.
PGresult *PQgetResult(PGconn *conn);
int PQisBusy(PGconn *conn);
int PQconsumeInput(PGconn *conn);
int PQsocket(const PGconn *conn);
void PQclear(PGresult *res);
ExecStatusType PQresultStatus(const PGresult *res);
char *PQresultErrorMessage(const PGresult *res);
char *PQresultErrorField(const PGresult *res, int fieldcode);
int PQntuples(const PGresult *res);
int PQnfields(const PGresult *res);
Oid PQftype(const PGresult *res, int field_num);
char *PQfname(const PGresult *res, int field_num);
// The affected-row count as decimal text, or an empty string for commands that report none.
char *PQcmdTuples(PGresult *res);
char *PQgetvalue(const PGresult *res, int tup_num, int field_num);
int PQgetlength(const PGresult *res, int tup_num, int field_num);
int PQgetisnull(const PGresult *res, int tup_num, int field_num);

} // extern "C"
