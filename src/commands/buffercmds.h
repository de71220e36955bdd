// Buffer commands: selecting, cycling, deleting, renaming, popping up and listing buffers.
#pragma once

struct Buffer;

// The workflows the commands of every room share.
int bclear(Buffer* bp);    // empties bp, asking first when a visible buffer holds changes
int zotbuf(Buffer* bp);    // deletes bp unless a window shows it or it is executing
int swbuffer(Buffer* bp);  // makes bp current, with its hooks, reading its file when unread

int usebuffer(int f, int n);   // select-buffer
int nextbuffer(int f, int n);  // next-buffer
int killbuffer(int f, int n);  // delete-buffer
int namebuffer(int f, int n);  // name-buffer
int popbuffer(int f, int n);   // pop-buffer
int listbuffers(int f, int n); // list-buffers
int undo_list(int f, int n);   // list-undos
int unmark(int f, int n);      // unmark-buffer
