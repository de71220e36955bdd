// Waiting for the disk off the editor's thread: a file's data is synced (and then, when
// asked, the file renamed into place) by a thread of its own, in the order asked, so that
// no key waits for a disk.
#pragma once
#include <string>

// Syncs the data of the file open on fd (a copy of the descriptor is taken); then, when
// rename_to is not empty, renames `rename_from` to it.
void sync_in_background(int fd, const std::string& rename_from = "", const std::string& rename_to = "");

// Returns once everything asked so far is done.
void wait_for_syncs();

// The errno of the first failure since the last call, 0 when none.
int take_sync_error();
