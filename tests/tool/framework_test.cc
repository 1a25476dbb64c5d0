// The subcommand framework and the simulator settings, through run_program with a probe
// subcommand that records what it was given.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fixture.h"
#include "run_tool.h"
#include "tool.h"

namespace {

using rbac_tool::Args;
using rbac_tool::Io;

// Works because the program runs inside the test process, so the probe and the checks share this
// variable.
std::string g_seen;  // what the probe saw, "" when it did not run

// The probe prints variables in this order, not in the order of the command line, so the expected
// strings must follow it. SetUp and TearDown clear the same list: a new setting whose variable is
// missing here would go unseen by the probe and could leak into later tests.
const char *const kVariables[] = {"KESTOS_SIM_ROLE",
                                  "KESTOS_SIM_BOARD",
                                  "KESTOS_SIM_VF",
                                  "KESTOS_SIM_FID",
                                  "KESTOS_SIM_SWITCH",
                                  "KESTOS_SIM_BASE_SWITCH",
                                  "KESTOS_SIM_AD",
                                  "KESTOS_SIM_AD_ACTIVATED",
                                  "KESTOS_SIM_AD_CREATED",
                                  "KESTOS_SIM_AD_FEATURE",
                                  "KESTOS_SIM_AD_DISALLOWED",
                                  "KESTOS_SIM_SWITCH_ACCESS",
                                  "KESTOS_SIM_SECLOCK",
                                  "KESTOS_SIM_SETUID",
                                  "KESTOS_SIM_GID_ROLES",
                                  "KESTOS_SIM_LOG",
                                  "ROLE_ID",
                                  "CURRENT_VF",
                                  "SVCEXEC_FLAG"};

// There is one marker file per switch instance, with the instance number as suffix, so instance
// "3" has a path ending in ".3".
std::string marker_of(const char *instance) { return std::string(db::paths::ag_marker()) + "." + instance; }

// Any failure of stat counts as absent, not only a missing file.
bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

int run_probe(const Args &args, Io &io) {
  // An absent value is written as "-", which keeps it apart from an empty one: `--value=` gives
  // "value=" and no option gives "value=-".
  g_seen = "value=" + (args.value("value") ? *args.value("value") : std::string("-")) +
           " flag=" + (args.has("flag") ? "1" : "0") + " json=" + (args.json() ? "1" : "0") + " operands=";
  // The brackets keep operands apart and make an empty one visible as "[]".
  for (const std::string &o : args.operands()) g_seen += "[" + o + "]";
  // Tests whether a variable is set, not whether it has text, so `--role=` shows up as
  // "KESTOS_SIM_ROLE=" while an absent role adds nothing.
  for (const char *v : kVariables)
    if (const char *val = std::getenv(v)) g_seen += std::string(" ") + v + "=" + val;
  // The marker has to be looked for from inside the run, because one made by --ag 1 is gone again
  // when the run ends. Without --switch the instance is taken as 0.
  const char *sw = std::getenv("KESTOS_SIM_SWITCH");
  if (exists(marker_of(sw ? sw : "0"))) g_seen += " ag-marker";
  // Written to the stream it was handed, so the text arrives in the captured output that the tests
  // compare.
  std::fprintf(io.out, "probe ran\n");
  // Differs from the 0 of help and the 2 of usage errors, so a status of 1 shows that the probe
  // itself was reached.
  return 1;
}

// Constructing this object is enough to make `probe` a subcommand, and it also appears in the
// program's help. The numbers 0 and 2 bound the operands, so `a b c` is rejected. The line break
// in the help of --flag is there to test how continuation lines are indented.
const rbac_tool::Registration kProbe({
    "probe",
    "[FIRST] [SECOND]",
    "a subcommand for the tests",
    "Records what it was given.",
    {{"value", "FILE", "a value"}, {"flag", nullptr, "a flag\nover two lines"}},
    rbac_tool::kPrintsData | rbac_tool::kAsksLibrary,
    0,
    2,
    "1 always.",
    run_probe,
});

using tool_test::Result;

// The subcommands seen by the test registrations are cleared before every run.
Result run(std::vector<std::string> words) {
  // Without this, a run that stops before the probe would still show what the previous run
  // recorded, and checks for "" would fail.
  g_seen.clear();
  return tool_test::run_tool(std::move(words));
}

class FrameworkTest : public ::testing::Test {
 protected:
  // Settings given to one run stay in the process environment, so each test starts by clearing
  // them; otherwise a role set in one test would appear in the next test's recorded string.
  void SetUp() override {
    for (const char *v : kVariables) unsetenv(v);
    rbac_test::make_path_dirs();
    // The probe asks the library, so a run warns about each role column of the databases at the
    // fixed paths that has no group; what other tests left there must not reach these outputs.
    rbac_test::remove_file(db::paths::fixed_static_db());
    // The dynamic database is removed as well because user-defined role columns would bring the
    // same warnings.
    rbac_test::remove_file(db::paths::fixed_dynamic_db());
  }
  // Cleared again at the end so that tests of other suites in the same process do not inherit a
  // simulated platform.
  void TearDown() override {
    for (const char *v : kVariables) unsetenv(v);
  }
};

// A case compares the status, the recorded string and the error text in full. The expected
// standard output is not stored, since it follows from `seen`.
struct ParseCase {
  const char *name;
  std::vector<std::string> words;
  int status;
  std::string seen;  // "" when the probe must not run
  std::string err;
};

// Cases come in two forms: status 1 with a recorded string and no error text, or status 2 with an
// empty record and a message. `--value=b=c` shows that only the first equals sign separates,
// leaving "b=c". `--seclock -1` shows that a word after an option that needs a value is taken as
// the value even when it begins with a dash. 16 is the first number past the range 0 to 15 for
// --switch.
const ParseCase kParse[] = {
    {"value_and_flag_then_operands",
     {"probe", "--value", "a", "--flag", "x", "y"},
     1,
     "value=a flag=1 json=0 operands=[x][y]",
     ""},
    {"value_after_equals", {"probe", "--value=b=c"}, 1, "value=b=c flag=0 json=0 operands=", ""},
    {"last_value_wins", {"probe", "--value", "a", "--value", "b"}, 1, "value=b flag=0 json=0 operands=", ""},
    {"empty_value", {"probe", "--value="}, 1, "value= flag=0 json=0 operands=", ""},
    {"json_for_data", {"probe", "--json"}, 1, "value=- flag=0 json=1 operands=", ""},
    {"double_dash_ends_options",
     {"probe", "--", "--flag", "-h"},
     1,
     "value=- flag=0 json=0 operands=[--flag][-h]",
     ""},
    {"lone_dash_is_operand", {"probe", "-"}, 1, "value=- flag=0 json=0 operands=[-]", ""},
    {"unknown_long_option",
     {"probe", "--bogus"},
     2,
     "",
     "rbac probe: unknown option '--bogus'\nTry 'rbac probe --help'.\n"},
    {"unknown_short_option",
     {"probe", "-x"},
     2,
     "",
     "rbac probe: unknown option '-x'\nTry 'rbac probe --help'.\n"},
    {"flag_with_value",
     {"probe", "--flag=1"},
     2,
     "",
     "rbac probe: option '--flag' takes no value\nTry 'rbac probe --help'.\n"},
    {"value_missing",
     {"probe", "--value"},
     2,
     "",
     "rbac probe: option '--value' needs a value (FILE)\nTry 'rbac probe --help'.\n"},
    {"too_many_operands",
     {"probe", "a", "b", "c"},
     2,
     "",
     "rbac probe: expects [FIRST] [SECOND]\nTry 'rbac probe --help'.\n"},
    {"unknown_subcommand", {"nosuch"}, 2, "", "rbac: unknown subcommand 'nosuch'\nTry 'rbac --help'.\n"},
    {"unknown_program_option", {"--nosuch"}, 2, "", "rbac: unknown option '--nosuch'\nTry 'rbac --help'.\n"},
    {"lint_takes_no_operands",
     {"lint", "extra"},
     2,
     "",
     "rbac lint: takes no arguments\nTry 'rbac lint --help'.\n"},
    // Only subcommands that ask the library take the simulator settings.
    {"lint_has_no_simulator_settings",
     {"lint", "--role", "fabadmin"},
     2,
     "",
     "rbac lint: unknown option '--role'\nTry 'rbac lint --help'.\n"},
    // Each setting sets its variable before the subcommand runs.
    {"role",
     {"probe", "--role", "fabadmin"},
     1,
     "value=- flag=0 json=0 operands= KESTOS_SIM_ROLE=fabadmin",
     ""},
    {"empty_role", {"probe", "--role="}, 1, "value=- flag=0 json=0 operands= KESTOS_SIM_ROLE=", ""},
    {"platform_numbers",
     {"probe", "--board",         "157", "--vf",         "1",  "--switch",
      "2",     "--base-switch",   "1",   "--ad",         "3",  "--ad-activated",
      "0",     "--ad-created",    "0",   "--ad-feature", "1",  "--ad-disallowed",
      "1",     "--switch-access", "0",   "--seclock",    "-1", "--setuid",
      "1"},
     1,
     "value=- flag=0 json=0 operands= KESTOS_SIM_BOARD=157 KESTOS_SIM_VF=1 KESTOS_SIM_SWITCH=2 "
     "KESTOS_SIM_BASE_SWITCH=1 KESTOS_SIM_AD=3 KESTOS_SIM_AD_ACTIVATED=0 KESTOS_SIM_AD_CREATED=0 "
     "KESTOS_SIM_AD_FEATURE=1 KESTOS_SIM_AD_DISALLOWED=1 KESTOS_SIM_SWITCH_ACCESS=0 KESTOS_SIM_SECLOCK=-1 "
     "KESTOS_SIM_SETUID=1",
     ""},
    {"fid_default", {"probe", "--fid", "17"}, 1, "value=- flag=0 json=0 operands= KESTOS_SIM_FID=17", ""},
    {"fid_per_instance",
     {"probe", "--fid", "0:128,2:17"},
     1,
     "value=- flag=0 json=0 operands= KESTOS_SIM_FID=0:128,2:17",
     ""},
    {"gid_roles_and_log",
     {"probe", "--gid-roles", "600:fabadmin,701:netops", "--sim-log", "/tmp/x.log"},
     1,
     "value=- flag=0 json=0 operands= KESTOS_SIM_GID_ROLES=600:fabadmin,701:netops KESTOS_SIM_LOG=/tmp/x.log",
     ""},
    {"caller_environment",
     {"probe", "--role-id", "remotedomain", "--current-vf", "17", "--svcexec"},
     1,
     "value=- flag=0 json=0 operands= ROLE_ID=remotedomain CURRENT_VF=17 SVCEXEC_FLAG=1",
     ""},
    // Malformed values stop the run before anything is set.
    {"vf_not_boolean",
     {"probe", "--vf", "2"},
     2,
     "",
     "rbac probe: invalid value \"2\" for --vf (0|1)\nTry 'rbac probe --help'.\n"},
    {"switch_out_of_range",
     {"probe", "--switch", "16"},
     2,
     "",
     "rbac probe: invalid value \"16\" for --switch (N)\nTry 'rbac probe --help'.\n"},
    {"board_not_a_number",
     {"probe", "--board", "15x"},
     2,
     "",
     "rbac probe: invalid value \"15x\" for --board (N)\nTry 'rbac probe --help'.\n"},
    {"fid_bad_pair",
     {"probe", "--fid", "1:x"},
     2,
     "",
     "rbac probe: invalid value \"1:x\" for --fid (N|I:N,...)\nTry 'rbac probe --help'.\n"},
    {"gid_roles_without_name",
     {"probe", "--gid-roles", "600:,601:x"},
     2,
     "",
     "rbac probe: invalid value \"600:,601:x\" for --gid-roles (GID:NAME,...)\nTry 'rbac probe --help'.\n"},
    {"ag_not_boolean",
     {"probe", "--ag", "yes"},
     2,
     "",
     "rbac probe: invalid value \"yes\" for --ag (0|1)\nTry 'rbac probe --help'.\n"},
};

class ParseTest : public FrameworkTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseTest, ParsesAndRuns) {
  const ParseCase &c = GetParam();
  // Everything compared below comes from this one run, including the recorded string, so no other
  // run may be placed before the checks.
  Result r = run(c.words);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(g_seen, c.seen);
  // An empty `seen` means the probe must not have run, so nothing may be printed; otherwise its
  // one line is the whole output.
  EXPECT_EQ(r.out, c.seen.empty() ? "" : "probe ran\n");
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Words, ParseTest, ::testing::ValuesIn(kParse), rbac_test::case_name<ParseCase>);

