// Writing a file so that it is never left half written: one rule for
// whether a file may be written, and a replacement through a temporary
// file beside it that is flushed to disk and renamed over the target.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace morvelin {

// Whether `path` may be written. A path that does not exist may be
// created when its folder takes new files. An existing one (a symbolic
// link is followed) must be a regular file that has a write permission
// bit and that this user may write: a file without any write permission
// is read-only for everyone, also for a user whom the system would let
// write it anyway (root). False with the reason otherwise.
bool MayWriteFile(const std::string& path, std::string* reason = nullptr);

// Replaces the content of `target` (a symbolic link is followed) with
// `data`: written to a new temporary file in the same folder, flushed to
// disk, renamed over the target, and the rename flushed too. The new file
// keeps the permissions of the one it replaces. Stale temporary files of
// earlier interrupted saves of the same target are removed first. False
// with the reason when anything fails; the target is then unchanged and
// no temporary file is left.
bool ReplaceFileSafely(const std::string& target, std::string_view data,
                       std::string* reason = nullptr);

// Flushes an open file or folder to disk (fsync): every flush of
// ReplaceFileSafely and of the recovery store goes through here. A test
// can put its own call in place, to count the flushes or to make one fail
// (an empty function restores fsync); the previous call is returned.
int SyncToDisk(int fd);
std::function<int(int fd)> SetSyncCall(std::function<int(int fd)> call);

// The temporary files of saves of `target` are named
// ".<file name>.<process id>.<6 random characters>" beside it. Removes
// those whose process is no longer running; returns how many went.
int RemoveStaleTemporaries(const std::string& target);

// The mkstemp template for a temporary file of this process beside
// `target`.
std::string TemporaryTemplate(const std::string& target);

}  // namespace morvelin
