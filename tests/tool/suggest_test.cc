// explain --suggest, held to what it claims, by other questions than its own: the suggested cell,
// applied by this test to its own copy of the databases, permits the question (asked with check
// or snmp), every answer of the blast radius is the one check or snmp gives before and after, the
// newly allowed questions are the known list, and the databases asked are left exactly as they
// were, with nothing left behind in TMPDIR.  Each question runs the sample's tool as a process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The -1 lies outside the 0 to 255 of a real exit status. It stays when the pipes could not be
// made, and run_sample also sets it when the child did not exit by itself.
struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs the sample's tool with `args`, TMPDIR set to `tmpdir`; what it wrote and its exit status.
Ran run_sample(const std::vector<std::string> &args, const std::string &tmpdir) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // The pipe ends take the place of the child's standard streams, after which the four original
    // descriptors are closed; only the two copies stay open across execv.
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    setenv("TMPDIR", tmpdir.c_str(), 1);
    std::vector<char *> argv;
    std::string launcher = RBAC_SAMPLE_LAUNCHER;
    argv.push_back(launcher.data());
    // execv wants pointers to writable characters and `args` is const, so the words are copied.
    // `argv` points into `launcher` and `copy`, which must both live, unchanged, until the call.
    std::vector<std::string> copy = args;
    for (std::string &a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(launcher.c_str(), argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and stdio buffers inherited
    // from the test process, which would otherwise run or be written twice.
    _exit(127);
  }
  // The parent has to give up its write ends: a pipe reports its end only when every write end is
  // closed, so the loop below would otherwise wait forever.
  close(out_pipe[1]);
  close(err_pipe[1]);
  Ran r;
  // Both pipes are read side by side. Reading one to its end first could hang, with the child
  // blocked on the other once that pipe was full.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string *into[2] = {&r.out, &r.err};
  int open_fds = 2;
  while (open_fds > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed pipe has fd -1, which poll ignores. POLLHUP can arrive without POLLIN, and the
      // read must still happen then, since its 0 is what closes the pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  // Waiting comes after the pipes are drained, so a child with much to write can finish. The call
  // is repeated if a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status and counts as -1, which matches none of the
  // expected ones.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string contents(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file of a directory with its contents.
std::vector<std::pair<std::string, std::string>> snapshot(const fs::path &dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const fs::directory_entry &e : fs::directory_iterator(dir))
    files.emplace_back(e.path().filename().string(), contents(e.path()));
  // A directory is listed in no fixed order, so the files are sorted to make two snapshots
  // comparable. Names are part of the comparison: a journal left beside a database would show up
  // as an extra entry.
  std::sort(files.begin(), files.end());
  return files;
}

// Owns a fresh directory and removes it with all its content. If mkdtemp fails, `path` stays
// empty, which the test asserts against and the destructor skips.
struct TempDir {
  std::string path;
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "suggest-test.XXXXXX").string();
    if (mkdtemp(templ.data()) != nullptr) path = templ;
  }
  ~TempDir() {
    // The overload with an error code reports failures through `ec` instead of throwing, which a
    // destructor must not do.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

struct SuggestCase {
  const char *name;
  const char *databases;         // the directory of db and dynamic
  std::vector<std::string> ask;  // explain's question and settings
  int status;                    // explain's exit status
  const char *kind;              // the suggestion's kind
  // These stay empty for the kinds other than "change"; the test returns before it compares them.
  const char *table = "", *column = "", *before = "", *after = "";
  std::set<std::string> newly = {};  // "ROLE QUESTION" of each newly allowed blast entry
};

// The build supplies both directories as string literals. Each must hold files named db and
// dynamic, the names with_databases appends.
const char *const kSample = RBAC_SAMPLE_DB_DIR;
const char *const kChanged = RBAC_CHANGED_DB_DIR;

// In `before` and `after` the missing letter is added to what the cell holds, O becoming OM, while
// N gives way to the letter needed. `newly` is often longer than the question because other
// questions read the same cell: the write for auditor's zone-define also opens zone-remove and an
// snmp write. A refusal that comes from the context, the lock or an unknown command has no cell to
// change.
std::vector<SuggestCase> cases() {
  return {
      {"built_in_role_gains_write_on_the_zone_plan",
       kSample,
       {"--role", "auditor", "zone-define"},
       1,
       "change",
       "mof",
       "auditor",
       "O",
       "OM",
       {"auditor zone-define", "auditor zone-define --add-member", "auditor zone-define --remove-member",
        "auditor zone-define --rename", "auditor zone-define a", "auditor zone-remove",
        "auditor snmp ksZoneTables 1 write"}},
      {"privileged_command_runs_with_privilege",
       kSample,
       {"--role", "auditor", "selftest-run", "--option", "--abort"},
       1,
       "change",
       "mof",
       "auditor",
       "N",
       "M",
       {"auditor selftest-run --abort", "auditor selftest-run a", "auditor diag-history --clear"}},
      {"user_defined_role_gains_its_udrole_cell",
       kSample,
       {"--role", "netops", "zone-define"},
       1,
       "change",
       "udrole",
       "Role1",
       "O",
       "OM",
       {"netops zone-define", "netops zone-define --add-member", "netops zone-define --remove-member",
        "netops zone-define --rename", "netops zone-define a", "netops zone-remove",
        "netops snmp ksZoneTables 1 write"}},
      {"snmp_write_of_a_built_in_role",
       kSample,
       {"--role", "zoneadmin", "--snmp", "ksPortEntry", "5", "--mode", "write"},
       1,
       "change",
       "mof",
       "zoneadmin",
       "O",
       "OM",
       {"zoneadmin snmp ksPortEntry 5 write"}},
      {"snmp_write_of_a_user_defined_role",
       kSample,
       {"--role", "storageops", "--snmp", "ksPortEntry", "5", "--mode", "write"},
       1,
       "change",
       "udrole",
       "Role2",
       "O",
       "OM",
       {"storageops snmp ksPortEntry 5 write"}},
      {"changed_copy_gives_back_what_it_took",
       kChanged,
       {"--role", "zoneadmin", "adomain-select"},
       1,
       "change",
       "mof",
       "zoneadmin",
       "N",
       "O",
       {"zoneadmin adomain-select"}},
      {"context_refusal_is_no_cell",
       kSample,
       {"--role", "fabadmin", "--vf", "1", "--current-vf", "255", "zone-define"},
       1,
       "not-a-cell"},
      {"access_gateway_refusal_is_no_cell",
       kSample,
       {"--role", "zoneadmin", "--ag", "1", "zone-define"},
       1,
       "not-a-cell"},
      {"unknown_command_is_no_cell", kSample, {"--role", "auditor", "no-such-command"}, 1, "not-a-cell"},
      {"lock_not_obtained_is_no_cell",
       kSample,
       {"--role", "helpdesk", "--seclock", "-1", "zone-list"},
       2,
       "not-a-cell"},
      {"permitted_needs_nothing", kSample, {"--role", "zoneadmin", "zone-define"}, 0, "permitted"},
  };
}

std::vector<std::string> with_databases(std::vector<std::string> args, const std::string &dir) {
  args.push_back("--static");
  args.push_back(dir + "/db");
  args.push_back("--dynamic");
  args.push_back(dir + "/dynamic");
  return args;
}

// Applies the suggested change to this test's own copy, with its own statement.
void apply_change(const Json &change, const std::string &dir) {
  std::string file = dir + (change["database"] == "static" ? "/db" : "/dynamic");
  sqlite3 *conn = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &conn), SQLITE_OK);
  // Table and column names cannot be bound as parameters, so they are joined into the text; the
  // new value and the rowid are bound.
  std::string sql = "UPDATE " + change["table"].get<std::string>() + " SET \"" +
                    change["column"].get<std::string>() + "\" = ?1 WHERE rowid = ?2;";
  sqlite3_stmt *stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
  std::string after = change["after"];
  sqlite3_bind_text(stmt, 1, after.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(stmt, 2, change["rowid"].get<int64_t>());
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  // An UPDATE that matches no row also ends with SQLITE_DONE, so the count is what shows that the
  // suggested rowid exists.
  EXPECT_EQ(sqlite3_changes(conn), 1);
  sqlite3_finalize(stmt);
  sqlite3_close(conn);
}

