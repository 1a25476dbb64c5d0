// The library's printed lines: each one written whole, and reported to the trace.
#include <cstdio>

#include "db/report.h"
#include "db/statement.h"

namespace report {

namespace {
void write(std::FILE *stream, int which, const char *line) {
  trace::print(line, which);
  std::fprintf(stream, "%s\n", line);
}

// The whole line, however long: a command name or an SQLite message is never cut.
void vwrite(std::FILE *stream, int which, const char *fmt, va_list ap) {
  char small[256];
  va_list again;
  va_copy(again, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    write(stream, which, small);
  } else if (n >= 0) {
    db::CString big(static_cast<char *>(std::malloc(static_cast<std::size_t>(n) + 1)));
    if (big) {
      std::vsnprintf(big.get(), static_cast<std::size_t>(n) + 1, fmt, again);
      write(stream, which, big.get());
    } else {
      // No room to hold the line: it is still printed, though the trace does not see it.
      std::vfprintf(stream, fmt, again);
      std::fputs("\n", stream);
    }
  }
  va_end(again);
}
}  // namespace

void print(const char *line) { write(stdout, 1, line); }
void print_error(const char *line) { write(stderr, 2, line); }

void printf_line(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vwrite(stdout, 1, fmt, ap);
  va_end(ap);
}

void printf_error(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vwrite(stderr, 2, fmt, ap);
  va_end(ap);
}

}  // namespace report
