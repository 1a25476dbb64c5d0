// The watch over failed statements: every subcommand that asks the library runs under it, so that
// an answer resting on a statement the library could not run never passes for an answer.
#include <algorithm>
#include <cstdlib>

#include "db/embedded.h"
#include "tool.h"

namespace rbac_tool {

namespace {

std::string describe(const FailedStatement &f) {
  return "SQLite code " + std::to_string(f.code) + ": " + f.message;
}

// One line for each distinct failure, with how often it was reported.
void warn_failures(Io &io, const std::vector<FailedStatement> &failures) {
  std::vector<std::pair<std::string, int>> seen;
  for (const FailedStatement &f : failures) {
    std::string text = describe(f);
    auto it = std::find_if(seen.begin(), seen.end(), [&](const auto &s) { return s.first == text; });
    if (it == seen.end())
      seen.emplace_back(text, 1);
    else
      ++it->second;
  }
  for (const auto &[text, count] : seen)
    warn(io, "the library reports a failed statement: " + text +
                 (count > 1 ? " (" + std::to_string(count) + " times)" : std::string()));
}

}  // namespace

std::vector<FailedStatement> &failed_statements() {
  static std::vector<FailedStatement> failures;
  return failures;
}

int run_watching_statements(const Subcommand &sub, const Args &args, Io &io) {
  failed_statements().clear();
  // With --json the document is held back: should a statement fail, it goes inside the error.
  char *held = nullptr;
  std::size_t held_size = 0;
  std::FILE *real_out = io.out;
  std::FILE *buffer = io.json ? open_memstream(&held, &held_size) : nullptr;
  if (buffer != nullptr) io.out = buffer;
  int status;
  {
    StatementWatch watch;
    status = sub.run(args, io);
  }
  if (buffer != nullptr) {
    std::fclose(buffer);
    io.out = real_out;
  }
  std::string document = held != nullptr ? std::string(held, held_size) : std::string();
  std::free(held);

  const std::vector<FailedStatement> &failures = failed_statements();
  if (statement_limit_reached()) {
    // The statements it stopped fail as "interrupted"; the limit is what to tell.
    if (!io.json) {
      std::fputs(document.c_str(), io.out);
      return fail(io, statement_limit_message());
    }
    Json statements = Json::array();
    for (const FailedStatement &f : failures) statements.push_back({{"code", f.code}, {"message", f.message}});
    Json output = Json::parse(document, nullptr, false);
    if (output.is_discarded()) output = document;
    return fail(io, statement_limit_message(),
                {{"step_limit", db::embedded::kStatementStepLimit}, {"statements", statements}, {"output", output}});
  }
  if (failures.empty()) {
    std::fputs(document.c_str(), io.out);
    return status;
  }
  if (!io.json) {
    warn_failures(io, failures);
    return kExitError;
  }
  Json statements = Json::array();
  for (const FailedStatement &f : failures) statements.push_back({{"code", f.code}, {"message", f.message}});
  Json output = Json::parse(document, nullptr, false);
  if (output.is_discarded()) output = document;
  Json details = {{"statements", statements}, {"output", output}};
  // Standard output gets one document: the subcommand's own, when it is already an error, grows
  // the statements; any other becomes the error's "output".
  if (output.is_object() && output.contains("error") && output["error"].is_object()) {
    warn_failures(io, failures);
    output["error"]["statements"] = statements;
    print_json(io.out, output);
    return kExitError;
  }
  return fail(io,
              "the library reports " + std::to_string(failures.size()) + " failed statement" +
                  (failures.size() == 1 ? "" : "s") + ", the first: " + describe(failures.front()),
              details);
}

}  // namespace rbac_tool
