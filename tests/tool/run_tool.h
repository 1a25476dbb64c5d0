// Runs the rbac tool in process, as its main would, and keeps what it wrote.
#ifndef RBAC_TESTS_TOOL_RUN_TOOL_H
#define RBAC_TESTS_TOOL_RUN_TOOL_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool.h"

namespace tool_test {

struct Result {
  int status;
  std::string out, err;
};

// `words` are the arguments after the program name.
inline Result run_tool(std::vector<std::string> words) {
  std::vector<char *> argv;
  std::string program = "rbac";
  argv.push_back(program.data());
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  char *out_buf = nullptr, *err_buf = nullptr;
  std::size_t out_len = 0, err_len = 0;
  std::FILE *out = open_memstream(&out_buf, &out_len);
  std::FILE *err = open_memstream(&err_buf, &err_len);
  int status = rbac_tool::run_program(static_cast<int>(argv.size()) - 1, argv.data(), {out, err, {}, false});
  std::fclose(out);
  std::fclose(err);
  Result r{status, std::string(out_buf, out_len), std::string(err_buf, err_len)};
  std::free(out_buf);
  std::free(err_buf);
  return r;
}

}  // namespace tool_test

#endif  // RBAC_TESTS_TOOL_RUN_TOOL_H
