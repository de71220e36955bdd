// Buffer commands: selecting, cycling, deleting, renaming, popping up and listing buffers.
#pragma once

int usebuffer(int f, int n);   // select-buffer
int nextbuffer(int f, int n);  // next-buffer
int killbuffer(int f, int n);  // delete-buffer
int namebuffer(int f, int n);  // name-buffer
int popbuffer(int f, int n);   // pop-buffer
int listbuffers(int f, int n); // list-buffers
int unmark(int f, int n);      // unmark-buffer
