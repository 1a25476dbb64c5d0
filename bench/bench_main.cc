// The benchmark program: runs itself under nss_wrapper with a group file of its own, runs every
// benchmark (repetitions interleaved at random, so that both sides of a ratio meet the same
// machine), prints Google Benchmark's table and then the ratios, each against the raw SQLite work
// measured in the same run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "db/db.h"

namespace {

// One figure of the final table: the measured side over its limit (times), or the limit over the
// measured side turned round (throughputs: measured / limit).
struct Ratio {
  // Kept as a bare pointer, so it must outlive the row: every label in ratios() is a string
  // literal. The benchmark names are std::string because many of them are composed in loops.
  const char *label;
  std::string measured, limit;
  // Selects both the map the figures come from and the direction of the goal: times must stay at
  // or below it, throughputs must reach it.
  bool throughput;
  double goal;  // 0: no goal, shown for information
};

// The names must equal the keys ReportRuns builds: the function name, then the arguments, then the
// thread count, joined by slashes, as in BM_HelpSelect/rows:1000. A name that matches no collected
// run raises no error; Finalize just leaves its line out, so rename a benchmark here too.
std::vector<Ratio> ratios() {
  std::vector<Ratio> r = {
      {"built-in command check / cached prepared join", "BM_CommandCheck", "BM_CommandJoinPrepared", false,
       1.3},
      {"built-in command check, traced / untraced", "BM_CommandCheckTraced", "BM_CommandCheck", false, 0},
      {"user-defined-role check / its two statements prepared, file lock", "BM_UdroleCheck",
       "BM_UdroleStatementsPrepared", false, 1.4},
      {"SNMP check / its statement prepared", "BM_SnmpCheck", "BM_SnmpStatementPrepared", false, 1.3},
      {"class check / its statement prepared", "BM_ClassCheck", "BM_ClassStatementPrepared", false, 0},
      {"context check / its statement prepared", "BM_ContextCheck", "BM_ContextStatementPrepared", false, 0},
      {"first help command (warm) / today's two formatted statements", "BM_HelpFirstCommand",
       "BM_HelpFirstCommandFormatted", false, 1.0},
      {"first help command (cold) / today's open and two formatted statements", "BM_HelpFirstCommandCold",
       "BM_HelpFirstCommandColdFormatted", false, 1.0},
      {"fresh process: first check / bare open + pragma + one query", "BM_FirstCheckInFreshProcess",
       "BM_BareOpenInFreshProcess", false, 0},
  };
  for (const char *family : {"Command", "Udrole", "Snmp", "Class", "Context"}) {
    // The limits' names follow no single pattern (Join, Statements, Statement), so they are looked
    // up rather than composed. at() throws for a family absent from this map, so a new family
    // needs an entry here as well as in the loop.
    static const std::map<std::string, std::string> limit = {
        {"Command", "BM_CommandJoinPrepared"},       {"Udrole", "BM_UdroleStatementsPrepared"},
        {"Snmp", "BM_SnmpStatementPrepared"},        {"Class", "BM_ClassStatementPrepared"},
        {"Context", "BM_ContextStatementPrepared"}};
    r.push_back({"repeated check, memo on / its statements prepared",
                 std::string("BM_") + family + "CheckMemo", limit.at(family), false,
                 std::strcmp(family, "Class") == 0 || std::strcmp(family, "Context") == 0 ? 0.0 : 0.35});
  }
  // Here the limit is the library's own check without the memo, not raw SQLite. The goal of 1.1
  // therefore bounds what the memo may add when it cannot help: a 1000 ns check may take up to
  // 1100 ns.
  for (const char *family : {"Command", "Udrole", "Snmp", "Class", "Context"})
    r.push_back({"memo on, every file just changed / memo off",
                 std::string("BM_") + family + "CheckUnsettled", std::string("BM_") + family + "Check", false,
                 1.1});
  r.push_back({"memo validation alone / cached prepared join", "BM_MemoValidation", "BM_CommandJoinPrepared",
               false, 0});
  // These strings must be among the Arg() values of the benchmarks on both sides; a size
  // registered on one side only gives no ratio.
  for (const char *rows : {"1000", "5000", "20000", "100000"})
    r.push_back({"built-in check, memo on / cached prepared join, rows",
                 std::string("BM_CommandCheckMemoRows/rows:") + rows,
                 std::string("BM_CommandJoinPreparedRows/rows:") + rows, false, 0.35});
  for (const char *rows : {"1000", "5000", "20000", "100000"})
    r.push_back({"help walk, memo off / one ROWID-ordered SELECT, rows", std::string("BM_HelpWalk/rows:") + rows,
                 std::string("BM_HelpSelect/rows:") + rows, false, 0});
  for (const char *rows : {"1000", "5000", "20000", "100000"})
    r.push_back({"help walk from its listing, warm / one ROWID-ordered SELECT, rows",
                 std::string("BM_HelpWalkListed/rows:") + rows, std::string("BM_HelpSelect/rows:") + rows,
                 false, 1.5});
  for (const char *rows : {"1000", "5000", "20000", "100000"})
    r.push_back({"help walk building its listing / one ROWID-ordered SELECT, rows",
                 std::string("BM_HelpWalkListedFirst/rows:") + rows, std::string("BM_HelpSelect/rows:") + rows,
                 false, 0});
  // Each memory status setting is paired with the join under the same setting and thread count, so
  // a ratio shows the library's cost and not SQLite's scaling. Only the 8-thread rows carry a
  // goal; the others are printed for information.
  for (const char *memstatus : {"1", "0"})
    for (const char *threads : {"1", "2", "4", "8", "15"})
      r.push_back({memstatus[0] == '1' ? "threads, memory status on: checks / prepared join"
                                       : "threads, memory status off: checks / prepared join",
                   std::string("BM_ThreadsCheck/memstatus:") + memstatus + "/threads:" + threads,
                   std::string("BM_ThreadsJoin/memstatus:") + memstatus + "/threads:" + threads, true,
                   std::strcmp(threads, "8") == 0 ? 0.8 : 0.0});
  for (const char *memstatus : {"1", "0"})
    for (const char *threads : {"1", "2", "4", "8", "15"})
      r.push_back({memstatus[0] == '1' ? "threads, memory status on: checks, memo on / prepared join"
                                       : "threads, memory status off: checks, memo on / prepared join",
                   std::string("BM_ThreadsCheckMemo/memstatus:") + memstatus + "/threads:" + threads,
                   std::string("BM_ThreadsJoin/memstatus:") + memstatus + "/threads:" + threads, true,
                   std::strcmp(threads, "8") == 0 ? (memstatus[0] == '1' ? 1.0 : 1.5) : 0.0});
  return r;
}

// Takes its own copy because it sorts, which leaves the collected samples in run order. Five
// repetitions give the third smallest value; an even count averages the middle two, so 1, 2, 3, 4
// gives 2.5. An empty list gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The console table as usual, and the ratios at the end from the median of each benchmark's
// repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Collects samples while the usual table is printed. Nothing is divided here, because the two
  // sides of a ratio may arrive in different calls; Finalize does that once all runs are in.
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      // With repetitions the library also reports aggregates such as mean and standard deviation
      // as runs. Counting those as samples would distort the medians.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // The key is built from selected parts of the name. The full name of a benchmark with fixed
      // iterations or manual time also carries those as suffixes, and would not match the plain
      // names in ratios().
      std::string key = run.run_name.function_name;
      for (const std::string *part : {&run.run_name.args, &run.run_name.threads})
        if (!part->empty()) key += "/" + *part;
      // The adjusted time is per iteration in the benchmark's own unit. Bringing it to nanoseconds
      // lets benchmarks with different units be divided: 2.5 microseconds is stored as 2500.
      times_[key].push_back(run.GetAdjustedRealTime() * unit_ns(run.time_unit));
      auto ips = run.counters.find("items_per_second");
      if (ips != run.counters.end()) throughputs_[key].push_back(ips->second.value);
      auto rows = run.counters.find("rows");
      // Overwritten by each repetition, since the table size is part of the key and stays the
      // same.
      if (rows != run.counters.end()) rows_[key] = rows->second.value;
      auto paired = run.counters.find("first/bare");
      if (paired != run.counters.end()) paired_.push_back(paired->second.value);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (median of the repetitions; goal in brackets)\n");
    for (const Ratio &r : ratios()) {
      // Both sides must have samples. A filtered run therefore prints only the ratios it can form,
      // and the operator[] calls below never insert empty entries for these names.
      bool have = r.throughput ? throughputs_.count(r.measured) && throughputs_.count(r.limit)
                               : times_.count(r.measured) && times_.count(r.limit);
      if (!have) continue;
      double value = r.throughput ? median(throughputs_[r.measured]) / median(throughputs_[r.limit])
                                  : median(times_[r.measured]) / median(times_[r.limit]);
      std::string goal = "";
      if (r.goal > 0) {
        // For example, 1200 ns over 1000 ns is 1.20 and meets a goal of 1.3, while 4.5 million
        // checks a second over 5 million joins is 0.90 and meets a goal of 0.8.
        bool met = r.throughput ? value >= r.goal : value <= r.goal;
        char buf[64];
        std::snprintf(buf, sizeof buf, "  [%s %.2f: %s]", r.throughput ? ">=" : "<=", r.goal,
                      met ? "met" : "NOT MET");
        goal = buf;
      }
      // The throughput labels already say what is compared, so only the part after the first slash
      // is shown, such as memstatus:1/threads:8.
      std::string what = r.throughput ? r.measured.substr(r.measured.find('/') + 1) : r.measured;
      std::printf("  %-68s %-26s %6.2f%s\n", r.label, what.c_str(), value, goal.c_str());
      // Both times are divided by the limit's row count, so the two figures describe the same
      // table: 500000 ns over 1000 rows prints as 500 ns per row.
      if (rows_.count(r.limit) && rows_[r.limit] > 0) {
        std::printf("  %-68s %-26s %6.0f ns per row, walk %.0f ns per row\n", "", "",
                    median(times_[r.limit]) / rows_[r.limit], median(times_[r.measured]) / rows_[r.limit]);
      }
    }
    // A fresh process's first check against a bare open, paired round by round (each round's two
    // processes meet the same machine), the goal's figure; the line above pairs only medians.
    if (!paired_.empty()) {
      double value = median(paired_);
      std::printf("  %-68s %-26s %6.2f  [<= 1.10: %s]\n", "fresh process: first check / bare open, paired per round",
                  "BM_FreshProcessRatios", value, value <= 1.1 ? "met" : "NOT MET");
    }
    // Puts the thread ratios in context by showing how far the prepared join itself scales.
    // Perfect scaling would print 8.00.
    for (const char *memstatus : {"1", "0"}) {
      std::string one = std::string("BM_ThreadsJoin/memstatus:") + memstatus + "/threads:1";
      std::string eight = std::string("BM_ThreadsJoin/memstatus:") + memstatus + "/threads:8";
      if (throughputs_.count(one) && throughputs_.count(eight))
        std::printf("  %-68s %-26s %6.2f\n",
                    memstatus[0] == '1' ? "SQLite's own scaling, memory status on: 8 threads / 1 thread"
                                        : "SQLite's own scaling, memory status off: 8 threads / 1 thread",
                    "prepared join", median(throughputs_[eight]) / median(throughputs_[one]));
    }
  }

 private:
  static double unit_ns(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1;
    }
  }
  std::map<std::string, std::vector<double>> times_, throughputs_;
  std::map<std::string, double> rows_;
  std::vector<double> paired_;  // BM_FreshProcessRatios's median first/bare of each repetition
};