// A blast entry as "ROLE QUESTION", and the check or snmp question that asks it as the role.
std::string entry_words(const Json &b) {
  // The wording must match the `newly` sets in cases() letter for letter, for example "auditor
  // zone-define --add-member" or "auditor snmp ksZoneTables 1 write". A null option adds nothing.
  std::string words = b["role"].get<std::string>() + " ";
  if (b.contains("snmp")) {
    const Json &o = b["snmp"];
    return words + "snmp " + o["family"].get<std::string>() + " " +
           std::to_string(o["nominator"].get<unsigned>()) + " " + o["mode"].get<std::string>();
  }
  const Json &q = b["question"];
  words += q["command"].get<std::string>();
  if (!q["option"].is_null()) words += " " + q["option"].get<std::string>();
  return words;
}
// Builds the arguments without the databases, so that answer_of can put the same question to the
// original and to the changed copy.
std::vector<std::string> entry_question(const Json &b) {
  if (b.contains("snmp")) {
    const Json &o = b["snmp"];
    return {"snmp",    "--json",    "--role",
            b["role"], o["family"], std::to_string(o["nominator"].get<unsigned>()),
            "--mode",  o["mode"]};
  }
  const Json &q = b["question"];
  std::vector<std::string> args = {"check", "--role", b["role"], q["command"]};
  if (!q["option"].is_null()) {
    args.push_back("--option");
    args.push_back(q["option"]);
  }
  return args;
}

