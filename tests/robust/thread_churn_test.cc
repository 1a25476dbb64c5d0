// Thread churn: 1,000 thread lifetimes, each opening both connections, taking the database lock
// through a user-defined-role check and ending without rbac_close, so that the connection key's
// destructor releases everything.  Afterwards the process holds the descriptors and the memory it
// held before: not one SQLite byte more, and the heap back within a margin smaller than one
// connection record per thread.
#include <dirent.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstddef>
#include <thread>
#include <vector>

#include "fixture.h"

// Provided by the sanitizer runtimes, whose allocators malloc statistics do not see.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

std::string static_sql() {
  rbac_test::Schema s = rbac_test::Schema::static_db();
  return s.sql() +
         s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode"}) +
         "('portshow', '', 'Port', '', 'O', 'N');";
}
std::string dynamic_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db();
  return s.sql() + s.insert("udrole", {"Class_Name", "Class", "Property", "Class_ID", "Role1"}) +
         "('Port', 'Port', '', '1', 'O');";
}

std::size_t heap_in_use() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
  return mallinfo2().uordblks;
}

int open_descriptors() {
  DIR *d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  int n = 0;
  while (struct dirent *e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n - 1;  // the directory's own descriptor
}

class ThreadChurnTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(dynamic_sql());
  }

  // `batches` rounds of kWidth threads at a time; false when any check answered otherwise.
  bool churn(int batches) {
    bool all_granted = true;
    for (int b = 0; b < batches; ++b) {
      bool granted[kWidth] = {};
      std::vector<std::thread> threads;
      for (int t = 0; t < kWidth; ++t)
        threads.emplace_back([&granted, t] {
          granted[t] = rbac_udrole_check_permission(701, "portshow", nullptr) == RBAC_OK;
        });
      for (std::thread &t : threads) t.join();
      for (bool g : granted) all_granted = all_granted && g;
      kestos_sim::clear_calls();  // the call log is the simulator's, not the library's
    }
    return all_granted;
  }

  static constexpr int kWidth = 8;
};

TEST_F(ThreadChurnTest, ThousandThreadLifetimesGiveBackDescriptorsAndMemory) {
  constexpr int kBatches = 1000 / kWidth;
  // A first round settles what the process keeps once for good: the connection key, SQLite's
  // start-up, the group service's open files, the call log's capacity.
  ASSERT_TRUE(churn(4));
  const int descriptors = open_descriptors();
  const sqlite3_int64 sqlite_bytes = sqlite3_memory_used();
  const std::size_t heap = heap_in_use();

  ASSERT_TRUE(churn(kBatches)) << "a check under churn answered otherwise";

  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(sqlite3_memory_used(), sqlite_bytes);
  // Less than a connection record (24 bytes) per thread lifetime.
  const std::size_t margin = 16 * 1024;
  EXPECT_LE(heap_in_use(), heap + margin) << "heap grew from " << heap << " to " << heap_in_use();
}

}  // namespace