// The group database of the benchmarks: built-in roles and one user-defined role, read by
// nss_wrapper from the relocated group file, which the library's group cache watches.
void run_under_nss_wrapper(char **argv) {
  // The variable doubles as the mark of the second pass: it is set below before the program starts
  // itself again, and without this return it would do so endlessly.
  if (std::getenv("NSS_WRAPPER_GROUP") != nullptr) return;
  // The dynamic loader reads LD_PRELOAD only when a program starts, so setting it cannot affect
  // the running process; hence the execv below.
  setenv("LD_PRELOAD", RBAC_BENCH_NSS_WRAPPER, 1);
  setenv("NSS_WRAPPER_GROUP", db::paths::kGroupFile, 1);
  std::string passwd = std::string(db::paths::kGroupFile) + ".passwd";
  setenv("NSS_WRAPPER_PASSWD", passwd.c_str(), 1);
  // On success this does not return, and main starts over with the same arguments and the new
  // environment. The lines after it run only on failure.
  execv("/proc/self/exe", argv);
  std::perror("rbac_bench: cannot run again under nss_wrapper");
  std::exit(2);
}

}  // namespace

int main(int argc, char **argv) {
  // Must come before the group files are written. BM_FreshProcessRatios changes nsswitch.conf and
  // then starts children; a child that went on to write_group_files() would put the files-only
  // setting back and measure the wrong lookup.
  if (const char *mode = bench::child_mode(argc, argv)) return bench::run_as_child(mode);
  bench::write_group_files();
  run_under_nss_wrapper(argv);
  // Interleaved repetitions unless the caller says otherwise.
  std::vector<char *> args(argv, argv + argc);
  // Named strings rather than temporaries, because args keeps pointers into them that must stay
  // valid while the flags are parsed.
  std::string reps = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  // Compares the 23 characters of the flag's name, so any value after it matches. A caller who
  // sets the repetitions gets neither default, interleaving included.
  for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!given) {
    args.push_back(reps.data());
    args.push_back(interleave.data());
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  // Initialize has removed the flags it knows and lowered n, so anything left besides the program
  // name is a mistake, and the program stops before measuring.
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
