// The crash journal of each changed buffer: its changes appended from memory to a file in
// a private directory and flushed between keys, so that a kill loses at most the last
// two seconds; the file goes when the changes are saved or given up.
#pragma once
#include <string>

struct Buffer;

// Starts journaling: the text store's changes are recorded and flushed while the editor
// waits for keys. Without it (the in-process tests) nothing is journaled.
void use_crash_journal();

// Ends it, removing this editor's journals.
void stop_crash_journal();

// The directory journals live in, made when missing; empty when none is usable (then the
// reason is in *why, when given).
std::string journal_directory(std::string* why = nullptr);

// Writes every journal's pending records now and has them synced in the background.
void flush_journals();
// The same with the syncs done on this thread, before it returns: the way out of a
// fatal signal, where no other thread can be relied on.
void flush_journals_here();
// Removes every journal of this editor: it ends with the user's consent.
void remove_journals();

// After a buffer read its file: tells of another editor's journal of the same file.
void journal_note_read(Buffer* bp);

int recover_file(int f, int n);  // recover-file
