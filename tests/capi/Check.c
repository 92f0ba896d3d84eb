/*
 * Runs a table of test cases one after another and turns failed checks into printed lines and an
 * exit status. For each selected case check_run names it, clears its failure flag and empties the
 * text arena, then calls it. Checks reach check_failed directly or through check_lines, and a
 * failure marks the case without ending it. All of this state is static and unlocked, so checks
 * must come from one thread at a time.
 */
#include "tests/capi/Check.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Memory for check_format, given back when a case ends. */
static char arena[1 << 16];
static size_t arena_used;
static int case_failed;
static const char* case_name;

void check_failed(const char* file, int line, const char* format, ...) {
  va_list arguments;
  /* The first failure prints the case's heading; later ones add only their own lines below it. */
  if (!case_failed) {
    printf("FAIL %s\n", case_name);
  }
  case_failed = 1;
  printf("  %s:%d: ", file, line);
  va_start(arguments, format);
  /* va_start is just above; the analyzer loses it here. */
  /* NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized) */
  vprintf(format, arguments);
  va_end(arguments);
  printf("\n");
}

const char* check_format(const char* format, ...) {
  va_list arguments;
  char* out = arena + arena_used;
  const size_t room = sizeof arena - arena_used;
  int length;
  va_start(arguments, format);
  /* va_start is just above; the analyzer loses it here. */
  /* NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized) */
  length = vsnprintf(out, room, format, arguments);
  va_end(arguments);
  /* vsnprintf's length leaves out the NUL, so a length equal to the room has already been cut
     short. */
  if (length < 0 || (size_t)length >= room) {
    fprintf(stderr, "check_format: out of room in case %s\n", case_name);
    abort();
  }
  /* The extra byte keeps the NUL, so texts returned earlier in the case stay whole. */
  arena_used += (size_t)length + 1;
  return out;
}

/* Whether the line of `length` bytes at `line` matches `expected`. */
static int line_matches(const char* line, size_t length, const char* expected) {
  const size_t expected_length = strlen(expected);
  if (expected_length > 0 && expected[expected_length - 1] == '*') {
    /* For "ab*" two bytes are compared; for "*" none, so it matches even an empty line. */
    return length >= expected_length - 1 && memcmp(line, expected, expected_length - 1) == 0;
  }
  return length == expected_length && memcmp(line, expected, length) == 0;
}

void check_lines(const char* actual, const char* const* expected, const char* file, int line) {
  const char* cursor = actual;
  size_t index = 0;
  /* Runs until both sides have ended, so a missing line fails as well as a surplus one. */
  for (; *cursor != '\0' || expected[index] != NULL; ++index) {
    const char* end = strchr(cursor, '\n');
    const size_t length = end ? (size_t)(end - cursor) : strlen(cursor);
    if (expected[index] == NULL || *cursor == '\0' || !line_matches(cursor, length, expected[index])) {
      check_failed(file, line, "line %lu differs: expected %s\n  all lines:\n%s", (unsigned long)(index + 1),
                   expected[index] ? expected[index] : "(no further line)", actual);
      return;
    }
    cursor = end ? end + 1 : cursor + length;
  }
}

/* Whether `name` is selected by the arguments: every name when there are none. */
static int selected(const char* name, int argc, char** argv) {
  int i;
  for (i = 1; i < argc; ++i) {
    if (strstr(name, argv[i]) != NULL) {
      return 1;
    }
  }
  return argc <= 1;
}

int check_run(const check_case* cases, size_t count, int argc, char** argv) {
  int any_failed = 0;
  int argument;
  size_t i;
  /* Unbuffered, so what was printed survives a case that crashes or aborts. */
  setvbuf(stdout, NULL, _IONBF, 0);
  for (argument = 1; argument < argc; ++argument) {
    for (i = 0; i < count && strstr(cases[i].name, argv[argument]) == NULL; ++i) {
    }
    if (i == count) {
      printf("FAIL no case matches \"%s\"\n", argv[argument]);
      any_failed = 1;
    }
  }
  for (i = 0; i < count; ++i) {
    if (!selected(cases[i].name, argc, argv)) {
      continue;
    }
    case_name = cases[i].name;
    case_failed = 0;
    arena_used = 0;
    cases[i].run(cases[i].data);
    if (!case_failed) {
      printf("ok %s\n", case_name);
    }
    any_failed |= case_failed;
  }
  return any_failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
