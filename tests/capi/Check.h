/* A small test runner for the C interface's tests, which are written in C.
 *
 * A suite is a table of named cases; the runner runs each (all, or those whose
 * name contains one of the arguments), prints "ok <name>" or "FAIL <name>" with
 * every failed check, and exits non-zero when any case failed or an argument
 * matched no case (a misspelt name selects nothing and must not pass). */
#ifndef LUMO_C_CHECK_H
#define LUMO_C_CHECK_H

#include <stddef.h>

typedef struct check_case {
  const char* name;
  void (*run)(const void* data);
  const void* data; /* handed to run: a row of the suite's own table */
} check_case;

int check_run(const check_case* cases, size_t count, int argc, char** argv);

/* Records a failed check of the running case; the case goes on. */
void check_failed(const char* file, int line, const char* format, ...);

/* printf into memory that lives until the running case ends. */
const char* check_format(const char* format, ...);

/* Compares the lines of `actual` (each ending in '\n') with the NULL-terminated
 * `expected`; an expected line ending in '*' matches any line that starts with
 * what comes before the '*'. */
void check_lines(const char* actual, const char* const* expected, const char* file, int line);

#define CHECK(condition)                                                  \
  do {                                                                    \
    if (!(condition)) check_failed(__FILE__, __LINE__, "%s", #condition); \
  } while (0)

#define CHECK_INT(actual, expected)                                                               \
  do {                                                                                            \
    const long long actual_ = (long long)(actual), expected_ = (long long)(expected);             \
    if (actual_ != expected_)                                                                     \
      check_failed(__FILE__, __LINE__, "%s is %lld, expected %lld", #actual, actual_, expected_); \
  } while (0)

#define CHECK_TEXT(actual, expected)                                                                           \
  do {                                                                                                         \
    const char *actual_ = (actual), *expected_ = (expected);                                                   \
    if (actual_ == NULL || strcmp(actual_, expected_) != 0)                                                    \
      check_failed(__FILE__, __LINE__, "%s is \"%s\", expected \"%s\"", #actual, actual_ ? actual_ : "(null)", \
                   expected_);                                                                                 \
  } while (0)

#define CHECK_LINES(actual, ...) check_lines((actual), (const char* const[]){__VA_ARGS__, NULL}, __FILE__, __LINE__)

#endif /* LUMO_C_CHECK_H */
