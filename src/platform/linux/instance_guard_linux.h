// Single-instance guards beyond the per-user ones of platform.h.
#pragma once

namespace platform {

// A guard whose name says by itself whose it is (a compositor's socket by device and inode),
// so it is not scoped by the runtime folder as AcquireInstanceGuard is: two spellings of
// XDG_RUNTIME_DIR ("/run/user/1000" and "/run/user/1000/") still meet. True when this
// process now holds it; it lives until the process ends.
bool AcquireUnscopedInstanceGuard(const char* name);

}  // namespace platform