// What check or snmp answers: "yes", "no" or "error" (snmp: its access check's verdict, the
// call that reads the cell).
std::string answer_of(const Json &b, const std::string &dir, const std::string &tmpdir) {
  Ran r = run_sample(with_databases(entry_question(b), dir), tmpdir);
  if (b.contains("snmp")) {
    // With exceptions turned off, text that is not JSON gives a discarded value. The caller then
    // gets the raw output as the answer, which equals none of the real ones and so appears in the
    // failure message.
    Json doc = Json::parse(r.out, nullptr, false);
    if (doc.is_discarded()) return "unreadable: " + r.out + r.err;
    return doc["steps"][0]["verdict"];
  }
  // For check the exit status is the answer: 0 yes, 1 no. Everything else, the -1 of a run that
  // did not end normally included, is an error.
  return r.status == 0 ? "yes" : r.status == 1 ? "no" : "error";
}

class Suggest : public ::testing::TestWithParam<SuggestCase> {};

TEST_P(Suggest, HoldsWhatItClaims) {
  const SuggestCase &c = GetParam();
  // Two directories, because `tmp` is the tool's TMPDIR and must be found empty afterwards, which
  // this test's own copy would spoil.
  TempDir tmp, copy;
  ASSERT_FALSE(tmp.path.empty());
  ASSERT_FALSE(copy.path.empty());
  auto inputs_before = snapshot(c.databases);

  std::vector<std::string> ask = {"explain", "--suggest", "--json"};
  ask.insert(ask.end(), c.ask.begin(), c.ask.end());
  Ran r = run_sample(with_databases(ask, c.databases), tmp.path);
  EXPECT_EQ(r.status, c.status) << r.err;
  Json doc = Json::parse(r.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << r.out << r.err;
  const Json &s = doc["suggestion"];
  ASSERT_EQ(s["kind"], c.kind) << s.dump(2);

  // These two checks stand before the early return, so they hold for questions without a suggested
  // change too.
  EXPECT_EQ(snapshot(c.databases), inputs_before) << "the databases asked were changed";
  EXPECT_TRUE(fs::is_empty(tmp.path)) << "the changed copy was left behind in TMPDIR";
  // Wrapped in a string to compare the text; two plain pointers would be compared by address.
  if (std::string(c.kind) != "change") {
    EXPECT_FALSE(s["why"].get<std::string>().empty());
    EXPECT_FALSE(s.contains("change"));
    return;
  }

  const Json &change = s["change"];
  EXPECT_EQ(change["table"], c.table);
  EXPECT_EQ(change["column"], c.column);
  EXPECT_EQ(change["before"], c.before);
  EXPECT_EQ(change["after"], c.after);
  EXPECT_EQ(s["checked"]["answer"], "yes");

  // The change, made here, permits the question.
  fs::copy_file(std::string(c.databases) + "/db", copy.path + "/db");
  fs::copy_file(std::string(c.databases) + "/dynamic", copy.path + "/dynamic");
  apply_change(change, copy.path);
  // The question is asked again without explain. For snmp the flag is dropped and the subcommand
  // replaced, so "--role zoneadmin --snmp ksPortEntry 5 --mode write" becomes "snmp --role
  // zoneadmin ksPortEntry 5 --mode write".
  std::vector<std::string> again = c.ask;
  again.insert(again.begin(), "check");
  auto snmp = std::find(again.begin(), again.end(), "--snmp");
  if (snmp != again.end()) {
    again.erase(snmp);
    again.front() = "snmp";
  }
  Ran permitted = run_sample(with_databases(again, copy.path), tmp.path);
  EXPECT_EQ(permitted.status, 0) << permitted.out << permitted.err;

  // Each answer of the blast radius is the one asked here, before and after; the newly allowed
  // ones are the known list.
  std::set<std::string> newly;
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(s["blast_radius"].empty());
  for (const Json &b : s["blast_radius"]) {
    std::string words = entry_words(b);
    // "Before" is asked of the original databases and "after" of the copy, which differs from them
    // by the one applied cell, so a difference in answers comes from that change.
    EXPECT_EQ(b["before"]["answer"], answer_of(b, c.databases, tmp.path)) << words << " before";
    EXPECT_EQ(b["after"]["answer"], answer_of(b, copy.path, tmp.path)) << words << " after";
    if (b["newly_allowed"]) newly.insert(words);
  }
  // The sets must be equal: a question opened unexpectedly fails the test just as a missing one
  // does.
  EXPECT_EQ(newly, c.newly);
  // Checked again because the check and snmp runs above used the same TMPDIR.
  EXPECT_TRUE(fs::is_empty(tmp.path));
}

INSTANTIATE_TEST_SUITE_P(Refusals, Suggest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<SuggestCase> &p) {
                           return std::string(p.param.name);
                         });

}  // namespace