TEST_F(FrameworkTest, SubcommandHelpListsOwnOptionsThenSimulatorSettings) {
  // A valid option stands before --help to show that help still takes over: the status is 0 and
  // the probe is not called.
  Result r = run({"probe", "--value", "a", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(g_seen, "");
  EXPECT_EQ(r.err, "");
  // The text is compared whole, spacing included. The descriptions start two spaces after the
  // widest option of their own section: `--dynamic FILE` sets the column in the first,
  // `--gid-roles GID:NAME,...` in the second. A longer option name therefore moves each line of
  // its section here. The database paths are asked of the library rather than written out.
  EXPECT_EQ(
      r.out,
      std::string("Usage: rbac probe [OPTIONS] [FIRST] [SECOND]\n"
                  "\n"
                  "Records what it was given.\n"
                  "\n"
                  "Options:\n"
                  "  --value FILE    a value\n"
                  "  --flag          a flag\n"
                  "                  over two lines\n"
                  "  --static FILE   the static database (default ") +
          db::paths::fixed_static_db() + ")\n  --dynamic FILE  the dynamic database (default " +
          db::paths::fixed_dynamic_db() +
          ")\n"
          "  --group FILE    look roles up in this group(5) file instead of the system's\n"
          "                  group database\n"
          "  --json          print the result as JSON\n"
          "  --help          show this help and exit\n"
          "\n"
          "Simulated platform (development build; each sets a KESTOS_SIM_* variable):\n"
          "  --role NAME               the caller's role as the platform reports it; an empty\n"
          "                            NAME is an empty role name; absent: no role (KESTOS_SIM_ROLE)\n"
          "  --board N                 hardware board model (157: the analytics platform) "
          "(KESTOS_SIM_BOARD)\n"
          "  --vf 0|1                  virtual fabrics disabled (0) or enabled (1) (KESTOS_SIM_VF)\n"
          "  --fid N|I:N,...           fabric id of every switch instance, or of instance I\n"
          "                            (default 128) (KESTOS_SIM_FID)\n"
          "  --switch N                this process's switch instance, 0 to 15 (KESTOS_SIM_SWITCH)\n"
          "  --base-switch N           the base switch's instance, 0 to 15 (KESTOS_SIM_BASE_SWITCH)\n"
          "  --ad N                    current admin-domain number (KESTOS_SIM_AD)\n"
          "  --ad-activated 0|1        the admin domain is active (default 1) (KESTOS_SIM_AD_ACTIVATED)\n"
          "  --ad-created 0|1          the admin domain exists (default 1) (KESTOS_SIM_AD_CREATED)\n"
          "  --ad-feature 0|1          admin domains are configured (default 0) (KESTOS_SIM_AD_FEATURE)\n"
          "  --ad-disallowed 0|1       the admin domain refuses Disallowed operations "
          "(KESTOS_SIM_AD_DISALLOWED)\n"
          "  --switch-access N         switch-membership answer (4: the switch is in the domain) "
          "(KESTOS_SIM_SWITCH_ACCESS)\n"
          "  --ag 0|1                  access-gateway mode of this switch instance: 1 creates the\n"
          "                            marker file for this run, 0 requires it to be absent\n"
          "  --seclock N               result of the security-account lock (negative: not taken) "
          "(KESTOS_SIM_SECLOCK)\n"
          "  --setuid N                result of the user id change (0: success) (KESTOS_SIM_SETUID)\n"
          "  --gid-roles GID:NAME,...  role names the platform gives group ids (chassis roles) "
          "(KESTOS_SIM_GID_ROLES)\n"
          "  --sim-log FILE            append assertion reports and audit events to FILE (KESTOS_SIM_LOG)\n"
          "  --role-id TEXT            ROLE_ID of the caller (\"remotedomain\": a remote-domain caller) "
          "(ROLE_ID)\n"
          "  --current-vf N            CURRENT_VF of the caller: the virtual fabric it works in "
          "(CURRENT_VF)\n"
          "  --svcexec                 run as a service execution (SVCEXEC_FLAG=1) (SVCEXEC_FLAG)\n"
          "\n"
          "Exit status: 1 always.\n");
}

TEST_F(FrameworkTest, ProgramHelpVersionAndNoArguments) {
  Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // Subcommands stand in alphabetical order, the probe between perms and report. Adding, renaming
  // or rewording a subcommand means changing this list too.
  EXPECT_EQ(help.out,
            std::string("Usage: rbac SUBCOMMAND [OPTIONS] [ARGUMENTS]\n"
                        "       rbac --help | --version\n"
                        "\n"
                        "Asks librbac whether a caller may do something, and checks the permission\n"
                        "databases the library reads.\n"
                        "\n"
                        "Subcommands:\n"
                        "  changelog  write release notes: what each role gained and lost\n"
                        "  check      ask whether the caller may run a command here\n"
                        "  class      ask whether the caller's role may access a class or its properties\n"
                        "  classes    list the managed-object classes\n"
                        "  commands   list the commands the caller's role may run, as the shell's help does\n"
                        "  complete   print what may come next on a command line (for shell completion)\n"
                        "  diff       show what a new pair of databases changes, caller by caller\n"
                        "  dump       write both permission databases as one reviewable text\n"
                        "  explain    answer the question of 'check' step by step\n"
                        "  help       show the help of the program or of one subcommand\n"
                        "  lint       report rows of the permission databases that the library would misread\n"
                        "  load       build the permission databases from the text rbac dump writes\n"
                        "  matrix     show what every caller may run, command by command\n"
                        "  perms      list what a role may do, or what every role may do on a class\n"
                        "  probe      a subcommand for the tests\n"
                        "  report     write one HTML page: the rights as a heat map, the lint findings, the changes\n"
                        "  roles      list the roles, built-in and user-defined\n"
                        "  snmp       ask whether the caller's role may read or write an SNMP object here\n"
                        "  test       run a decision table: expected answers, with the rows no case read\n"
                        "  who        list every caller that may run a command, and how\n"
                        "\n"
                        "Run 'rbac help SUBCOMMAND' for the options of a subcommand.\n"
                        "\n"
                        "Databases (fixed paths of the embedded library; --static and --dynamic\n"
                        "point the subcommands that ask the library at other files):\n"
                        "  static   ") +
                db::paths::fixed_static_db() + "\n  dynamic  " + db::paths::fixed_dynamic_db() +
                "\n"
                "\n"
                "This is a development build: the library asks the simulated platform, and the\n"
                "subcommands that ask the library take its settings (--role, --vf, --fid, ...).\n"
                "\n"
                "Exit status: 0 yes or nothing found, 1 no or problems found, 2 error.\n");
  // The short form is compared with the long form's output, so the text is kept in one place only.
  EXPECT_EQ(run({"-h"}).out, help.out);

  Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The macro is joined to its neighbours by literal concatenation, so the build must define it as
  // a quoted string.
  EXPECT_EQ(version.out, "rbac " RBAC_PROJECT_VERSION "\n");

  // Running without arguments is a usage error, not a request for help: the text is the same, but
  // it goes to standard error with status 2, and standard output stays empty.
  Result none = run({});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, help.out);
}

// `rbac help SUBCOMMAND` is what every tool's help subcommand is: the subcommand's help.
TEST_F(FrameworkTest, HelpOfASubcommandIsItsHelp) {
  Result help = run({"help", "probe"});
  EXPECT_EQ(help.status, 0);
  // The two ways to ask are compared with each other, not with a fixed text; the text itself is
  // checked by the tests above.
  EXPECT_EQ(help.out, run({"probe", "--help"}).out);
  EXPECT_EQ(run({"help"}).out, run({"--help"}).out);
  // "prob" is one letter short of "probe", near enough for a suggestion. The "nosuch" case in
  // kParse expects an error without one.
  Result unknown = run({"help", "prob"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "rbac help: unknown subcommand \"prob\" (did you mean \"probe\"?)\nTry 'rbac help --help'.\n");
}

// The simulator settings stand in their own section, only in the help of subcommands that ask the
// platform; who and matrix, which pose as every caller, take them without those naming the caller.
struct SectionCase {
  const char *name;
  const char *subcommand;
  // `settings` expects the simulator section in the help; `caller` expects --role to be listed and
  // accepted. For who and matrix the first is true and the second false.
  bool settings, caller;
};
// Holds the three combinations that occur: both flags, settings alone, and neither. A subcommand
// that starts asking the platform needs its row changed here.
const SectionCase kSections[] = {
    {"check_asks_the_platform", "check", true, true},
    {"who_poses_as_every_caller", "who", true, false},
    {"matrix_poses_as_every_caller", "matrix", true, false},
    {"roles_asks_no_platform", "roles", false, false},
    {"classes_asks_no_platform", "classes", false, false},
    {"lint_reads_files", "lint", false, false},
};
class SectionTest : public FrameworkTest, public ::testing::WithParamInterface<SectionCase> {};
TEST_P(SectionTest, SettingsOnlyWhereThePlatformIsAsked) {
  const SectionCase &c = GetParam();
  std::string help = run({c.subcommand, "--help"}).out;
  // The leading line break ties the match to the start of a line, so the words inside a
  // description would not count as the section heading.
  EXPECT_EQ(help.find("\nSimulated platform") != std::string::npos, c.settings) << help;
  // --vf stands for the settings that describe the platform, and --role below for those that name
  // the caller.
  EXPECT_EQ(help.find("  --vf 0|1") != std::string::npos, c.settings) << help;
  EXPECT_EQ(help.find("  --role NAME") != std::string::npos, c.caller) << help;
  // The last word is no known option, so the run is expected to end as a usage error whatever the
  // subcommand does with --role. Where --role is accepted the complaint is about the last word;
  // where it is not, the complaint names --role, and that difference is what the next line checks.
  Result r = run({c.subcommand, "--role", "fabadmin", "--help-not"});
  EXPECT_EQ(r.err.find("unknown option '--role'") == std::string::npos, c.caller) << r.err;
}
INSTANTIATE_TEST_SUITE_P(Subcommands, SectionTest, ::testing::ValuesIn(kSections),
                         rbac_test::case_name<SectionCase>);

// With --json an error is a JSON document on standard output too, usage errors included.
TEST_F(FrameworkTest, ErrorsAreJsonDocumentsWithJson) {
  // The request for JSON must take effect even though the same command line cannot be parsed in
  // full.
  Result r = run({"probe", "--json", "--bogus"});
  EXPECT_EQ(r.status, 2);
  // The plain message still goes to standard error unchanged; the JSON document is an addition,
  // not a replacement.
  EXPECT_EQ(r.err, "rbac probe: unknown option '--bogus'\nTry 'rbac probe --help'.\n");
  rbac_tool::Json doc = rbac_tool::Json::parse(r.out);
  EXPECT_EQ(doc["error"]["subcommand"], "probe");
  EXPECT_EQ(doc["error"]["message"], "unknown option '--bogus'");
  // Without --json the same mistake leaves standard output empty, so a script reading it gets
  // nothing rather than half a result.
  EXPECT_EQ(run({"probe", "--bogus"}).out, "");
  // After "--" the word is an operand, not a request for JSON.
  EXPECT_EQ(run({"probe", "--bogus", "--", "--json"}).out, "");
}

// --ag 1 makes the marker of the simulated switch instance exist for the run and removes it after.
TEST_F(FrameworkTest, AccessGatewayMarkerLivesForTheRun) {
  std::string marker = marker_of("3");
  // A marker left from earlier would be taken for someone else's and kept after the run, and the
  // check that it is gone would fail.
  unlink(marker.c_str());
  // Gives --switch as well, to show that the marker belongs to the instance chosen on the same
  // command line and not to instance 0.
  Result r = run({"probe", "--switch", "3", "--ag", "1"});
  EXPECT_EQ(r.status, 1);
  // No variable for --ag appears in the record: this setting acts through the marker file, and the
  // probe saw that file while it ran.
  EXPECT_EQ(g_seen, "value=- flag=0 json=0 operands= KESTOS_SIM_SWITCH=3 ag-marker");
  EXPECT_FALSE(exists(marker));
  unsetenv("KESTOS_SIM_SWITCH");  // the settings stay in the process's environment after a run
  // Clears instance 0 for the same reason before the second half, which leaves out --switch and so
  // falls back to that instance.
  unlink(marker_of("0").c_str());
  run({"probe", "--ag", "1"});
  EXPECT_EQ(g_seen, "value=- flag=0 json=0 operands= ag-marker");
  EXPECT_FALSE(exists(marker_of("0")));
}

// A marker that someone else made is left alone: --ag 1 uses it, --ag 0 refuses to run.
TEST_F(FrameworkTest, AccessGatewayMarkerOfSomeoneElseIsLeftAlone) {
  std::string marker = marker_of("0");
  // The test plays the other owner: the file exists before the run, so the run did not create it.
  std::FILE *f = std::fopen(marker.c_str(), "w");
  ASSERT_NE(f, nullptr) << marker;
  std::fclose(f);
  run({"probe", "--ag", "1"});
  EXPECT_EQ(g_seen, "value=- flag=0 json=0 operands= ag-marker");
  // Removal after a run is limited to a marker the run made itself; deleting this one would change
  // the state of whoever put it there.
  EXPECT_TRUE(exists(marker));
  Result r = run({"probe", "--ag", "0"});
  EXPECT_EQ(r.status, 2);
  // The refusal comes before the subcommand starts, so the probe records nothing.
  EXPECT_EQ(g_seen, "");
  EXPECT_EQ(r.err, "rbac probe: --ag 0: the access-gateway marker " + marker +
                       " exists; remove it first\nTry 'rbac probe --help'.\n");
  // A refused run must not resolve the conflict by deleting the file; the message leaves that to
  // the user.
  EXPECT_TRUE(exists(marker));
  // Removed by the test itself, since the runs leave it in place. It also sets up the last check:
  // with no marker, --ag 0 is satisfied and the probe's own status 1 comes back.
  unlink(marker.c_str());
  EXPECT_EQ(run({"probe", "--ag", "0"}).status, 1);
}

}  // namespace
