// Tags: jumps from a word to its definition as a directory's "tags" file lists it.
#pragma once

int tagword(int f, int n);      // tag-word
int retagword(int f, int n);    // re-tag-word
int backtagword(int f, int n);  // back-from-tag-word

// Closes every tags file and forgets the jumps (the end of an in-process run).
void tags_free();
