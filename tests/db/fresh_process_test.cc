// Runs alone in its own process: nothing may have touched the connection layer before.
#include <cerrno>

#include "fixture.h"

TEST(FreshProcess, CloseBeforeAnyInitialisationReportsTheInvalidKey) {
  ASSERT_EQ(db::rbac_db_key, static_cast<pthread_key_t>(-1));
  EXPECT_EQ(rbac_close(), EINVAL);
  EXPECT_EQ(db::rbac_db_key, static_cast<pthread_key_t>(-1)) << "close must not create the key";
  EXPECT_TRUE(kestos_sim::calls().empty());
}
