// Whether a command is waiting on the user (a file dialog, the elevation
// prompt) rather than on the program: the page host bounds how long a call
// may take the program, and a person choosing a file may take any time.
#pragma once

namespace quillon {

// Marks the time it lives as waiting on the user. Nests.
class UserWait {
public:
    UserWait();
    ~UserWait();
    UserWait(const UserWait&) = delete;
    UserWait& operator=(const UserWait&) = delete;
};

// True while a UserWait lives, on any thread.
bool waiting_on_user();

}  // namespace quillon
