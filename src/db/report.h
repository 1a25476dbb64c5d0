// The assertion report and the library's printed lines: the one way the library reports a
// failed condition to the platform and the one way it prints.  Part of db/db.h.
#ifndef RBAC_DB_REPORT_H
#define RBAC_DB_REPORT_H

#include <cstdint>

#include "platform/platform.h"
#include "trace/trace.h"

namespace report {
inline constexpr const char *kSourceFile = "rbac_enf";

// The code word: 0x40 plus the number of extra integers in the top byte, the line in the low 24 bits.
constexpr uint32_t code_word(int line, unsigned extras) {
  return ((0x40u + extras) << 24) | (static_cast<uint32_t>(line) & 0xFFFFFFu);
}

// Reports a failed condition to the platform's assertion service.  Returns the service's answer:
// 0 means take the failure path, non-zero means go on as though the condition held.
template <class... Extra>
int assertion(const char *cond, int line, Extra... extra) {
  static_assert(sizeof...(Extra) <= 2, "the service takes at most two extra integers");
  int answer = do_assert(cond, kSourceFile, code_word(line, sizeof...(Extra)), static_cast<int>(extra)...);
  trace::assertion(cond, answer);
  return answer;
}

// The one way the library prints: `line` and a newline on standard output (print) or standard
// error (print_error), as one write of the stream.  Every line the library's contract names goes
// through here, after the decision it reports has been made.
void print(const char *line);
void print_error(const char *line);
// printf-style, for the lines that carry a number or a name.
void printf_line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void printf_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
}  // namespace report

#endif  // RBAC_DB_REPORT_H
