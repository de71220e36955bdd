// File commands, the routines beneath them and the buffer-name routines.
#pragma once

struct Buffer;

int readin(const char* fname, int lockfl);
int getfile(const char* fname, int lockfl);
// Gives the buffer another file name; its file's identity is forgotten when the name
// changes, since it never read or wrote that file.
void set_file_name(Buffer* bp, const char* fname);
int ifile(const char* fname);
int writeout(const char* fn, const char* mode);  // mode "w" or "a"
const char* makename(char* bname, const char* fname);  // bname of 128 bytes
void unqname(char* name);                              // name of 128 bytes, changed in place
// A buffer went or changed its name: a name unqname gave out may be free again.
void unqname_forget();
// A directory cannot be read as text: true, with "[NAME is a directory]" written, when
// fname names one.
bool directory_refused(const char* fname);

int fileread(int f, int n);   // read-file
int insfile(int f, int n);    // insert-file
int filefind(int f, int n);   // find-file
int viewfile(int f, int n);   // view-file
int filewrite(int f, int n);  // write-file
int fileapp(int f, int n);    // append-file
int filesave(int f, int n);   // save-file
int filename(int f, int n);   // change-file-name
int reread_file(int f, int n);  // reread-file
int showfiles(int f, int n);  // show-files

// Test seam: the next rename of a safe save fails with the error `err` (0: off).
void inject_rename_fault(int err);
