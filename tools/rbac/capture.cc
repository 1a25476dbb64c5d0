// Catching what the library prints on standard output.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "tool.h"

namespace rbac_tool {

namespace {

// One temporary file for every capture of the process, emptied before each; it is removed from
// the file system at once and goes when the process ends.
int capture_file() {
  static std::FILE *file = std::tmpfile();
  return file != nullptr ? fileno(file) : -1;
}

std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> capture_stdout(const std::function<void()> &call, bool *captured) {
  if (captured) *captured = false;
  std::fflush(stdout);
  int file = capture_file();
  int saved = file >= 0 ? fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
  if (saved < 0 || ftruncate(file, 0) != 0 || lseek(file, 0, SEEK_SET) != 0 ||
      dup2(file, STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    call();
    return {};
  }
  call();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);

  std::string text;
  off_t at = 0;
  char buf[4096];
  ssize_t n;
  while ((n = pread(file, buf, sizeof buf, at)) > 0) {
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  if (captured) *captured = true;
  return split_lines(text);
}

}  // namespace rbac_tool
