// Asking one question as every caller in turn, for who and matrix.
#include <cstdlib>

#include "tool.h"

namespace rbac_tool {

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
