// Single-instance guards beyond the runtime-folder ones of platform.h.
#pragma once

namespace platform {

// A guard whose name says by itself whose it is (an X server's token, a compositor's socket by
// device and inode), so it is not scoped by the runtime folder as AcquireInstanceGuard is: two
// spellings of XDG_RUNTIME_DIR ("/run/user/1000" and "/run/user/1000/") still meet. Held where
// no other user can reach it: a lock on a file in the user's own runtime folder
// (XDG_RUNTIME_DIR, used only when it is a folder of this user's that nobody else may write
// to; else $TMPDIR/lumivane-UID, made with mode 0700), so another local user cannot take it
// first and make this process give up. Where neither folder is the user's alone, it holds
// nothing and says true. True when this process now holds it; it lives until the process ends.
bool AcquireUserInstanceGuard(const char* name);

}  // namespace platform
