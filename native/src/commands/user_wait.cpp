/*
 * Counts living UserWait objects in one atomic shared by all threads; waiting_on_user is true
 * while any remains.
 */
#include "commands/user_wait.h"

#include <atomic>

namespace quillon {

namespace {

std::atomic<int> user_waits{0};

}  // namespace

UserWait::UserWait() { user_waits.fetch_add(1); }

UserWait::~UserWait() { user_waits.fetch_sub(1); }

bool waiting_on_user() { return user_waits.load() > 0; }

}  // namespace quillon
