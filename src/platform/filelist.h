// The directory lister behind file-name completion: one listing at a time.
#pragma once

// Starts listing the directory part of `pattern` (everything up to its last "/", the
// current directory when there is none) and returns its first entry, or null. Entries
// are that directory part followed by the entry's name, directories with a trailing "/".
char* getffile(const char* pattern);

// The next entry of the listing, or null at its end. The text is overwritten by the
// next call.
char* getnfile();
