// Asking one question as every caller in turn, for who and matrix.
#include <cstdlib>
#include <cstring>

#include "rbac.h"
#include "tool.h"

namespace rbac_tool {

namespace {

// Keeps, of one entry point's records, the reason its result gives, whether it elevated, and the
// statements that failed (handed to the watch, as every recorder does).
class CellSink final : public trace::Sink {
 public:
  explicit CellSink(const char *call) : call_(call), scope_(this) {}
  void record(const trace::Record &r) override {
    if (const auto *res = std::get_if<trace::ResultStep>(&r)) {
      if (res->function != nullptr && std::strcmp(res->function, call_) == 0) reason = res->reason;
    } else if (const auto *e = std::get_if<trace::ElevationStep>(&r)) {
      if (e->how == trace::Elevation::kPerformed || e->how == trace::Elevation::kReported) elevated = true;
    } else if (const auto *st = std::get_if<trace::StatementStep>(&r)) {
      failed_statements().push_back({st->code, st->message != nullptr ? st->message : ""});
    }
  }
  trace::Reason reason = trace::Reason::kNone;
  bool elevated = false;

 private:
  const char *call_;
  trace::Scope scope_;
};

// The three steps of ask_library, in its order, stopping at the first that does not say yes.
CellAnswer ask_cell(const Question &q) {
  CellAnswer cell;
  const char *cmd = q.command.c_str();
  const char *opt = q.context_option();
  auto step = [&cell](StepKind kind, const char *call, auto ask) {
    CellSink sink(call);
    int result = ask();
    Verdict verdict = step_verdict(kind, result);
    cell.elevated = cell.elevated || sink.elevated;
    cell.verdict = verdict;
    // The deciding step, as explain names it: the first that is not yes, else the permission.
    if (kind == StepKind::kPermission || verdict != Verdict::kYes) {
      cell.step = kind;
      cell.result = result;
      cell.reason = sink.reason;
    }
    return verdict == Verdict::kYes;
  };
  bool go_on = step(StepKind::kPermission, q.permission_call(), [&] {
    switch (q.entry) {
      case Entry::kOption:
        return rbac_cli_opt_check(cmd, q.permission_option());
      case Entry::kNoOption:
        return rbac_cli_cmd_check(cmd);
      case Entry::kOptChar:
        return rbac_cli_optchar_check(cmd, q.option && !q.option->empty() ? (*q.option)[0] : '\0');
      case Entry::kAny:
        break;
    }
    return rbac_cli_any_opt_check(cmd);
  });
  if (go_on)
    go_on = step(StepKind::kContext, "rbac_context_type_handler", [&] { return rbac_context_type_handler(cmd, opt); });
  if (go_on) step(StepKind::kAccessGateway, "rbac_ag_handler", [&] { return rbac_ag_handler(cmd, opt); });
  return cell;
}

// Puts back, when it goes, the caller the settings named: the platform's role and ROLE_ID.
class CallerRestorer {
 public:
  CallerRestorer() {
    if (const char *v = std::getenv(trace::env_name(trace::Env::kRoleId))) role_id_ = v;
    if (const char *v = std::getenv("KESTOS_SIM_ROLE")) role_ = v;
  }
  ~CallerRestorer() {
    sim_pose_as(role_, false);
    if (role_id_) setenv(trace::env_name(trace::Env::kRoleId), role_id_->c_str(), 1);
  }

 private:
  std::optional<std::string> role_id_, role_;
};

}  // namespace

std::vector<std::vector<CellAnswer>> ask_cells_as_each(const std::vector<CallerRole> &callers,
                                                       const std::vector<Question> &questions) {
  std::vector<std::vector<CellAnswer>> answers;
  CallerRestorer restore;
  capture_stdout([&] {
    for (const CallerRole &caller : callers) {
      sim_pose_as(caller.name, caller.kind == trace::caller_name(trace::Caller::kRemoteDomain));
      std::vector<CellAnswer> row;
      row.reserve(questions.size());
      for (const Question &q : questions) row.push_back(ask_cell(q));
      answers.push_back(std::move(row));
    }
  });
  return answers;
}

bool elevates(const LibraryAnswer &answer) {
  for (const StepAnswer &s : answer.steps) {
    if (!s.trace) continue;
    for (const trace::Record &r : s.trace->records)
      if (const auto *e = std::get_if<trace::ElevationStep>(&r))
        if (e->how == trace::Elevation::kPerformed || e->how == trace::Elevation::kReported) return true;
  }
  return false;
}

std::optional<std::vector<CallerRole>> every_caller(Io &io) {
  if (!sim_pose_as(std::nullopt, false)) {
    fail(io,
         "asking as every caller needs the simulated platform of a development build; a switch build asks "
         "the real platform about the real caller ('rbac check' answers for it)");
    return std::nullopt;
  }
  RoleListing listing = list_every_role();
  if (listing.result != 0) {
    listing_failed(listing.result, listing.printed, io);
    return std::nullopt;
  }
  if (listing.dynamic_problem) {
    fail(io, "the user-defined roles cannot be listed: " + *listing.dynamic_problem);
    return std::nullopt;
  }
  std::vector<CallerRole> callers = std::move(listing.roles);
  callers.push_back(remote_domain_caller());
  return callers;
}

std::vector<std::vector<CallerAnswer>> ask_as_each(const std::vector<CallerRole> &callers,
                                                   const std::vector<Question> &questions) {
  // What the settings named, to be restored: the platform's role and ROLE_ID.
  const char *role_id = std::getenv(trace::env_name(trace::Env::kRoleId));
  std::optional<std::string> saved_role_id = role_id ? std::optional<std::string>(role_id) : std::nullopt;
  const char *role = std::getenv("KESTOS_SIM_ROLE");
  std::optional<std::string> saved_role = role ? std::optional<std::string>(role) : std::nullopt;

  std::vector<std::vector<CallerAnswer>> answers;
  for (const CallerRole &caller : callers) {
    sim_pose_as(caller.name, caller.kind == trace::caller_name(trace::Caller::kRemoteDomain));
    std::vector<CallerAnswer> row;
    for (const Question &q : questions) {
      CallerAnswer a;
      a.answer = ask_library(q);
      a.elevated = elevates(a.answer);
      row.push_back(std::move(a));
    }
    answers.push_back(std::move(row));
  }

  sim_pose_as(saved_role, false);
  if (saved_role_id) setenv(trace::env_name(trace::Env::kRoleId), saved_role_id->c_str(), 1);
  return answers;
}

}  // namespace rbac_tool
