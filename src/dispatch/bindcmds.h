// The commands that inspect and change key bindings, the binding listing, help, and the
// lookup of files along the search path.
#pragma once
#include <string>

#include "dispatch/bindings.h"

// ".quillrc", "quill.hlp", then the directories searched last.
inline constexpr int NPNAMES = 5;
extern const char* const pathname[NPNAMES];

int getckey(int mflag);  // a key for the binding commands; mflag: one raw keystroke
// Binds code to a command or procedure: an existing binding of the code is replaced in
// place; a new one takes the terminator slot. "Binding table FULL!" and FALSE when the
// table already holds MAX_BINDINGS.
int addbinding(const KeyBinding& kb);
Buffer* find_procedure(const char* name);  // the buffer "[" name "]", or null
const char* transbind(char* skey);  // bound name of a key text, or "ERROR"
int strinc(const char* source, const char* sub);
const char* flook(const char* fname, int hflag);
// The help file of a binary in exe_dir: beside it (the build tree), in the share/quill
// directory of its prefix (an installed editor), then wherever flook finds it.
const char* find_help_file(const std::string& exe_dir);
int buildlist(int type, const char* mstring);  // type TRUE: every command

int help(int f, int n);        // help
int deskey(int f, int n);      // describe-key
int bindtokey(int f, int n);   // bind-to-key
int macrotokey(int f, int n);  // macro-to-key
int unbindkey(int f, int n);   // unbind-key
int desbind(int f, int n);     // describe-bindings
int apro(int f, int n);        // apropos
