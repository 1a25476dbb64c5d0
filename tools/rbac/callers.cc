// Asking one question as every caller in turn, for who and matrix.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "db/db.h"
#include "db/embedded.h"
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
  bool go_on = step(StepKind::kPermission, q.permission_call(), [&] { return ask_permission(q); });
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

namespace {

// Asks the callers of [first, last) in this process, the library's printing kept off the output.
void ask_cells_here(const std::vector<CallerRole> &callers, std::size_t first, std::size_t last,
                    const std::vector<Question> &questions, std::vector<std::vector<CellAnswer>> *answers) {
  for (std::size_t c = first; c < last; ++c) {
    const CallerRole &caller = callers[c];
    sim_pose_as(caller.name, caller.kind == trace::caller_name(trace::Caller::kRemoteDomain));
    std::vector<CellAnswer> &row = (*answers)[c];
    row.clear();
    row.reserve(questions.size());
    for (const Question &q : questions) row.push_back(ask_cell(q));
  }
}

static_assert(std::is_trivially_copyable_v<CellAnswer>);

bool write_all(int fd, const void *data, std::size_t size) {
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A worker: the cells of its callers, then the statements that failed and whether the step
// limit stopped one, in this program's own binary layout (parent and child are one program).
[[noreturn]] void work(int fd, const std::vector<CallerRole> &callers, std::size_t first, std::size_t last,
                       const std::vector<Question> &questions) {
  // The library's printing goes nowhere: the parent's capture file is shared with it.
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  // Connections of its own, not the parent's inherited ones.
  std::string static_db = db::paths::static_db(), dynamic_db = db::paths::dynamic_db();
  db::embedded::set_databases(static_db.c_str(), dynamic_db.c_str());
  failed_statements().clear();
  std::vector<std::vector<CellAnswer>> answers(callers.size());
  ask_cells_here(callers, first, last, questions, &answers);
  std::fflush(stdout);
  bool ok = true;
  for (std::size_t c = first; c < last && ok; ++c)
    ok = write_all(fd, answers[c].data(), answers[c].size() * sizeof(CellAnswer));
  std::size_t failures = failed_statements().size();
  ok = ok && write_all(fd, &failures, sizeof failures);
  for (const FailedStatement &f : failed_statements()) {
    std::size_t length = f.message.size();
    ok = ok && write_all(fd, &f.code, sizeof f.code) && write_all(fd, &length, sizeof length) &&
         write_all(fd, f.message.data(), length);
  }
  char limit = statement_limit_reached() ? 1 : 0;
  ok = ok && write_all(fd, &limit, 1);
  _exit(ok ? 0 : 3);
}

// Takes `size` bytes from the front of `text` at *at; false when there are not that many.
bool take(const std::string &text, std::size_t *at, void *out, std::size_t size) {
  if (text.size() - *at < size) return false;
  std::memcpy(out, text.data() + *at, size);
  *at += size;
  return true;
}

// A worker's cells and failures read back into answers; false when what it wrote is short.
bool read_back(const std::string &text, std::size_t first, std::size_t last, std::size_t nq,
               std::vector<std::vector<CellAnswer>> *answers) {
  std::size_t at = 0;
  for (std::size_t c = first; c < last; ++c) {
    (*answers)[c].resize(nq);
    if (!take(text, &at, (*answers)[c].data(), nq * sizeof(CellAnswer))) return false;
  }
  std::size_t failures = 0;
  if (!take(text, &at, &failures, sizeof failures)) return false;
  for (std::size_t i = 0; i < failures; ++i) {
    FailedStatement f;
    std::size_t length = 0;
    if (!take(text, &at, &f.code, sizeof f.code) || !take(text, &at, &length, sizeof length) ||
        length > text.size() - at)
      return false;
    f.message.assign(text, at, length);
    at += length;
    failed_statements().push_back(std::move(f));
  }
  char limit = 0;
  if (!take(text, &at, &limit, 1)) return false;
  if (limit) note_statement_limit();
  return true;
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::size_t first = 0, last = 0;
  std::string text;
};

// How many processes share a large table of cells: the questions of one caller stay in one
// process, which poses as that caller.
constexpr std::size_t kWorkers = 4;
// Below this many cells one process is quicker than starting others.
constexpr std::size_t kCellsWorthSharing = 4000;

// Starts n workers, each asking a share of the callers; a worker that cannot be started keeps
// pid -1.
std::vector<Worker> start_workers(const std::vector<CallerRole> &callers, const std::vector<Question> &questions,
                                  std::size_t n) {
  std::vector<Worker> workers(n);
  std::fflush(nullptr);
  for (std::size_t w = 0; w < n; ++w) {
    workers[w].first = callers.size() * w / n;
    workers[w].last = callers.size() * (w + 1) / n;
    int fds[2];
    if (pipe(fds) != 0) continue;
    pid_t pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      continue;
    }
    if (pid == 0) {
      close(fds[0]);
      work(fds[1], callers, workers[w].first, workers[w].last, questions);
    }
    close(fds[1]);
    workers[w].pid = pid;
    workers[w].fd = fds[0];
  }
  return workers;
}

// Reads what every worker writes as it comes, until each has closed its pipe.
void read_workers(std::vector<Worker> &workers) {
  std::size_t open_fds = 0;
  for (const Worker &w : workers) open_fds += w.fd >= 0;
  while (open_fds > 0) {
    std::vector<pollfd> fds;
    for (const Worker &w : workers) fds.push_back({w.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < workers.size(); ++i) {
      if (workers[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t got = read(workers[i].fd, buf, sizeof buf);
      if (got > 0) {
        workers[i].text.append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(workers[i].fd);
        workers[i].fd = -1;
        --open_fds;
      }
    }
  }
}

}  // namespace

std::vector<std::vector<CellAnswer>> ask_cells_as_each(const std::vector<CallerRole> &callers,
                                                       const std::vector<Question> &questions) {
  std::vector<std::vector<CellAnswer>> answers(callers.size());
  CallerRestorer restore;
  std::size_t n = std::min(kWorkers, callers.size());
  if (n <= 1 || callers.size() * questions.size() < kCellsWorthSharing) {
    capture_stdout([&] { ask_cells_here(callers, 0, callers.size(), questions, &answers); });
    return answers;
  }
  // The platform names one caller for the whole process, so callers are shared out among
  // processes, never threads.  A worker that cannot be started, or ends without its cells, has
  // its callers asked here instead.
  std::vector<Worker> workers = start_workers(callers, questions, n);
  read_workers(workers);
  for (Worker &w : workers) {
    if (w.fd >= 0) close(w.fd);
    int status = 1;
    if (w.pid > 0)
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
    bool done = w.pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                read_back(w.text, w.first, w.last, questions.size(), &answers);
    if (!done) capture_stdout([&] { ask_cells_here(callers, w.first, w.last, questions, &answers); });
  }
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
